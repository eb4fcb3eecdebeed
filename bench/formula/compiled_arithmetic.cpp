/*
 * Parses a formula once into a postfix program by shunting-yard, then runs that program on a stack
 * of doubles. The constructor turns letters, fixed names, integers, operators, brackets and
 * function names into Steps in program_. Evaluate walks program_ once per set of digits, pushing
 * values and folding operators and functions. The two share only program_, so one object can be
 * evaluated any number of times.
 */
#include "compiled_arithmetic.h"

#include <cmath>

namespace lq::bench {

namespace {

// Equal precedence also pops, so every operator, "^" included, groups left to right: "2^3^2"
// becomes 2 3 ^ 2 ^, which is 64.
int Precedence(char op) { return op == '^' ? 3 : (op == '*' || op == '/') ? 2 : 1; }

}  // namespace

CompiledArithmetic::CompiledArithmetic(std::string_view f) {
  // Shunting-yard: operators and open brackets (with the function they belong to) wait on a stack.
  struct Waiting {
    char op;  // an operator, or '(' for a bracket
    Code function;
    bool is_function;
  };
  std::vector<Waiting> waiting;
  const auto emit_operator = [&](char op) {
    const Code code = op == '+'   ? Code::Add
                      : op == '-' ? Code::Subtract
                      : op == '*' ? Code::Multiply
                      : op == '/' ? Code::Divide
                                  : Code::Power;
    program_.push_back({code, 0, 0});
  };
  for (std::size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    // Letters A to J become indexes 0 to 9 into the digits passed to Evaluate.
    if (c >= 'A' && c <= 'J') {
      program_.push_back({Code::Letter, c - 'A', 0});
    } else if (c == 'L' || c == 'M' || c == 'N') {
      program_.push_back({Code::Number, 0, c == 'L' ? 314.0 : c == 'M' ? 168.0 : 258.0});
    } else if (c >= '0' && c <= '9') {
      double v = 0;
      while (i < f.size() && f[i] >= '0' && f[i] <= '9') v = v * 10 + (f[i++] - '0');
      --i;
      program_.push_back({Code::Number, 0, v});
    } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == 'P') {
      // P is folded in as a multiplication.
      const char op = c == 'P' ? '*' : c;
      while (!waiting.empty() && waiting.back().op != '(' &&
             Precedence(waiting.back().op) >= Precedence(op)) {
        emit_operator(waiting.back().op);
        waiting.pop_back();
      }
      waiting.push_back({op, Code::Number, false});
    } else if (c == '(') {
      waiting.push_back({'(', Code::Number, false});
    } else if (c == ')') {
      while (!waiting.empty() && waiting.back().op != '(') {
        emit_operator(waiting.back().op);
        waiting.pop_back();
      }
      // A closing bracket emits its function's step after the argument, so "sin(A)" becomes A sin.
      if (!waiting.empty()) {
        if (waiting.back().is_function) program_.push_back({waiting.back().function, 0, 0});
        waiting.pop_back();
      }
    } else {
      // Any other character is tried as a function name including its "("; a match opens a bracket
      // tagged with that function, and anything unmatched is skipped.
      const std::string_view rest = f.substr(i);
      const struct {
        std::string_view name;
        Code code;
      } kNames[] = {
          {"sin(", Code::Sine}, {"cos(", Code::Cosine}, {"tg(", Code::Tangent}, {"ctg(", Code::Cotangent}};
      for (const auto& name : kNames) {
        if (rest.starts_with(name.name)) {
          waiting.push_back({'(', name.code, true});
          i += name.name.size() - 1;
          break;
        }
      }
    }
  }
  // Operators still waiting are emitted, and brackets never closed are dropped without their
  // function step.
  while (!waiting.empty()) {
    if (waiting.back().op != '(') emit_operator(waiting.back().op);
    waiting.pop_back();
  }
}

double CompiledArithmetic::Evaluate(const int (&digits)[10]) const {
  double stack[64];
  int top = 0;
  for (const Step& step : program_) {
    switch (step.code) {
      case Code::Number:
        stack[top++] = step.number;
        break;
      case Code::Letter:
        stack[top++] = digits[step.letter];
        break;
      case Code::Sine:
        stack[top - 1] = std::sin(stack[top - 1]);
        break;
      case Code::Cosine:
        stack[top - 1] = std::cos(stack[top - 1]);
        break;
      case Code::Tangent:
        stack[top - 1] = std::tan(stack[top - 1]);
        break;
      case Code::Cotangent:
        stack[top - 1] = 1 / std::tan(stack[top - 1]);
        break;
      default: {
        // A binary step with fewer than two values is skipped, so "-A" evaluates to A.
        if (top < 2) break;
        const double right = stack[--top];
        double& left = stack[top - 1];
        switch (step.code) {
          case Code::Add:
            left += right;
            break;
          case Code::Subtract:
            left -= right;
            break;
          case Code::Multiply:
            left *= right;
            break;
          case Code::Divide:
            left /= right;
            break;
          default:
            left = std::pow(left, right);
            break;
        }
      }
    }
  }
  // An empty program gives 0.
  return top > 0 ? stack[top - 1] : 0;
}

}  // namespace lq::bench
