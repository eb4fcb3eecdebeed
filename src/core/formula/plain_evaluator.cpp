// The quick evaluation of the evaluator (see plain_evaluator.h).
//
// The text of one level (the whole formula, a bracket group's inner text, a function's
// argument) is a row of operands with an operator between two of them, and maybe a "-" sign
// in front of an operand. The rewriting passes work on that row as follows, which is what the
// rows below do on numbers, folding each operand in as it is read (Row):
//   - "^" and then "*" "/" fold left to right into the operand before them. That operand's
//     text begins behind the last sign or operator, so its sign, when it has one, stays in
//     the text in front of the value, except for a "-" in the first position, which belongs
//     to the operand.
//   - The right operand takes its sign with it; a plain operand is written back unchanged,
//     so an operation replaces exactly its own operands and operator.
//   - "+" "-" fold the whole row from the left.
// A value with a "-" written where a sign already stands would make two signs meet: that is
// left to the rewriting. A division that fails fails the whole text, whichever pass meets it
// first, and so does a group that fails.
#include "core/formula/plain_evaluator.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/text/number_text.h"

namespace lq::formula {

namespace {

constexpr double kDivisionTolerance = 1e-7;
constexpr double kPi = 3.1415926535;
constexpr double kHalfTurnDegrees = 180;
constexpr int kMaxOperands = 128;
constexpr int kMaxDepth = 32;

// 10^0 .. 10^22, all exact in a double.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// 10^-10 .. 10^22, for a first guess of a decimal exponent.
constexpr double kPowersOfTen[] = {1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
                                   1e1,   1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12,  1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The decimal exponent of a positive finite magnitude, or now and then one off (the callers
// check what it gives).
int DecimalExponentGuess(double magnitude) {
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  int x = ((biased - 1023) * 78913) >> 18;  // floor(e * log10(2)): the exponent or one below
  if (x >= -11 && x <= 21) x += static_cast<int>(magnitude >= kPowersOfTen[x + 11]);
  return x;
}

// RoundAsWritten, made inline for the rows.
[[gnu::always_inline]] inline bool RoundQuickly(double value, double& read_back) {
  const double magnitude = std::fabs(value);
  // The bound first: a larger value (or NaN) does not fit the integer it would be cast to.
  if (magnitude < 1e13 && static_cast<double>(static_cast<std::int64_t>(magnitude)) == magnitude) {
    read_back = value;  // integers (zero too) are written as they are
    return true;
  }
  const int x = DecimalExponentGuess(magnitude);
  if (x >= -4 && x <= 12) {
    // The 13 digits from one double product p = magnitude * 10^(12 - x). It lies within 2^-9
    // of the exact product (below 10^13 a double's spacing is at most 2^-8), so when its
    // fraction is clearly away from one half, rounding p gives the exact product's rounding.
    // (Where p is 10^12 and the exact product a hair below, the exponent is one less, but the
    // rounding of that product to 13 digits is 10^12 again.) A p at 10^13 or above (the
    // exponent's guess one short), a fraction near the half, zero and the values far out take
    // the exact computation below. An integer has no fraction: it comes back as it is.
    const double scale = kExactPowers[12 - x];
    const double p = magnitude * scale;
    if (p >= 1000000000000.0 && p <= 9999999999999.0) {
      const double whole = static_cast<double>(static_cast<std::int64_t>(p));
      const double fraction = p - whole;
      if (std::fabs(fraction - 0.5) > 0x1p-7) {
        const double digits = whole + static_cast<double>(fraction > 0.5);
        read_back = std::copysign(digits / scale, value);
        return true;
      }
    }
  }
  return RoundAsWrittenExactly(value, read_back);
}

// An operand is a signed double: a "-" in front of it is its sign bit (-0 too). `whole`
// marks integers: sums, differences and products of two stay exact below 10^13.

// The written value of an operation: an exact integer result needs only the size check.
[[gnu::always_inline]] inline bool Written(double v, bool whole, double& written) {
  if (whole) {
    written = v;
    return std::fabs(v) < 1e13;
  }
  return RoundQuickly(v, written);
}

// Puts a value written at the place of `operand` (whose sign, if any, stays in front unless it
// is the row's first operand). False when its "-" would meet that sign.
[[gnu::always_inline]] inline bool Place(double value, bool first, double& operand) {
  if (first) {
    operand = value;
    return true;
  }
  const bool negative = std::signbit(operand);
  if (negative && std::signbit(value)) return false;
  operand = negative ? -value : value;
  return true;
}

double Power(double x, double y);

// One level's row, folded as its operands come: "^" into the power being built, "*" "/" into
// the product being built once its last power is complete, "+" "-" into the sum once its last
// product is complete. Each operation takes the same operands as in the passes, so it gives
// the same value.
struct Row {
  double power;    // the last operand, raised by the "^" behind it so far
  double product;  // the product before it, when `product_op` is set
  double sum;      // the sum before the product, when `sum_op` is set
  bool power_whole;
  bool product_whole;
  bool sum_whole;
  bool power_first;    // `power` is the row's first operand
  bool product_first;  // `product` is
  char product_op;     // "*" or "/" between `product` and `power`, or 0
  char sum_op;         // "+" or "-" between `sum` and the product, or 0
};

// l op r for "^", "*" and "/", not rounded.
[[gnu::always_inline]] inline PlainOutcome Operate(double l, char op, double r, double& v) {
  if (op == '^') {
    v = Power(l, r);
  } else if (op == '*') {
    v = l * r;
  } else {
    if (std::fabs(r) <= kDivisionTolerance) return PlainOutcome::Failed;
    v = std::fabs(l) <= kDivisionTolerance ? 0.0 : l / r;
  }
  return PlainOutcome::Value;
}

// `left` op `right` for "^", "*" and "/", written at the place of `left`.
[[gnu::always_inline]] inline PlainOutcome Fold(double& left, bool& left_whole, bool first, char op,
                                                double right, bool right_whole) {
  double v = 0;
  if (Operate(first ? left : std::fabs(left), op, right, v) == PlainOutcome::Failed)
    return PlainOutcome::Failed;
  const bool whole = op == '*' && left_whole && right_whole;
  double written;
  if (!Written(v, whole, written) || !Place(written, first, left)) return PlainOutcome::Unsupported;
  left_whole = whole;
  return PlainOutcome::Value;
}

// The power complete: into the product.
[[gnu::always_inline]] inline PlainOutcome EndPower(Row& row) {
  if (row.product_op == 0) {
    row.product = row.power;
    row.product_whole = row.power_whole;
    row.product_first = row.power_first;
    return PlainOutcome::Value;
  }
  const PlainOutcome outcome =
      Fold(row.product, row.product_whole, row.product_first, row.product_op, row.power, row.power_whole);
  row.product_op = 0;
  return outcome;
}

// The product complete: into the sum.
[[gnu::always_inline]] inline PlainOutcome EndProduct(Row& row) {
  if (row.sum_op == 0) {
    row.sum = row.product;
    row.sum_whole = row.product_whole;
    return PlainOutcome::Value;
  }
  const double v = row.sum_op == '+' ? row.sum + row.product : row.sum - row.product;
  row.sum_whole = row.sum_whole && row.product_whole;
  row.sum_op = 0;
  return Written(v, row.sum_whole, row.sum) ? PlainOutcome::Value : PlainOutcome::Unsupported;
}

// The next operand of the row, behind `op` (0 for the first).
[[gnu::always_inline]] inline PlainOutcome AddOperand(Row& row, char op, double operand, bool whole) {
  PlainOutcome outcome = PlainOutcome::Value;
  switch (op) {
    case 0:
      row.product_op = 0;
      row.sum_op = 0;
      row.power = operand;
      row.power_whole = whole;
      row.power_first = true;
      return outcome;
    case '^':
      return Fold(row.power, row.power_whole, row.power_first, '^', operand, whole);
    case '*':
    case '/':
      outcome = EndPower(row);
      row.product_op = op;
      break;
    default:
      outcome = EndPower(row);
      if (outcome == PlainOutcome::Value) outcome = EndProduct(row);
      row.sum_op = op;
      break;
  }
  row.power = operand;
  row.power_whole = whole;
  row.power_first = false;
  return outcome;
}

// The row's value once its last operand is in.
// With `unrounded` the row's last operation is left unrounded: the caller writes the value,
// which rounds it the same way, and sees in that text whether it is a plain one.
[[gnu::always_inline]] inline PlainOutcome EndRow(Row& row, double& value, bool& whole, bool unrounded) {
  whole = false;
  if (unrounded && row.sum_op == 0 && row.product_op != 0)
    return Operate(row.product_first ? row.product : std::fabs(row.product), row.product_op, row.power,
                   value);
  PlainOutcome outcome = EndPower(row);
  if (outcome != PlainOutcome::Value) return outcome;
  if (unrounded && row.sum_op != 0) {
    value = row.sum_op == '+' ? row.sum + row.product : row.sum - row.product;
    return PlainOutcome::Value;
  }
  outcome = EndProduct(row);
  value = row.sum;
  whole = row.sum_whole;
  return outcome;
}

enum class Group : std::uint8_t { Top, Bracket, Sine, Cosine, Tangent, Cotangent };

struct Level {
  Row row;                 // its own operands
  std::uint32_t position;  // of its "(" or name in the text
  Group group;             //
  bool negated;            // a "-" sign stands in front of the group
  char op;                 // the operator in front of the group (0 for a row's first operand)
};

// The function name at s[i..], or Top when there is none.
Group FunctionAt(std::string_view s, std::size_t i, std::size_t* length) {
  const std::size_t left = s.size() - i;
  const char* p = s.data() + i;
  if (left >= 3 && p[0] == 't' && p[1] == 'g' && p[2] == '(') {
    *length = 3;
    return Group::Tangent;
  }
  if (left < 4 || p[3] != '(') return Group::Top;
  *length = 4;
  if (p[0] == 's' && p[1] == 'i' && p[2] == 'n') return Group::Sine;
  if (p[0] == 'c' && p[1] == 'o' && p[2] == 's') return Group::Cosine;
  if (p[0] == 'c' && p[1] == 't' && p[2] == 'g') return Group::Cotangent;
  return Group::Top;
}

bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }

double ApplyFunction(Group group, double x, bool radians) {
  if (!radians) x = x * kPi / kHalfTurnDegrees;
  switch (group) {
    case Group::Sine:
      return std::sin(x);
    case Group::Cosine:
      return std::cos(x);
    case Group::Tangent:
      return std::tan(x);
    default:
      return 1 / std::tan(x);
  }
}

// The function values at small integers in radians, and the squares and cubes of small
// integers, as the quick evaluation takes them: made once, on first use. A formula's functions and
// powers mostly take sums of a few digits, the same ones round after round.
class SmallIntegerValues {
 public:
  static constexpr int kLowest = -256;
  static constexpr int kCount = 768;

  static const SmallIntegerValues& Get() {
    static const SmallIntegerValues values;
    return values;
  }

  // The index of `x` when it is a small integer (but not -0, whose values differ).
  static bool IndexOf(double x, int* index) {
    if (!(x >= kLowest && x < kLowest + kCount)) return false;
    const int i = static_cast<int>(x);
    if (static_cast<double>(i) != x || (i == 0 && std::signbit(x))) return false;
    *index = i - kLowest;
    return true;
  }

  PlainOutcome Function(Group group, int index, double& value) const {
    const Entry& e = functions_[static_cast<int>(group) - static_cast<int>(Group::Sine)][index];
    value = e.value;
    return e.outcome;
  }
  double Power(int exponent, int index) const { return powers_[exponent - 2][index]; }

 private:
  struct Entry {
    double value;
    PlainOutcome outcome;
  };

  SmallIntegerValues() {
    for (int k = 0; k < kCount; ++k) {
      const double x = kLowest + k;
      for (int g = 0; g < 4; ++g) {
        const double r = ApplyFunction(static_cast<Group>(static_cast<int>(Group::Sine) + g), x, true);
        Entry& e = functions_[g][k];
        e.value = 0;
        e.outcome = !std::isfinite(r)            ? PlainOutcome::Failed
                    : RoundAsWritten(r, e.value) ? PlainOutcome::Value
                                                 : PlainOutcome::Unsupported;
      }
      powers_[0][k] = std::pow(x, 2.0);
      powers_[1][k] = std::pow(x, 3.0);
    }
  }

  Entry functions_[4][kCount];
  double powers_[2][kCount];
};

// `x` raised to the power `y`, as std::pow gives it.
double Power(double x, double y) {
  int index = 0;
  if ((y == 2 || y == 3) && SmallIntegerValues::IndexOf(x, &index))
    return SmallIntegerValues::Get().Power(static_cast<int>(y), index);
  return std::pow(x, y);
}

// A function's value at `x`, written: Failed when it is not finite, Unsupported when it is
// written as an exponent text.
PlainOutcome WrittenFunctionValue(Group group, double x, bool radians, double& value) {
  int index = 0;
  if (radians && SmallIntegerValues::IndexOf(x, &index))
    return SmallIntegerValues::Get().Function(group, index, value);
  const double r = ApplyFunction(group, x, radians);
  if (!std::isfinite(r)) return PlainOutcome::Failed;
  return RoundAsWritten(r, value) ? PlainOutcome::Value : PlainOutcome::Unsupported;
}

// A function's argument up to its ")" that holds only digits, points and operators can be read
// in place; anything else there (a bracket, letters of another name) makes the function step
// on the text necessary.
bool IsFlatArgument(std::string_view s, std::size_t from) {
  for (std::size_t k = from; k < s.size(); ++k) {
    const char c = s[k];
    if (c == ')') return k > from;
    if (!((c >= '0' && c <= '9') || c == '.' || IsOperator(c))) return false;
  }
  return false;
}

// The number written at s[i..]: a digit run with maybe a point, in the very form a value is
// written in ("0" or no leading zero, a fraction not ending in "0", no more than 13
// significant digits, not below 10^-4), so that it is read and written back unchanged. False
// for anything else. `end` is set past it.
bool ReadWrittenNumber(std::string_view s, std::size_t i, std::size_t* end, double* value, bool* whole) {
  const std::size_t n = s.size();
  std::size_t j = i;
  std::uint64_t digits = 0;
  int significant = 0;
  if (s[j] == '0') {
    ++j;
  } else {
    for (; j < n && s[j] >= '0' && s[j] <= '9'; ++j) {
      digits = digits * 10 + static_cast<std::uint64_t>(s[j] - '0');
      if (++significant > 13) return false;
    }
  }
  if (j < n && s[j] >= '0' && s[j] <= '9') return false;  // a leading zero: written shorter
  if (j == n || s[j] != '.') {
    *end = j;
    *value = static_cast<double>(digits);
    *whole = true;
    return true;
  }
  ++j;
  const std::size_t fraction_start = j;
  int leading_zeros = 0;
  for (; j < n && s[j] >= '0' && s[j] <= '9'; ++j) {
    if (digits == 0 && s[j] == '0') {
      ++leading_zeros;
      continue;
    }
    digits = digits * 10 + static_cast<std::uint64_t>(s[j] - '0');
    if (++significant > 13) return false;
  }
  const std::size_t fraction_digits = j - fraction_start;
  if (fraction_digits == 0 || s[j - 1] == '0' || leading_zeros > 3) return false;
  if (j < n && s[j] == '.') return false;
  *end = j;
  *value = static_cast<double>(digits) / kExactPowers[fraction_digits];
  *whole = false;
  return true;
}

// Unclosed: the text holds a "(" that no ")" closes (see ReadText).
enum class ScanOutcome : std::uint8_t { Value, Failed, Unsupported, NeedsFunctionStep, Unclosed };

enum class ByteClass : std::uint8_t { Other, Digit, Operator, Open, Close, Unsupported };

struct ByteClasses {
  ByteClass value[256];
  constexpr ByteClasses() : value() {
    for (int c = '0'; c <= '9'; ++c) value[c] = ByteClass::Digit;
    for (const char c : {'+', '-', '*', '/', '^'}) value[static_cast<unsigned char>(c)] = ByteClass::Operator;
    value[static_cast<unsigned char>('(')] = ByteClass::Open;
    value[static_cast<unsigned char>(')')] = ByteClass::Close;
    // A "." here stands where no plain number does; a "\" turns the rest into "\".
    value[static_cast<unsigned char>('.')] = ByteClass::Unsupported;
    value[static_cast<unsigned char>('\\')] = ByteClass::Unsupported;
  }
};
constexpr ByteClasses kByteClasses;
constexpr const ByteClass* kByteClass = kByteClasses.value;

PlainOutcome ToPlain(ScanOutcome outcome) {
  return outcome == ScanOutcome::Value    ? PlainOutcome::Value
         : outcome == ScanOutcome::Failed ? PlainOutcome::Failed
                                          : PlainOutcome::Unsupported;
}

// One reading of a text as the bracket step and the passes see it: bytes other than digits,
// ".", operators and brackets drop out, a stray ")" drops out, an unclosed "(" disappears.
// With `functions` the function groups are evaluated in place, which is right as long as
// every argument is flat; otherwise NeedsFunctionStep. Without, no name is left in the text
// and letters simply drop out.
class Scan {
 public:
  // With `unrounded` the value's last operation is left unrounded (see EndRow).
  Scan(bool radians, bool functions, bool unrounded = false)
      : radians_(radians), functions_(functions), unrounded_(unrounded) {}

  ScanOutcome Run(std::string_view s, double& value) {
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
      const char c = s[i];
      switch (kByteClass[static_cast<unsigned char>(c)]) {
        case ByteClass::Digit: {
          if (!expect_operand_) return ScanOutcome::Unsupported;  // joins the operand before
          if (i + 1 == n || ((s[i + 1] < '0' || s[i + 1] > '9') && s[i + 1] != '.')) {  // a lone digit
            const ScanOutcome outcome = Push(static_cast<double>(c - '0'), true);
            if (outcome != ScanOutcome::Value) return outcome;
            i = TakeOperator(s, i + 1);
            continue;
          }
          std::size_t end = i;
          double number = 0;
          bool whole = false;
          if (!ReadWrittenNumber(s, i, &end, &number, &whole)) return ScanOutcome::Unsupported;
          const ScanOutcome outcome = Push(number, whole);
          if (outcome != ScanOutcome::Value) return outcome;
          i = TakeOperator(s, end);
          continue;
        }
        case ByteClass::Operator:
          if (expect_operand_) {
            if (c != '-' || negated_) return ScanOutcome::Unsupported;
            negated_ = true;
          } else {
            op_ = c;
            expect_operand_ = true;
          }
          ++i;
          continue;
        case ByteClass::Open:
          if (!Open(Group::Bracket, i)) return ScanOutcome::Unsupported;
          ++i;
          continue;
        case ByteClass::Close: {
          ++i;
          if (depth_ == 0) continue;  // a stray ")" drops out
          const ScanOutcome outcome = Close();
          if (outcome != ScanOutcome::Value) return outcome;
          i = TakeOperator(s, i);
          continue;
        }
        case ByteClass::Unsupported:
          return ScanOutcome::Unsupported;
        case ByteClass::Other:
          if (functions_) {
            std::size_t length = 0;
            const Group group = FunctionAt(s, i, &length);
            if (group != Group::Top) {
              if (!IsFlatArgument(s, i + length)) return ScanOutcome::NeedsFunctionStep;
              if (!Open(group, i)) return ScanOutcome::Unsupported;
              i += length;
              continue;
            }
          }
          ++i;  // any other byte drops out
          continue;
      }
    }
    if (expect_operand_) return ScanOutcome::Unsupported;
    return Finish(value);
  }

  // The same reading driven by the events of a text of the same shape (see PlainProgram).
  ScanOutcome Replay(const PlainEvent* events, std::size_t event_count, std::string_view s, double& value) {
    for (std::size_t k = 0; k < event_count; ++k) {
      const PlainEvent& e = events[k];
      switch (e.kind) {
        case PlainEvent::Kind::Number: {
          if (e.length == 1) {
            const ScanOutcome outcome = Push(static_cast<double>(s[e.position] - '0'), true);
            if (outcome != ScanOutcome::Value) return outcome;
            break;
          }
          std::size_t end = e.position;
          double number = 0;
          bool whole = false;
          if (!ReadWrittenNumber(s, e.position, &end, &number, &whole) || end != e.position + e.length)
            return ScanOutcome::Unsupported;
          const ScanOutcome outcome = Push(number, whole);
          if (outcome != ScanOutcome::Value) return outcome;
          break;
        }
        case PlainEvent::Kind::Sign:
          negated_ = true;
          break;
        case PlainEvent::Kind::Operator:
          op_ = static_cast<char>(e.detail);
          expect_operand_ = true;
          break;
        case PlainEvent::Kind::Open:
          if (!Open(static_cast<Group>(e.detail), e.position)) return ScanOutcome::Unsupported;
          break;
        case PlainEvent::Kind::Close: {
          const ScanOutcome outcome = Close();
          if (outcome != ScanOutcome::Value) return outcome;
          break;
        }
      }
    }
    return Finish(value);
  }

  // After an operand mostly an operator follows: taken at once. Returns the place to read on.
  std::size_t TakeOperator(std::string_view s, std::size_t i) {
    if (i < s.size() && kByteClass[static_cast<unsigned char>(s[i])] == ByteClass::Operator) {
      op_ = s[i];
      expect_operand_ = true;
      ++i;
    }
    return i;
  }

  // Blanks the "(" that were left open (ScanOutcome::Unclosed) in `text`, the text read.
  void BlankUnclosed(std::string& text) const {
    for (int d = 1; d <= depth_; ++d) text[levels_[d].position] = ' ';
  }

 private:
  // The whole row. An unclosed "(" disappears and its row joins the row around it, which the
  // folded rows cannot follow: the text is read again without it.
  ScanOutcome Finish(double& value) {
    if (depth_ > 0) return ScanOutcome::Unclosed;
    bool whole = false;
    return ToScan(EndRow(levels_[0].row, value, whole, unrounded_));
  }

  static ScanOutcome ToScan(PlainOutcome outcome) {
    return outcome == PlainOutcome::Value    ? ScanOutcome::Value
           : outcome == PlainOutcome::Failed ? ScanOutcome::Failed
                                             : ScanOutcome::Unsupported;
  }

  [[gnu::always_inline]] ScanOutcome Push(double v, bool whole) {
    const bool negative = std::signbit(v);
    if (negated_ && negative) return ScanOutcome::Unsupported;  // two signs would meet
    const double operand = negated_ ? -v : v;
    const char op = static_cast<char>(op_);
    expect_operand_ = false;
    negated_ = false;
    op_ = 0;
    return ToScan(AddOperand(levels_[depth_].row, op, operand, whole));
  }

  bool Open(Group group, std::size_t position) {
    if (!expect_operand_ || depth_ + 1 == kMaxDepth) return false;  // 2(3) joins digits
    Level& level = levels_[++depth_];
    level.position = static_cast<std::uint32_t>(position);
    level.group = group;
    level.negated = negated_;
    level.op = static_cast<char>(op_);
    negated_ = false;
    op_ = 0;
    return true;
  }

  ScanOutcome Close() {
    if (expect_operand_) return ScanOutcome::Unsupported;  // () or a trailing operator
    Level& level = levels_[depth_--];
    double v = 0;
    bool whole = false;
    const PlainOutcome outcome = EndRow(level.row, v, whole, false);
    if (outcome != PlainOutcome::Value) return ToScan(outcome);
    if (level.group != Group::Bracket) {
      const PlainOutcome function = WrittenFunctionValue(level.group, v, radians_, v);
      if (function != PlainOutcome::Value) return ToScan(function);
      whole = false;
    }
    negated_ = level.negated;
    op_ = level.op;
    expect_operand_ = true;
    return Push(v, whole);
  }

  const bool radians_;
  const bool functions_;
  const bool unrounded_;
  Level levels_[kMaxDepth];  // levels_[0]: the whole text
  int depth_ = 0;
  bool expect_operand_ = true;
  bool negated_ = false;  // a "-" sign read for the coming operand
  // The operator read before the coming operand; an int, so that it is never read together
  // with the flag beside it from two separate byte stores.
  int op_ = 0;
};

// One reading of `s` by Scan; an unclosed "(" is dropped as the bracket step drops it (a blank
// reads as a byte that drops out) and the text read again.
ScanOutcome ReadText(std::string_view s, bool radians, bool functions, bool unrounded, double& value) {
  Scan scan(radians, functions, unrounded);
  const ScanOutcome outcome = scan.Run(s, value);
  if (outcome != ScanOutcome::Unclosed) return outcome;
  thread_local std::string blanked;
  blanked.assign(s);
  scan.BlankUnclosed(blanked);
  const ScanOutcome again = Scan(radians, functions, unrounded).Run(blanked, value);
  return again == ScanOutcome::Unclosed ? ScanOutcome::Unsupported : again;
}

// The function step on the text, name after name, each argument read by the quick evaluation; then
// one reading of what is left.
PlainOutcome WithFunctionStep(std::string_view text, bool radians, bool unrounded, double& value) {
  static constexpr struct {
    std::string_view name;
    Group group;
  } kNames[] = {
      {"sin(", Group::Sine}, {"cos(", Group::Cosine}, {"tg(", Group::Tangent}, {"ctg(", Group::Cotangent}};
  thread_local std::string s;
  s.assign(text);
  for (const auto& f : kNames) {
    std::size_t from = 0;
    for (;;) {
      std::size_t p = s.find(f.name, from);
      if (f.group == Group::Tangent) {
        while (p != std::string::npos && p > 0 && s[p - 1] == 'c') p = s.find(f.name, p + 1);
      }
      if (p == std::string::npos) break;
      const std::size_t close = s.find(')', p + f.name.size());
      if (close == std::string::npos || close == p + f.name.size()) return PlainOutcome::Unsupported;
      double x = 0;
      const ScanOutcome outcome = ReadText(
          std::string_view(s).substr(p + f.name.size(), close - p - f.name.size()), radians, false, false, x);
      if (outcome != ScanOutcome::Value) return ToPlain(outcome);
      const double r = ApplyFunction(f.group, x, radians);
      if (!std::isfinite(r)) return PlainOutcome::Failed;
      double written = 0;
      if (!RoundAsWritten(r, written)) return PlainOutcome::Unsupported;
      char buffer[kRealTextCapacity];
      s.replace(p, close + 1 - p, buffer, WriteReal(r, buffer));
      from = p >= 3 ? p - 3 : 0;
    }
  }
  return ToPlain(ReadText(s, radians, false, unrounded, value));
}

// The text of a value whose last operation may be unrounded; an exponent or non-finite text
// is the rewriting's to read on.
PlainOutcome WriteValue(PlainOutcome outcome, double value, char* out, std::size_t& length) {
  if (outcome != PlainOutcome::Value) return outcome;
  length = WritePlainValue(value, out);
  if (length != 0) return PlainOutcome::Value;
  length = WriteReal(value, out);
  for (std::size_t k = 0; k < length; ++k)
    if (out[k] == 'e' || out[k] == '#') return PlainOutcome::Unsupported;
  return PlainOutcome::Value;
}

}  // namespace

std::size_t WritePlainValue(double value, char* out) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const double magnitude = std::fabs(value);
  // Zero, the exponent texts, the non-finite ones and the values whose rounding may carry them
  // to 10^13 are left to WriteReal.
  if (!(magnitude >= 1e-4 && magnitude < 9999999999999.0)) return 0;
  char* p = out;
  if (value < 0) *p++ = '-';
  // The digits are copied 16 bytes at a time: `out` has room for that (kRealTextCapacity).
  char digits[32];
  std::uint64_t q = static_cast<std::uint64_t>(magnitude);
  if (static_cast<double>(q) == magnitude) {  // an integer is written as it is
    char* const end = digits + 16;
    char* d = end;
    while (q >= 100) {
      const auto pair = static_cast<std::size_t>(q % 100) * 2;
      q /= 100;
      *--d = kPairs[pair + 1];
      *--d = kPairs[pair];
    }
    if (q >= 10) {
      *--d = kPairs[q * 2 + 1];
      *--d = kPairs[q * 2];
    } else {
      *--d = static_cast<char>('0' + q);
    }
    std::memcpy(p, d, 16);
    return static_cast<std::size_t>(p + (end - d) - out);
  }
  // The 13 digits as RoundAsWritten takes them from one product; in doubt WriteReal decides.
  const int x = DecimalExponentGuess(magnitude);
  if (x < -4 || x > 12) return 0;
  const double product = magnitude * kExactPowers[12 - x];
  if (!(product >= 1000000000000.0 && product <= 9999999999999.0)) return 0;
  const double whole = static_cast<double>(static_cast<std::int64_t>(product));
  const double fraction = product - whole;
  if (!(std::fabs(fraction - 0.5) > 0x1p-7)) return 0;
  q = static_cast<std::uint64_t>(whole) + static_cast<std::uint64_t>(fraction > 0.5);
  // Four digits to a group, the groups apart: 1 + 4 + 4 + 4 digits.
  const auto high = static_cast<std::uint32_t>(q / 100000000);  // 5 digits
  const auto low = static_cast<std::uint32_t>(q % 100000000);   // 8 digits
  const std::uint32_t groups[3] = {high % 10000, low / 10000, low % 10000};
  digits[0] = static_cast<char>('0' + high / 10000);
  for (int g = 0; g < 3; ++g) {
    const std::uint32_t four = groups[g];
    std::memcpy(digits + 1 + 4 * g, kPairs + (four / 100) * 2, 2);
    std::memcpy(digits + 3 + 4 * g, kPairs + (four % 100) * 2, 2);
  }
  std::memset(digits + 13, '0', 3);
  // The digits without trailing zeros: the last byte that is not "0" (the first digit never is).
  constexpr std::uint64_t kZeros = 0x3030303030303030ULL;
  std::uint64_t head;
  std::uint64_t tail;
  std::memcpy(&head, digits, 8);
  std::memcpy(&tail, digits + 8, 8);
  head ^= kZeros;
  tail ^= kZeros;
  const int count =
      tail != 0 ? 8 + (63 - __builtin_clzll(tail)) / 8 + 1 : (63 - __builtin_clzll(head)) / 8 + 1;
  if (x >= 0) {
    std::memcpy(p, digits, 16);
    p += x + 1;
    if (count > x + 1) {
      *p++ = '.';
      std::memcpy(p, digits + x + 1, 16);
      p += count - x - 1;
    }
  } else {
    static constexpr char kLead[8] = {'0', '.', '0', '0', '0', '0', '0', '0'};
    std::memcpy(p, kLead, 8);
    p += 1 - x;  // "0." and the zeros behind the point
    std::memcpy(p, digits, 16);
    p += count;
  }
  return static_cast<std::size_t>(p - out);
}

