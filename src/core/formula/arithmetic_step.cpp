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
#include <cstdint>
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

// The usual right operand is a short run of digits, maybe signed: its written form is the
// digits without leading zeros ("-" kept), and its value is exact.
bool ReadPlainInteger(std::string_view rest, RightOperand* operand) {
  std::size_t i = 0;
  const bool negative = !rest.empty() && rest[0] == '-';
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) i = 1;
  const std::size_t first_digit = i;
  std::uint64_t value = 0;
  std::size_t significant = 0;
  for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
    if (value != 0 || rest[i] != '0') ++significant;
    value = value * 10 + static_cast<std::uint64_t>(rest[i] - '0');
    if (significant > 13) return false;
  }
  if (i == first_digit) return false;
  if (i < rest.size() && (rest[i] == '.' || rest[i] == 'e' || rest[i] == 'E')) return false;
  const double magnitude = static_cast<double>(value);
  operand->value = negative ? -magnitude : magnitude;
  operand->written_length = (significant == 0 ? 1 : significant) + (negative ? 1 : 0);
  return true;
}

RightOperand ReadRightOperand(std::string_view rest) {
  RightOperand operand;
  if (ReadPlainInteger(rest, &operand)) return operand;
  const NumberPrefix number = ScanNumberPrefix(rest);
  char text[kRealTextCapacity];
  const std::size_t length = WriteReal(number.value, text);
  // At most 13 significant digits come back unchanged from writing; only longer or
  // non-finite ones need the written text read again.
  if (number.significant <= 13 && std::isfinite(number.value)) return {number.value, length};
  return {ReadNumberPrefix(std::string_view(text, length)), length};
}

// An invalid operation gives the negative not-a-number ("-1.#IND") whatever the library does.
double Settle(double value) {
  return std::isnan(value) ? std::copysign(std::numeric_limits<double>::quiet_NaN(), -1.0) : value;
}

// Writes the value of `left op right` into `out` and its number into `value`; false when a
// division guard fails.
bool WriteValue(char op, double left, double right, char* out, std::size_t* length, double* value) {
  double v = 0;
  switch (op) {
    case '^': v = std::pow(left, right); break;
    case '*': v = left * right; break;
    case '/':
      if (std::fabs(right) <= kDivisionTolerance) return false;
      if (std::fabs(left) <= kDivisionTolerance) {
        out[0] = '0';
        *length = 1;
        *value = 0;
        return true;
      }
      v = left / right;
      break;
    case '+': v = left + right; break;
    default: v = left - right; break;
  }
  *value = Settle(v);
  *length = WriteReal(*value, out);
  return true;
}

// The value last written, so that the next operation, whose left operand it usually is,
// need not read it again when its text is exact (an integer below 10^13).
class WrittenValue {
 public:
  void Remember(std::size_t position, std::size_t length, double value) {
    position_ = position;
    length_ = length;
    value_ = value;
    exact_ = std::fabs(value) < 1e13 && value == std::trunc(value);
  }

  double Read(std::string_view s, std::size_t start, std::size_t end) const {
    if (exact_ && start == position_ && end - start == length_) return value_;
    return ReadNumberPrefix(s.substr(start, end - start));
  }

 private:
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  double value_ = 0;
  bool exact_ = false;
};

bool IsRecordedInProductPass(char c, std::size_t position, bool power) {
  return c == '+' || (c == '-' && position >= 1) || (power && (c == '*' || c == '/'));
}

// The last position in out[from..] that the pass records, plus one; or `left_start` when none.
std::size_t LastRecordedEnd(const std::string& out, std::size_t from, bool power, std::size_t left_start) {
  for (std::size_t k = out.size(); k > from; --k) {
    if (IsRecordedInProductPass(out[k - 1], k - 1, power)) return k;
  }
  return left_start;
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
  WrittenValue last;
  for (;;) {
    std::size_t q = j;
    if (power) {
      while (q < n && s[q] != '^') ++q;
    } else {
      while (q < n && s[q] != '*' && s[q] != '/') ++q;
    }
    const std::size_t run_start = out.size();
    out.append(s, j, q - j);
    left_start = LastRecordedEnd(out, run_start, power, left_start);
    if (q == n) break;

    const double left = last.Read(out, left_start, out.size());
    const std::string_view rest = std::string_view(s).substr(q + 1);
    const RightOperand right = ReadRightOperand(rest);
    char value[kRealTextCapacity];
    std::size_t value_length = 0;
    double number = 0;
    if (!WriteValue(s[q], left, right.value, value, &value_length, &number)) return false;
    out.resize(left_start);
    out.append(value, value_length);
    last.Remember(left_start, value_length, number);
    left_start = LastRecordedEnd(out, left_start, power, left_start);
    j = q + 1 + std::min(right.written_length, rest.size());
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
  WrittenValue last;
  while (i < s.size()) {
    const char c = s[i];
    if (c != '+' && !(c == '-' && i > front)) {
      ++i;
      continue;
    }
    const double left = last.Read(s, front, i);
    const std::string_view rest = std::string_view(s).substr(i + 1);
    const RightOperand right = ReadRightOperand(rest);
    char value[kRealTextCapacity];
    std::size_t value_length = 0;
    double number = 0;
    WriteValue(c, left, right.value, value, &value_length, &number);
    const std::size_t span_end = i + 1 + std::min(right.written_length, rest.size());
    if (value_length <= span_end) {
      front = span_end - value_length;
      std::memcpy(s.data() + front, value, value_length);
    } else {
      s.replace(front, span_end - front, value, value_length);
    }
    last.Remember(front, value_length, number);
    i = front;
  }
  s.erase(0, front);
}

}  // namespace

bool RewriteArithmetic(std::string& text) {
  thread_local std::string scratch;
  const bool power = text.find('^') != std::string::npos;
  const bool product = text.find('*') != std::string::npos || text.find('/') != std::string::npos;
  if (power) ProductPass(text, true, scratch);
  if (product && !ProductPass(text, false, scratch)) return false;  // pass 1 adds no "*" or "/"
  SumPass(text);
  return true;
}

std::string EvaluateArithmetic(std::string_view text) {
  std::string s(text);
  if (!RewriteArithmetic(s)) return {};
  return s;
}

}  // namespace lq
