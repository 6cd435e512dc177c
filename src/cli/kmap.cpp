// \brief Karnaugh maps as text and SVG (see kmap.hpp for the layout).
#include "cli/kmap.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "brevot/error.hpp"
#include "cli/text.hpp"

namespace brevot::cli {
namespace {

// Background colours of the cubes in the terminal (xterm 256-colour codes,
// light enough for black text); cube k takes entry k modulo size.
constexpr std::array<int, 10> kTerminalColours = {210, 117, 120, 228, 177, 215, 123, 218, 186, 146};
// The first colours of the cubes in SVG; see svg_colour for the rest.
constexpr std::array<const char*, 10> kSvgColours = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                                     "#8c564b", "#e377c2", "#17becf", "#bcbd22", "#7f7f7f"};
constexpr std::string_view kLabelLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Concatenation (a literal before a temporary string trips g++ 12's
// -Wrestrict inside the standard library).
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s += p;
  return s;
}

unsigned gray(unsigned i) { return i ^ (i >> 1); }

// How the n inputs are spread over the axes, in PLA input order: first the
// inputs that select the map, then the rows', then the columns'.
struct Layout {
  unsigned n = 0;
  unsigned map_vars = 0;
  unsigned row_vars = 0;
  unsigned col_vars = 0;

  explicit Layout(unsigned inputs) : n(inputs) {
    map_vars = n > 4 ? n - 4 : 0;
    row_vars = (n - map_vars) / 2;
    col_vars = n - map_vars - row_vars;
  }
  unsigned maps() const { return 1u << map_vars; }
  unsigned rows() const { return 1u << row_vars; }
  unsigned cols() const { return 1u << col_vars; }
  /// The minterm (variable v weighing 2^v) of a cell.
  unsigned minterm(unsigned map, unsigned row, unsigned col) const {
    return (gray(map) << (row_vars + col_vars)) | (gray(row) << col_vars) | gray(col);
  }
  /// The PLA input of position `t` of the map, row or column axis.
  unsigned first_input(int axis) const { return axis == 0 ? 0 : axis == 1 ? map_vars : map_vars + row_vars; }
  unsigned vars(int axis) const { return axis == 0 ? map_vars : axis == 1 ? row_vars : col_vars; }
};

// The bits of Gray position `i` of an axis of `k` inputs, first input first.
std::string code(unsigned i, unsigned k) {
  std::string s;
  for (unsigned t = 0; t < k; ++t) s += ((gray(i) >> (k - 1 - t)) & 1) ? '1' : '0';
  return s;
}

bool contains(const Cube& cube, unsigned minterm) {
  for (unsigned v = 0; v < cube.width(); ++v) {
    const char c = cube.at(v);
    if (c != 'X' && (c == '1') != (((minterm >> v) & 1) != 0)) return false;
  }
  return true;
}

char value(const Problem& problem, unsigned minterm) {
  const auto in = [&](const std::vector<Cube>& cubes) {
    return std::any_of(cubes.begin(), cubes.end(), [&](const Cube& c) { return contains(c, minterm); });
  };
  return in(problem.on) ? '1' : in(problem.dc) ? '-' : '0';
}

// Positions of an axis that `cube` covers, as runs [first, last] of
// neighbouring positions (a cube wrapping around the edge gives two runs).
std::vector<std::pair<unsigned, unsigned>> runs(const Layout& layout, int axis, const Cube& cube) {
  const unsigned k = layout.vars(axis);
  const unsigned first = layout.first_input(axis);
  std::vector<std::pair<unsigned, unsigned>> result;
  for (unsigned i = 0; i < (1u << k); ++i) {
    bool in = true;
    const std::string bits = code(i, k);
    for (unsigned t = 0; t < k; ++t) {
      const char c = cube.at(layout.n - 1 - (first + t));
      if (c != 'X' && c != bits[t]) in = false;
    }
    if (!in) continue;
    if (!result.empty() && result.back().second + 1 == i) {
      result.back().second = i;
    } else {
      result.emplace_back(i, i);
    }
  }
  return result;
}

void check(const MapFunction& function) {
  const unsigned n = function.problem.n;
  if (n < 1 || n > kMapMaxInputs) {
    throw Error(MessageId::map_inputs,
                {function.name.empty() ? std::string("the function") : function.name, std::to_string(n)});
  }
  if (function.names.size() != n) throw Error(MessageId::map_names);
}

std::string label(std::size_t index, std::size_t count) {
  std::size_t width = 1;
  for (std::size_t span = kLabelLetters.size(); span < count; span *= kLabelLetters.size()) ++width;
  std::string s(width, ' ');
  for (std::size_t p = width; p-- > 0; index /= kLabelLetters.size())
    s[p] = kLabelLetters[index % kLabelLetters.size()];
  return s;
}

std::string join(const std::vector<std::string>& names, unsigned first, unsigned count) {
  std::string s;
  for (unsigned t = 0; t < count; ++t) s += (t ? " " : "") + names[first + t];
  return s;
}

std::string pad(std::string s, std::size_t width, bool right = false) {
  if (s.size() < width) s.insert(right ? 0 : s.size(), width - s.size(), ' ');
  return s;
}

std::string background(std::size_t cube) {
  return cat({"\x1b[30;48;5;", std::to_string(kTerminalColours[cube % kTerminalColours.size()]), "m"});
}
constexpr const char* kReset = "\x1b[0m";

std::string xml_escape(const std::string& s) { return xml_text(s); }

// Cube k's colour in SVG: the fixed ten, then hues a golden angle apart
// (each as far as can be from those before it) at three lightnesses in
// turn; all distinct for the 729 cubes a map of six inputs can hold.
std::string svg_colour(std::size_t k) {
  if (k < kSvgColours.size()) return kSvgColours[k];
  const double hue = std::fmod(static_cast<double>(k) * 137.50776405003785, 360.0) / 60.0;
  const double lightness = 0.40 + 0.10 * static_cast<double>(k % 3), saturation = 0.65;
  const double chroma = (1.0 - std::fabs(2.0 * lightness - 1.0)) * saturation;
  const double x = chroma * (1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0));
  const double m = lightness - chroma / 2.0;
  double rgb[3] = {0, 0, 0};
  const int sector = static_cast<int>(hue);
  const double first[6][3] = {{chroma, x, 0}, {x, chroma, 0}, {0, chroma, x},
                              {0, x, chroma}, {x, 0, chroma}, {chroma, 0, x}};
  for (int i = 0; i < 3; ++i) rgb[i] = first[sector % 6][i] + m;
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<unsigned>(std::lround(rgb[0] * 255.0)),
                static_cast<unsigned>(std::lround(rgb[1] * 255.0)),
                static_cast<unsigned>(std::lround(rgb[2] * 255.0)));
  return buf;
}

