// The term index: first positions of stored terms, the table over all 2^n
// terms and the hash table, against a plain scan.
#include "model/term_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "model/block.hpp"
#include "support/blocks.hpp"

namespace brevot {
namespace {

template <int W>
Word<W> word_of(const std::string& written) {
  const std::vector<std::uint8_t> packed = pack_term(written);
  return Word<W>::load(packed.data(), static_cast<unsigned>(packed.size()));
}

std::string random_term(std::mt19937& rng, unsigned n) {
  std::string s(n, '0');
  for (char& ch : s) ch = (rng() % 2) ? '1' : '0';
  return s;
}

// Terms stored at increasing positions, some twice: a lookup answers the
// first position, as a scan from the start would.
template <int W>
void check_first_positions(unsigned n, std::mt19937& rng) {
  std::vector<std::string> terms;
  for (int i = 0; i < 300; ++i) {
    terms.push_back(i > 0 && rng() % 5 == 0 ? terms[rng() % terms.size()] : random_term(rng, n));
  }
  TermIndex<W> index(n, terms.size());
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const auto first = std::find(terms.begin(), terms.end(), terms[i]) - terms.begin();
    ASSERT_EQ(index.insert(word_of<W>(terms[i]), static_cast<std::int32_t>(i)), first) << terms[i];
  }
  for (int probe = 0; probe < 400; ++probe) {
    const std::string t = probe % 2 ? terms[rng() % terms.size()] : random_term(rng, n);
    const auto at = std::find(terms.begin(), terms.end(), t);
    const std::int32_t expected = at == terms.end() ? -1 : static_cast<std::int32_t>(at - terms.begin());
    const Word<W> word = word_of<W>(t);
    ASSERT_EQ(index.find(word), expected) << t;
    ASSERT_EQ(index.find(word, word.key()), expected) << t;
    ASSERT_EQ(index.contains(word, word.key()), expected >= 0) << t;
  }
}

TEST(TermIndex, FindsTheFirstPositionOfEveryStoredTerm) {
  std::mt19937 rng(7);
  for (const unsigned n : {3u, 9u, 20u, 21u, 40u, 64u}) {
    SCOPED_TRACE(n);
    check_first_positions<1>(n, rng);
  }
  for (const unsigned n : {65u, 130u, 255u}) {
    SCOPED_TRACE(n);
    check_first_positions<4>(n, rng);
  }
}

// `index_all` numbers distinct terms by their place in the list it is given,
// after putting short terms in value order.
TEST(TermIndex, IndexAllNumbersTermsByTheirPlace) {
  std::mt19937 rng(11);
  for (const unsigned n : {5u, 20u, 21u, 50u}) {
    SCOPED_TRACE(n);
    std::vector<std::string> texts;
    while (texts.size() < 25) {
      const std::string t = random_term(rng, n);
      if (std::find(texts.begin(), texts.end(), t) == texts.end()) texts.push_back(t);
    }
    std::vector<Word<1>> terms;
    for (const std::string& t : texts) terms.push_back(word_of<1>(t));
    TermIndex<1> index;
    index.index_all(n, terms);
    ASSERT_EQ(index.size(), texts.size());
    EXPECT_EQ(index.dense_bits() != nullptr, n <= TermIndex<1>::dense_limit);
    if (index.dense_bits() != nullptr) {
      EXPECT_TRUE(std::is_sorted(terms.begin(), terms.end(),
                                 [](const Word<1>& a, const Word<1>& b) { return a.w[0] < b.w[0]; }));
    }
    for (std::size_t i = 0; i < terms.size(); ++i) {
      EXPECT_EQ(index.find(terms[i], terms[i].key()), static_cast<std::int32_t>(i));
    }
    // A term not in the list.
    std::string other = random_term(rng, n);
    while (std::find(texts.begin(), texts.end(), other) != texts.end()) other = random_term(rng, n);
    const Word<1> absent = word_of<1>(other);
    EXPECT_EQ(index.find(absent, absent.key()), -1);
    EXPECT_FALSE(index.contains(absent, absent.key()));
  }
}

}  // namespace
}  // namespace brevot
