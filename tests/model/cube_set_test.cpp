// Packed cubes: layout, reading and writing, the one-cube measures, and the
// conversion from and to the public single-output cubes.
#include "model/cube_set.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "model/convert.hpp"

namespace brevot::model {
namespace {

// Each input takes two bits, 32 to a 64-bit word, and each output one bit, so 31 inputs fill 62
// bits ((1 << 62) - 1) and 65 outputs spill one bit into a second output word.
TEST(CubeSet, LayoutAtWordBoundaries) {
  struct Case {
    unsigned inputs, outputs, input_words, words;
    Word last_input_word, last_word;
  };
  for (const Case& c :
       {Case{31, 1, 1, 2, (Word{1} << 62) - 1, 1}, Case{32, 64, 1, 2, ~Word{0}, ~Word{0}},
        Case{33, 65, 2, 4, 3, 1}, Case{64, 0, 2, 2, ~Word{0}, ~Word{0}}, Case{0, 3, 0, 1, 0, 7}}) {
    SCOPED_TRACE(c.inputs);
    const Shape s(c.inputs, c.outputs);
    EXPECT_EQ(s.input_words, c.input_words);
    EXPECT_EQ(s.words, c.words);
    // With no inputs there is no input word to check, so only the last word is compared.
    if (s.input_words > 0) {
      EXPECT_EQ(s.full(s.input_words - 1), c.last_input_word);
    }
    EXPECT_EQ(s.full(s.words - 1), c.last_word);
  }
}

TEST(CubeSet, TextAndMeasures) {
  const Shape s(4, 3);
  CubeSet f(s);
  // Per the expected text, '2' in the inputs reads as free and '4' as set; a cube added without
  // outputs feeds all of them.
  f.add("01-2", "104");
  f.add("4-00");
  EXPECT_EQ(f.text(), "01-- 101\n1-00 111\n");
  EXPECT_EQ(input(f[0], 0), Value::zero);
  EXPECT_EQ(input(f[0], 1), Value::one);
  EXPECT_EQ(input(f[0], 3), Value::free);
  EXPECT_EQ(literals(s, f[0]), 2u);
  EXPECT_EQ(output_count(s, f[0]), 2u);
  EXPECT_EQ(f.literals(), 5u);
  // Input 0 conflicts; they share outputs.
  EXPECT_EQ(distance(s, f[0], f[1]), 1u);
  EXPECT_FALSE(intersects(s, f[0], f[1]));
  Word* c = f.add();
  supercube(s, f[0], f[1], c);
  EXPECT_EQ(text(s, c),
            "----"
            " 111");
  EXPECT_TRUE(contains(s, c, f[0]));
  EXPECT_FALSE(contains(s, f[0], c));
  intersect(s, f[0], f[1], c);
  EXPECT_TRUE(is_empty(s, c));
  // The conflicting input prints as '?'; the outputs are 101 AND 111.
  EXPECT_EQ(text(s, c), "?100 101");

  CubeSet g(s);
  g.add("----", "000");
  EXPECT_TRUE(is_empty(s, g[0]));
  // Feeding no output counts as one conflict.
  EXPECT_EQ(distance(s, g[0], f[0]), 1u);
  EXPECT_THROW(g.add("0x--"), std::invalid_argument);
  EXPECT_THROW(g.add("0--"), std::invalid_argument);

  // f holds three cubes here (the two added and c); the flags keep the first and third.
  f.keep_if({1, 0, 1});
  EXPECT_EQ(f.size(), 2u);
  EXPECT_EQ(text(s, f[0]), "01-- 101");
  // The last cube moves into the freed slot, so c's text comes first.
  f.swap_remove(0);
  EXPECT_EQ(f.text(), "?100 101\n");
}

TEST(CubeSet, PublicCubesKeepTheirCharacterOrder) {
  // Character j of a written cube is input j.
  Problem p;
  p.n = 4;
  p.on = {Cube("10X1"), Cube("XXXX")};
  p.dc = {Cube("0000")};
  const ProblemSets sets = to_cube_sets(p);
  EXPECT_EQ(sets.on.text(), "10-1 1\n---- 1\n");
  EXPECT_EQ(sets.dc.text(), "0000 1\n");
  const Cover back = to_cover(sets.on);
  EXPECT_EQ(back.n, 4u);
  EXPECT_EQ(back.cubes, p.on);

  CubeSet two(Shape(3, 2));
  add(two, Cube("1X0"));
  set_output(two.shape(), add(two, Cube("XX1")), 0, false);
  // Both cubes still feed output 1; only the first feeds output 0.
  EXPECT_EQ(to_cover(two, 1).cubes.size(), 2u);
  EXPECT_EQ(to_cover(two, 0).cubes, std::vector<Cube>{Cube("1X0")});
  EXPECT_THROW(add(two, Cube("10")), std::invalid_argument);
}

}  // namespace
}  // namespace brevot::model
