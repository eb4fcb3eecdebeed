#include "library_formulas.h"

#include <cstdint>
#include <string_view>

#include "plans/formula_letters.h"

namespace lq::bench {

namespace {

// A small fixed generator, so the formulas are the same with every standard library.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : state_(seed) {}
  std::uint32_t Next(std::uint32_t bound) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33) % bound;
  }

 private:
  std::uint64_t state_;
};

const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "L", "M", "N"};
const char* const kOperators[] = {"+", "-", "*", "/", "+", "*", "-", "^", "P"};
const char* const kFunctions[] = {"sin(", "cos(", "tg(", "ctg("};

std::string Operand(Generator& g) {
  if (g.Next(6) == 0) return std::to_string(1 + g.Next(9));
  return kLetters[g.Next(std::size(kLetters))];
}

std::string Expression(Generator& g, int depth) {
  std::string text;
  const int terms = 2 + static_cast<int>(g.Next(3));
  for (int k = 0; k < terms; ++k) {
    if (k > 0) text += kOperators[g.Next(std::size(kOperators))];
    const std::uint32_t shape = depth < 2 ? g.Next(6) : 5;
    if (shape == 0) {
      text += "(" + Expression(g, depth + 1) + ")";
    } else if (shape == 1) {
      text += kFunctions[g.Next(std::size(kFunctions))] + Expression(g, depth + 1) + ")";
    } else {
      text += Operand(g);
    }
  }
  return text;
}

}  // namespace

std::vector<std::string> MakeLibraryFormulas(int count) {
  Generator g(20180401);
  std::vector<std::string> formulas;
  while (static_cast<int>(formulas.size()) < count) {
    std::string text = Expression(g, 0);
    // every library formula holds a bracket group or a function
    if (text.size() < 20 || text.size() > 40 || text.find('(') == std::string::npos) continue;
    formulas.push_back(text);
  }
  return formulas;
}

std::string ReplaceLetters(const std::string& formula, const std::string& draw1, const std::string& draw2) {
  std::string out;
  for (const char c : formula) {
    if (c >= 'A' && c <= 'E')
      out += draw1[static_cast<std::size_t>(c - 'A')];
    else if (c >= 'F' && c <= 'J')
      out += draw2[static_cast<std::size_t>(c - 'F')];
    else if (const std::string_view fixed = lq::FixedLetterText(c); fixed.data() != nullptr)
      out += fixed;
    else
      out += c;
  }
  return out;
}

std::string SampleDraw(int round) {
  Generator g(static_cast<std::uint64_t>(round) * 7919 + 17);
  std::string draw;
  for (int k = 0; k < 5; ++k) draw += static_cast<char>('0' + g.Next(10));
  return draw;
}

}  // namespace lq::bench
