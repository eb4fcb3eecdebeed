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
#include "core/formula/round_as_written.h"
#include "core/text/exact_powers.h"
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

// The next most usual one is a value written before, say a group's: a decimal in the very
// form a value of decimal exponent -4..12 is written in ("-", no leading zero but a lone "0",
// a fraction not ending in "0", at most 13 significant digits). It is written back unchanged,
// and its value is the digits over a power of ten, exactly as reading the text gives it.
bool ReadWrittenDecimal(std::string_view rest, RightOperand* operand) {
  const std::size_t n = rest.size();
  std::size_t i = 0;
  const bool negative = n > 0 && rest[0] == '-';
  if (negative) i = 1;
  std::uint64_t digits = 0;
  int significant = 0;
  if (i < n && rest[i] == '0') {
    ++i;
  } else {
    for (; i < n && rest[i] >= '0' && rest[i] <= '9'; ++i) {
      digits = digits * 10 + static_cast<std::uint64_t>(rest[i] - '0');
      if (++significant > 13) return false;
    }
    if (significant == 0) return false;
  }
  if (i >= n || rest[i] != '.') return false;
  ++i;
  double magnitude = 0;
  if (!formula::ReadWrittenFraction(rest, i, digits, significant, magnitude)) return false;
  if (i < n && (rest[i] == 'e' || rest[i] == 'E')) return false;
  operand->value = negative ? -magnitude : magnitude;
  operand->written_length = i;
  return true;
}

RightOperand ReadRightOperand(std::string_view rest) {
  RightOperand operand;
  if (ReadPlainInteger(rest, &operand)) return operand;
  if (ReadWrittenDecimal(rest, &operand)) return operand;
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

// A value text written by an operation, with the number its text reads as when the writing
// gave that for free.
struct WrittenText {
  char text[kRealTextCapacity];
  std::size_t length = 0;
  double read_back = 0;
  bool known = false;
};

// Writes the value of `left op right`; false when a division guard fails.
bool WriteValue(char op, double left, double right, WrittenText* out) {
  double v = 0;
  switch (op) {
    case '^':
      v = std::pow(left, right);
      break;
    case '*':
      v = left * right;
      break;
    case '/':
      if (std::fabs(right) <= kDivisionTolerance) return false;
      if (std::fabs(left) <= kDivisionTolerance) {
        out->text[0] = '0';
        out->length = 1;
        out->read_back = 0;
        out->known = true;
        return true;
      }
      v = left / right;
      break;
    case '+':
      v = left + right;
      break;
    default:
      v = left - right;
      break;
  }
  out->length = WriteReal(Settle(v), out->text, out->read_back, out->known);
  return true;
}

// A left operand is the leading number of its text. Plain digits with a point and at most 15
// significant digits in all are read here, as their integer over a power of ten (both exact,
// so the quotient is the correctly rounded value, as reading the text gives); anything else
// (blanks, "+", an exponent, long digit runs) is read in full.
double ReadLeftOperand(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  const bool negative = n > 0 && text[0] == '-';
  if (negative) i = 1;
  std::uint64_t digits = 0;
  std::size_t significant = 0;
  std::size_t digit_count = 0;
  std::size_t fraction_digits = 0;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++digit_count) {
    digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (digits != 0) ++significant;
  }
  if (i < n && text[i] == '.') {
    for (++i; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++digit_count, ++fraction_digits) {
      digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
      if (digits != 0) ++significant;
    }
  }
  if (digit_count == 0 || significant > 15 || fraction_digits > 16 ||
      (i < n && (text[i] == 'e' || text[i] == 'E')))
    return ReadNumberPrefix(text);
  const double magnitude = static_cast<double>(digits) / kExactPowers[fraction_digits];
  return negative ? -magnitude : magnitude;
}

// The value last written, so that the next operation, whose left operand it usually is,
// need not read its text again when the writing told what it reads as.
class WrittenValue {
 public:
  void Remember(std::size_t position, const WrittenText& written) {
    position_ = position;
    length_ = written.length;
    value_ = written.read_back;
    known_ = written.known;
  }

  double Read(std::string_view s, std::size_t start, std::size_t end) const {
    if (known_ && start == position_ && end - start == length_) return value_;
    return ReadLeftOperand(s.substr(start, end - start));
  }

 private:
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  double value_ = 0;
  bool known_ = false;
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
    WrittenText value;
    if (!WriteValue(s[q], left, right.value, &value)) return false;
    out.resize(left_start);
    out.append(value.text, value.length);
    last.Remember(left_start, value);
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
    WrittenText value;
    WriteValue(c, left, right.value, &value);
    const std::size_t span_end = i + 1 + std::min(right.written_length, rest.size());
    if (value.length <= span_end) {
      front = span_end - value.length;
      std::memcpy(s.data() + front, value.text, value.length);
    } else {
      s.replace(front, span_end - front, value.text, value.length);
    }
    last.Remember(front, value);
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