// The labels of the cubes covering minterm m, in cover order, as the text map shows them.
std::string cell_labels(const std::vector<Cube>& cubes, unsigned m) {
  std::string labels;
  for (std::size_t k = 0; k < cubes.size(); ++k)
    if (contains(cubes[k], m)) labels += label(k, cubes.size());
  return labels;
}

}  // namespace

std::string kmap_text(const MapFunction& function, bool colour) {
  check(function);
  const std::vector<std::string>& names = function.names;
  const Layout layout(function.problem.n);
  const std::vector<Cube>& cubes = function.cover.cubes;

  // Cell texts (value and labels) and the first cube covering each cell.
  std::vector<std::string> cell(std::size_t{1} << layout.n);
  std::vector<int> first_cube(cell.size(), -1);
  std::size_t cell_width = std::max(layout.col_vars, 1u);
  for (unsigned m = 0; m < cell.size(); ++m) {
    std::string labels;
    for (std::size_t k = 0; k < cubes.size(); ++k) {
      if (!contains(cubes[k], m)) continue;
      if (first_cube[m] < 0) first_cube[m] = static_cast<int>(k);
      labels += label(k, cubes.size());
    }
    cell[m] = std::string(1, value(function.problem, m)) + (labels.empty() ? "" : cat({" ", labels}));
    cell_width = std::max(cell_width, cell[m].size());
  }

  const std::string corner = join(names, layout.map_vars, layout.row_vars) + " \\ " +
                             join(names, layout.map_vars + layout.row_vars, layout.col_vars);
  const std::size_t label_width = std::max<std::size_t>(corner.size(), layout.row_vars);
  const std::size_t block_width = label_width + 2 + layout.cols() * (cell_width + 3);
  const std::string gap = "   ";

  std::string out;
  if (!function.name.empty()) out += function.name + "\n";
  if (layout.map_vars > 0) {
    std::string line;
    for (unsigned map = 0; map < layout.maps(); ++map) {
      line += (map ? gap : "") +
              pad(join(names, 0, layout.map_vars) + " = " + code(map, layout.map_vars), block_width);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  std::string header, rule;
  for (unsigned map = 0; map < layout.maps(); ++map) {
    header += (map ? gap : "") + pad(corner, label_width, true) + " |";
    rule += (map ? gap : "") + std::string(label_width + 1, '-') + "+";
    for (unsigned col = 0; col < layout.cols(); ++col) {
      header += cat({" ", pad(code(col, layout.col_vars), cell_width), " |"});
      rule += std::string(cell_width + 2, '-') + "+";
    }
  }
  out += header + "\n" + rule + "\n";
  for (unsigned row = 0; row < layout.rows(); ++row) {
    std::string line;
    for (unsigned map = 0; map < layout.maps(); ++map) {
      line += (map ? gap : "") + pad(code(row, layout.row_vars), label_width, true) + " |";
      for (unsigned col = 0; col < layout.cols(); ++col) {
        const unsigned m = layout.minterm(map, row, col);
        const std::string text = cat({" ", pad(cell[m], cell_width), " "});
        line += colour && first_cube[m] >= 0
                    ? background(static_cast<std::size_t>(first_cube[m])) + text + kReset
                    : text;
        line += "|";
      }
    }
    out += line + "\n";
  }

  out += "\n";
  if (cubes.empty()) out += "(empty cover)\n";
  for (std::size_t k = 0; k < cubes.size(); ++k) {
    const std::string name = cat({" ", label(k, cubes.size()), " "});
    out += cat(
        {"  ", colour ? cat({background(k), name, kReset}) : name, " ", product_term(cubes[k], names), "\n"});
  }
  return out;
}

namespace {

constexpr int kCell = 40, kMargin = 12, kMapGap = 28, kLine = 20;

// Width of `chars` characters of 13px monospace.
int text_width(std::size_t chars) { return static_cast<int>(7.8 * static_cast<double>(chars)) + 1; }

// An SVG document of maps drawn from the top down: each function a group
// (its name, its maps side by side, its legend) under the one before.
class SvgMaps {
 public:
  void add(const MapFunction& function) {
    body_ += "<g class=\"function\">\n";
    if (!function.name.empty()) {
      text(kMargin, y_ + 15, "start", function.name, "name");
      width_ = std::max(
          width_, kMargin + static_cast<int>(9.2 * static_cast<double>(function.name.size())));  // 15px bold
      y_ += kLine + 8;
    }
    const Grid grid = grid_of(function);
    for (unsigned map = 0; map < grid.layout.maps(); ++map) {
      const int gx = kMargin + static_cast<int>(map) * (grid.map_w + kMapGap) + grid.label_w;
      draw_map(function, grid, map, gx);
      draw_cubes(function.cover.cubes, grid, map, gx);
    }
    width_ =
        std::max(width_, kMargin + static_cast<int>(grid.layout.maps()) * (grid.map_w + kMapGap) - kMapGap);
    y_ = grid.y + static_cast<int>(grid.layout.rows()) * kCell + 14;
    draw_legend(function);
    body_ += "</g>\n";
  }

  // The space between one function and the next.
  void gap() { y_ += 24; }

  std::string document() const {
    const int width = width_ + kMargin, height = y_ + kMargin;
    char buf[512];
    std::snprintf(
        buf, sizeof buf,
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n",
        width, height, width, height);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += buf;
    out +=
        "<style>\n"
        "  text { font-family: monospace; font-size: 13px; fill: #222; }\n"
        "  text.name { font-size: 15px; font-weight: bold; }\n"
        "  text.value { font-size: 16px; }\n"
        "  text.labels { font-size: 11px; fill: #444; }\n"
        "  rect.cell { fill: none; stroke: #888; stroke-width: 1; }\n"
        "  rect.cube { fill-opacity: 0.35; stroke-width: 2; }\n"
        "</style>\n"
        "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    return out + body_ + "</svg>\n";
  }

 private:
  // Where one function's maps go: cells widen for long runs of cube labels.
  struct Grid {
    Layout layout;
    std::string corner;               // the names down the rows \ the names across
    std::vector<std::string> labels;  // the cube labels of each minterm's cell
    int label_w = 0;                  // the row labels left of each map
    int cell_w = kCell;
    int map_w = 0;
    int y = 0;  // the top of the cells
  };

  Grid grid_of(const MapFunction& function) {
    const std::vector<std::string>& names = function.names;
    Grid g{Layout(function.problem.n), {}, {}, 0, kCell, 0, 0};
    g.corner = join(names, g.layout.map_vars, g.layout.row_vars) + " \\ " +
               join(names, g.layout.map_vars + g.layout.row_vars, g.layout.col_vars);
    g.label_w = std::max(text_width(g.corner.size()), text_width(g.layout.row_vars)) + 8;
    g.labels.resize(std::size_t{1} << g.layout.n);
    for (unsigned m = 0; m < g.labels.size(); ++m) {
      g.labels[m] = cell_labels(function.cover.cubes, m);
      g.cell_w =
          std::max(g.cell_w, static_cast<int>(6.7 * static_cast<double>(g.labels[m].size())) + 8);  // 11px
    }
    g.map_w = g.label_w + static_cast<int>(g.layout.cols()) * g.cell_w;
    if (g.layout.map_vars > 0) y_ += kLine;
    g.y = y_ + kLine;
    return g;
  }

  // One map's title, axis labels and cells (value, then the cube labels).
  void draw_map(const MapFunction& function, const Grid& g, unsigned map, int gx) {
    const Layout& layout = g.layout;
    const std::vector<std::string>& names = function.names;
    if (layout.map_vars > 0) {
      text(gx + layout.cols() * g.cell_w / 2.0, y_ - 5, "middle",
           join(names, 0, layout.map_vars) + " = " + code(map, layout.map_vars), "map");
    }
    text(gx - 6, g.y - 6, "end", g.corner, "corner");
    for (unsigned col = 0; col < layout.cols(); ++col) {
      text(gx + (col + 0.5) * g.cell_w, g.y - 6, "middle", code(col, layout.col_vars), "col");
    }
    char buf[512];
    for (unsigned row = 0; row < layout.rows(); ++row) {
      text(gx - 6, g.y + (row + 0.5) * kCell + 5, "end", code(row, layout.row_vars), "row");
      for (unsigned col = 0; col < layout.cols(); ++col) {
        const unsigned m = layout.minterm(map, row, col);
        const int cx = gx + static_cast<int>(col) * g.cell_w, cy = g.y + static_cast<int>(row) * kCell;
        std::snprintf(
            buf, sizeof buf,
            "<rect class=\"cell\" data-minterm=\"%u\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>\n", m,
            cx, cy, g.cell_w, kCell);
        body_ += buf;
        text(cx + g.cell_w / 2.0, cy + kCell / 2.0 + 5, "middle", std::string(1, value(function.problem, m)),
             "value");
        // The letters of the cubes over the cell, as the text map shows them, under its value.
        if (!g.labels[m].empty()) {
          std::snprintf(buf, sizeof buf,
                        "<text class=\"labels\" data-minterm=\"%u\" x=\"%.1f\" y=\"%d\" "
                        "text-anchor=\"middle\">",
                        m, cx + g.cell_w / 2.0, cy + kCell - 5);
          body_ += buf + g.labels[m] + "</text>\n";
        }
      }
    }
  }

  // The cubes over one map: one rounded rectangle per run of rows and run of
  // columns, inset by an amount that differs between cubes so that
  // overlapping outlines stay apart.
  void draw_cubes(const std::vector<Cube>& cubes, const Grid& g, unsigned map, int gx) {
    const Layout& layout = g.layout;
    const std::string bits = code(map, layout.map_vars);
    char buf[512];
    for (std::size_t k = 0; k < cubes.size(); ++k) {
      bool here = true;
      for (unsigned t = 0; t < layout.map_vars; ++t) {
        const char c = cubes[k].at(layout.n - 1 - t);
        if (c != 'X' && c != bits[t]) here = false;
      }
      if (!here) continue;
      const int inset = 3 + static_cast<int>(k % 3) * 3;
      for (const auto& [r0, r1] : runs(layout, 1, cubes[k])) {
        for (const auto& [c0, c1] : runs(layout, 2, cubes[k])) {
          std::snprintf(buf, sizeof buf,
                        "<rect class=\"cube\" data-cube=\"%zu\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" "
                        "rx=\"8\" fill=\"%s\" stroke=\"%s\"/>\n",
                        k, gx + static_cast<int>(c0) * g.cell_w + inset,
                        g.y + static_cast<int>(r0) * kCell + inset,
                        static_cast<int>(c1 - c0 + 1) * g.cell_w - 2 * inset,
                        static_cast<int>(r1 - r0 + 1) * kCell - 2 * inset, svg_colour(k).c_str(),
                        svg_colour(k).c_str());
          body_ += buf;
        }
      }
    }
  }

  // The legend: a swatch, the cube's label and its product term.
  void draw_legend(const MapFunction& function) {
    const std::vector<Cube>& cubes = function.cover.cubes;
    if (cubes.empty()) {
      text(kMargin, y_ + 14, "start", "(empty cover)", "legend");
      y_ += kLine;
    }
    char buf[512];
    for (std::size_t k = 0; k < cubes.size(); ++k) {
      std::snprintf(
          buf, sizeof buf,
          "<rect class=\"swatch\" x=\"%d\" y=\"%d\" width=\"14\" height=\"14\" rx=\"3\" fill=\"%s\" "
          "stroke=\"%s\"/>\n",
          kMargin, y_ + 3, svg_colour(k).c_str(), svg_colour(k).c_str());
      body_ += buf;
      const std::string name = label(k, cubes.size());
      const std::string term = product_term(cubes[k], function.names);
      text(kMargin + 22, y_ + 14, "start", name, "label");
      text(kMargin + 34 + text_width(name.size()), y_ + 14, "start", term, "legend");
      width_ = std::max(width_, kMargin + 34 + text_width(name.size() + term.size()));
      y_ += kLine;
    }
  }

  void text(double x, double y, const char* anchor, const std::string& s, const char* cls) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "<text class=\"%s\" x=\"%.1f\" y=\"%.1f\" text-anchor=\"%s\">", cls, x, y,
                  anchor);
    body_ += buf + xml_escape(s) + "</text>\n";
  }

  std::string body_;
  int width_ = 0;
  int y_ = kMargin;
};

}  // namespace

std::string kmap_svg(const std::vector<MapFunction>& functions) {
  for (const MapFunction& f : functions) check(f);
  SvgMaps svg;
  for (std::size_t f = 0; f < functions.size(); ++f) {
    if (f > 0) svg.gap();
    svg.add(functions[f]);
  }
  return svg.document();
}

}  // namespace brevot::cli
