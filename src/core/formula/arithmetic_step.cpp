// The arithmetic step: three operator passes that rewrite one operation at a time.
//
// An operation is rewritten in the text itself. Its left operand is the text between the
// pass's start position and the operator, taken unchanged; its right operand is the leading
// number of the whole rest of the text, written as a number text. The value replaces exactly
// as many bytes as the left operand, the operator and that written right operand hold, so a
// right operand written shorter than its source leaves source bytes behind (3+05 gives 85)
// and one written longer swallows the bytes after it (2*.5+1 gives 11).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/formula/formula_steps.h"
#include "core/text/number_text.h"

namespace lq {

namespace {

constexpr double kDivisionTolerance = 1e-7;

struct RightOperand {
  double value;                // the written text read back
  std::size_t written_length;  // bytes of the written text
};

RightOperand ReadRightOperand(std::string_view rest) {
  const double raw = ReadNumberPrefix(rest);
  char text[kRealTextCapacity];
  const std::size_t length = WriteReal(raw, text);
  if (std::fabs(raw) < 1e13 && raw == std::trunc(raw)) return {raw, length};  // written exactly
  return {ReadNumberPrefix(std::string_view(text, length)), length};
}

// An invalid operation gives the negative not-a-number ("-1.#IND") whatever the library does.
double Settle(double value) {
  return std::isnan(value) ? std::copysign(std::numeric_limits<double>::quiet_NaN(), -1.0) : value;
}

// Writes the value of `left op right` into `out`; false when a division guard fails.
bool WriteValue(char op, double left, double right, char* out, std::size_t* length) {
  double value = 0;
  switch (op) {
    case '^': value = std::pow(left, right); break;
    case '*': value = left * right; break;
    case '/':
      if (std::fabs(right) <= kDivisionTolerance) return false;
      if (std::fabs(left) <= kDivisionTolerance) {
        out[0] = '0';
        *length = 1;
        return true;
      }
      value = left / right;
      break;
    case '+': value = left + right; break;
    default: value = left - right; break;
  }
  *length = WriteReal(Settle(value), out);
  return true;
}

// Pass 1 ("^", when `power`) or pass 2 ("*" and "/"). The text is streamed into `out`; a
// rewritten value goes to `out` and is scanned there again, which is where the pass resumes.
// `left_start` is the position after the last recorded operator.
bool ProductPass(std::string& s, bool power, std::string& out) {
  out.clear();
  out.reserve(s.size() + kRealTextCapacity);
  std::size_t left_start = 0;
  std::size_t j = 0;
  const std::size_t n = s.size();
  auto record = [&](char c) {
    const std::size_t position = out.size();
    out.push_back(c);
    if (c == '+' || (c == '-' && position >= 1) || (power && (c == '*' || c == '/'))) left_start = position + 1;
  };
  while (j < n) {
    const char c = s[j];
    const bool is_operator = power ? c == '^' : (c == '*' || c == '/');
    if (!is_operator) {
      record(c);
      ++j;
      continue;
    }
    const double left = ReadNumberPrefix(std::string_view(out).substr(left_start));
    const std::string_view rest = std::string_view(s).substr(j + 1);
    const RightOperand right = ReadRightOperand(rest);
    char value[kRealTextCapacity];
    std::size_t value_length = 0;
    if (!WriteValue(c, left, right.value, value, &value_length)) return false;
    out.resize(left_start);
    for (std::size_t k = 0; k < value_length; ++k) record(value[k]);
    j += 1 + std::min(right.written_length, rest.size());
  }
  s.swap(out);
  return true;
}

// Pass 3 ("+" and "-"): the left operand is everything before the operator and the scan
// restarts at the first byte after each rewrite. The text lives in s[front..], so replacing
// the front costs only the bytes of the value.
void SumPass(std::string& s) {
  std::size_t front = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c != '+' && !(c == '-' && i > front)) {
      ++i;
      continue;
    }
    const double left = ReadNumberPrefix(std::string_view(s).substr(front, i - front));
    const std::string_view rest = std::string_view(s).substr(i + 1);
    const RightOperand right = ReadRightOperand(rest);
    char value[kRealTextCapacity];
    std::size_t value_length = 0;
    WriteValue(c, left, right.value, value, &value_length);
    const std::size_t span_end = i + 1 + std::min(right.written_length, rest.size());
    if (value_length <= span_end) {
      front = span_end - value_length;
      std::memcpy(s.data() + front, value, value_length);
    } else {
      s.replace(front, span_end - front, value, value_length);
    }
    i = front;
  }
  s.erase(0, front);
}

bool HasAny(const std::string& s, const char* bytes) { return s.find_first_of(bytes) != std::string::npos; }

}  // namespace

bool RewriteArithmetic(std::string& text) {
  thread_local std::string scratch;
  if (HasAny(text, "^")) ProductPass(text, true, scratch);
  if (HasAny(text, "*/") && !ProductPass(text, false, scratch)) return false;
  SumPass(text);
  return true;
}

std::string EvaluateArithmetic(std::string_view text) {
  std::string s(text);
  if (!RewriteArithmetic(s)) return {};
  return s;
}

}  // namespace lq
