#pragma once
// The floor the evaluator's benchmarks are held against: a library formula parsed once into a
// postfix program and run on doubles with the usual precedence ("^" chained left to right),
// with no value text in between. It gives no value text of the program's rules; it only shows
// what the arithmetic of a formula costs.
#include <string_view>
#include <vector>

namespace lq::bench {

class CompiledArithmetic {
 public:
  // A formula over A-J, L, M, N, P, digits, + - * / ^, brackets and sin( cos( tg( ctg(.
  explicit CompiledArithmetic(std::string_view formula);

  // The value with `digits[k]` for letter k (0 = A … 9 = J).
  double Evaluate(const int (&digits)[10]) const;

 private:
  enum class Code : unsigned char {
    Number,
    Letter,
    Add,
    Subtract,
    Multiply,
    Divide,
    Power,
    Sine,
    Cosine,
    Tangent,
    Cotangent
  };
  struct Step {
    Code code;
    int letter;
    double number;
  };
  std::vector<Step> program_;
};

}  // namespace lq::bench