bool RoundAsWritten(double value, double& read_back) { return RoundQuickly(value, read_back); }

bool RoundAsWrittenExactly(double value, double& read_back) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 1e13)) return false;
  if (static_cast<double>(static_cast<std::int64_t>(magnitude)) == magnitude) {
    read_back = value;
    return true;
  }
  std::uint64_t digits = 0;
  int exp10 = 0;
  if (!ThirteenDigitsOf(magnitude, &digits, &exp10) || exp10 < -4 || exp10 > 12) return false;
  const double number = static_cast<double>(digits) / kExactPowers[12 - exp10];
  read_back = std::copysign(number, value);
  return true;
}

PlainProgram::PlainProgram(std::string_view s, bool radians) : radians_(radians) {
  // The reading of Scan::Run without the numbers: what it does depends on the bytes' classes
  // alone, and those are the same for every text of this shape.
  bool expect_operand = true;
  bool negated = false;
  int depth = 0;
  std::vector<std::size_t> opens;  // the places of the "(" and names still open
  int operands = 0;
  const std::size_t n = s.size();
  std::size_t i = 0;
  const auto add = [&](PlainEvent::Kind kind, std::uint8_t detail, std::size_t position, std::size_t length) {
    events_.push_back(
        {kind, detail, static_cast<std::uint32_t>(position), static_cast<std::uint32_t>(length)});
  };
  while (i < n) {
    const char c = s[i];
    switch (kByteClass[static_cast<unsigned char>(c)]) {
      case ByteClass::Digit: {
        if (!expect_operand || ++operands == kMaxOperands) return;
        std::size_t j = i;
        while (j < n && ((s[j] >= '0' && s[j] <= '9') || s[j] == '.')) ++j;
        add(PlainEvent::Kind::Number, 0, i, j - i);
        expect_operand = false;
        negated = false;
        i = j;
        continue;
      }
      case ByteClass::Operator:
        if (expect_operand) {
          if (c != '-' || negated) return;
          negated = true;
          add(PlainEvent::Kind::Sign, 0, i, 1);
        } else {
          add(PlainEvent::Kind::Operator, static_cast<std::uint8_t>(c), i, 1);
          expect_operand = true;
        }
        ++i;
        continue;
      case ByteClass::Open:
        if (!expect_operand || depth + 1 == kMaxDepth) return;
        ++depth;
        opens.push_back(i);
        negated = false;
        add(PlainEvent::Kind::Open, static_cast<std::uint8_t>(Group::Bracket), i, 1);
        ++i;
        continue;
      case ByteClass::Close:
        ++i;
        if (depth == 0) continue;
        if (expect_operand || ++operands == kMaxOperands) return;
        --depth;
        opens.pop_back();
        add(PlainEvent::Kind::Close, 0, i - 1, 1);
        continue;
      case ByteClass::Unsupported:
        return;
      case ByteClass::Other: {
        std::size_t length = 0;
        const Group group = FunctionAt(s, i, &length);
        if (group != Group::Top) {
          if (!IsFlatArgument(s, i + length) || !expect_operand || depth + 1 == kMaxDepth) return;
          ++depth;
          opens.push_back(i);
          negated = false;
          add(PlainEvent::Kind::Open, static_cast<std::uint8_t>(group), i, length);
          i += length;
          continue;
        }
        ++i;
        continue;
      }
    }
  }
  if (depth > 0 && !expect_operand) {
    // An unclosed "(" drops out: the reading of the text without it (see ReadText).
    std::string blanked(s);
    for (const std::size_t at : opens) blanked[at] = ' ';
    *this = PlainProgram(blanked, radians);
    return;
  }
  ready_ = !expect_operand;
}

PlainOutcome PlainProgram::Evaluate(std::string_view text, double& value) const {
  if (!ready_) return PlainOutcome::Unsupported;
  return ToPlain(Scan(radians_, true).Replay(events_.data(), events_.size(), text, value));
}

PlainOutcome PlainProgram::EvaluateText(std::string_view text, char* out, std::size_t& length) const {
  if (!ready_) return PlainOutcome::Unsupported;
  double value = 0;
  const PlainOutcome outcome =
      ToPlain(Scan(radians_, true, true).Replay(events_.data(), events_.size(), text, value));
  return WriteValue(outcome, value, out, length);
}

PlainOutcome EvaluatePlain(std::string_view formula, bool radians, double& value) {
  const ScanOutcome outcome = ReadText(formula, radians, true, false, value);
  if (outcome != ScanOutcome::NeedsFunctionStep) return ToPlain(outcome);
  return WithFunctionStep(formula, radians, false, value);
}

PlainOutcome EvaluatePlainText(std::string_view formula, bool radians, char* out, std::size_t& length) {
  double value = 0;
  const ScanOutcome outcome = ReadText(formula, radians, true, true, value);
  if (outcome != ScanOutcome::NeedsFunctionStep) return WriteValue(ToPlain(outcome), value, out, length);
  const PlainOutcome stepped = WithFunctionStep(formula, radians, true, value);
  return WriteValue(stepped, value, out, length);
}

}  // namespace lq::formula
