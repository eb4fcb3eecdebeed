// The quick road of the evaluator (see plain_evaluator.h).
//
// The text of one level (the whole formula, a bracket group's inner text, a function's
// argument) is a row of operands with an operator between two of them, and maybe a "-" sign
// in front of an operand. The rewriting passes work on that row as follows, which is what the
// passes below do on numbers:
//   - "^" and then "*" "/" fold left to right into the operand before them. That operand's
//     text begins behind the last sign or operator, so its sign, when it has one, stays in
//     the text in front of the value, except for a "-" in the first position, which belongs
//     to the operand.
//   - The right operand takes its sign with it; a plain operand is written back unchanged,
//     so an operation replaces exactly its own operands and operator.
//   - "+" "-" fold the whole row from the left.
// A value with a "-" written where a sign already stands would make two signs meet: that is
// left to the rewriting.
#include "core/formula/plain_evaluator.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace lq::formula {

namespace {

constexpr double kDivisionTolerance = 1e-7;
constexpr double kPi = 3.1415926535;
constexpr double kHalfTurnDegrees = 180;
constexpr int kMaxOperands = 128;
constexpr int kMaxDepth = 32;
constexpr std::size_t kMaxDigitRun = 13;  // longer runs are written with an exponent

// 10^0 .. 10^22, all exact in a double.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

__extension__ typedef unsigned __int128 Uint128;

struct Powers10 {
  Uint128 value[23];
  constexpr Powers10() : value() {
    value[0] = 1;
    for (int k = 1; k <= 22; ++k) value[k] = value[k - 1] * 10;
  }
};
constexpr Powers10 kPowers10;
constexpr std::uint64_t kLowest13 = 1000000000000ULL;   // 10^12
constexpr std::uint64_t kBeyond13 = 10000000000000ULL;  // 10^13

// 13 significant digits of a normal positive non-integer below 10^13, rounded half to even as
// the writer does, as an integer q and the decimal exponent x of its first digit: the written
// text stands for q * 10^(x - 12). False when the exponent lies below -10.
bool ThirteenDigits(double magnitude, std::uint64_t* digits, int* exp10) {
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0) return false;
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = 1075 - biased;  // magnitude = m * 2^-shift
  if (shift <= 0 || shift >= 127) return false;
  int x = ((biased - 1023) * 78913) >> 18;  // floor(e * log10(2)), corrected below
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = 12 - x;
    if (k < 0 || k > 22) return false;
    const Uint128 n = static_cast<Uint128>(m) * kPowers10.value[k];
    Uint128 q = n >> shift;
    if (q < kLowest13) {
      --x;
      continue;
    }
    if (q >= kBeyond13) {
      ++x;
      continue;
    }
    const Uint128 rest = n - (q << shift);
    const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    if (q == kBeyond13) {
      q = kLowest13;
      ++x;
    }
    *digits = static_cast<std::uint64_t>(q);
    *exp10 = x;
    return true;
  }
  return false;
}

struct Operand {
  double magnitude;
  bool negative;  // a "-" stands in front of the magnitude
};

double Signed(const Operand& operand) { return operand.negative ? -operand.magnitude : operand.magnitude; }

// Puts a value written at the place of `operand` (whose sign, if any, stays in front unless it
// is the row's first operand). False when its "-" would meet that sign.
bool Place(double value, bool first, Operand& operand) {
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  if (first) {
    operand = {magnitude, negative};
    return true;
  }
  if (negative && operand.negative) return false;
  operand.magnitude = magnitude;
  operand.negative = operand.negative || negative;
  return true;
}

// One product pass ("^" when `power`, else "*" and "/") over the row, folding in place.
PlainOutcome ProductPass(Operand* operands, char* ops, int& count, bool power) {
  int w = 0;
  for (int i = 1; i < count; ++i) {
    const char op = ops[i];
    const bool mine = power ? op == '^' : (op == '*' || op == '/');
    if (!mine) {
      ++w;
      operands[w] = operands[i];
      ops[w] = op;
      continue;
    }
    const double left = w == 0 ? Signed(operands[0]) : operands[w].magnitude;
    const double right = Signed(operands[i]);
    double v;
    if (op == '^') {
      v = std::pow(left, right);
    } else if (op == '*') {
      v = left * right;
    } else {
      if (std::fabs(right) <= kDivisionTolerance) return PlainOutcome::Failed;
      v = std::fabs(left) <= kDivisionTolerance ? 0.0 : left / right;
    }
    double written;
    if (!RoundAsWritten(v, written) || !Place(written, w == 0, operands[w])) return PlainOutcome::Unsupported;
  }
  count = w + 1;
  return PlainOutcome::Value;
}

// The three passes over one level's row.
PlainOutcome EvaluateRow(Operand* operands, char* ops, int count, double& value) {
  bool power = false;
  bool product = false;
  for (int i = 1; i < count; ++i) {
    power = power || ops[i] == '^';
    product = product || ops[i] == '*' || ops[i] == '/';
  }
  if (power) {
    const PlainOutcome outcome = ProductPass(operands, ops, count, true);
    if (outcome != PlainOutcome::Value) return outcome;
  }
  if (product) {
    const PlainOutcome outcome = ProductPass(operands, ops, count, false);
    if (outcome != PlainOutcome::Value) return outcome;
  }
  double sum = Signed(operands[0]);
  for (int i = 1; i < count; ++i) {
    const double right = Signed(operands[i]);
    const double v = ops[i] == '+' ? sum + right : sum - right;
    if (!RoundAsWritten(v, sum)) return PlainOutcome::Unsupported;
  }
  value = sum;
  return PlainOutcome::Value;
}

enum class Group : std::uint8_t { Top, Bracket, Sine, Cosine, Tangent, Cotangent };

struct Level {
  int base;      // its first operand
  Group group;   //
  bool negated;  // a "-" sign stands in front of the group
  char op;       // the operator in front of the group (0 for a row's first operand)
};

// The function name at s[i..], or Top when there is none.
Group FunctionAt(std::string_view s, std::size_t i, std::size_t* length) {
  const std::string_view rest = s.substr(i);
  if (rest.starts_with("sin(")) {
    *length = 4;
    return Group::Sine;
  }
  if (rest.starts_with("cos(")) {
    *length = 4;
    return Group::Cosine;
  }
  if (rest.starts_with("tg(")) {
    *length = 3;
    return Group::Tangent;
  }
  if (rest.starts_with("ctg(")) {
    *length = 4;
    return Group::Cotangent;
  }
  return Group::Top;
}

bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }

}  // namespace

bool RoundAsWritten(double value, double& read_back) {
  const double magnitude = std::fabs(value);
  if (value == 0 || (magnitude < 1e13 && magnitude == std::trunc(magnitude))) {
    read_back = value;
    return true;
  }
  if (!(magnitude < 1e13)) return false;  // exponent or non-finite texts
  std::uint64_t digits = 0;
  int exp10 = 0;
  if (!ThirteenDigits(magnitude, &digits, &exp10) || exp10 < -4 || exp10 > 12) return false;
  const double number = static_cast<double>(digits) / kExactPowers[12 - exp10];
  read_back = value < 0 ? -number : number;
  return true;
}

PlainOutcome EvaluatePlain(std::string_view s, bool radians, double& value) {
  Operand operands[kMaxOperands];
  char ops[kMaxOperands];
  int count = 0;
  Level levels[kMaxDepth];
  int depth = 0;
  levels[0] = {0, Group::Top, false, 0};

  bool expect_operand = true;
  bool negated = false;  // a "-" sign read for the coming operand
  char op = 0;           // the operator read before the coming operand
  const auto push = [&](double v) {
    if (count == kMaxOperands) return false;
    const bool negative = std::signbit(v);
    if (negated && negative) return false;  // two signs would meet
    operands[count] = {std::fabs(v), negated || negative};
    ops[count] = op;
    ++count;
    expect_operand = false;
    negated = false;
    op = 0;
    return true;
  };

  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = s[i];
    if (expect_operand) {
      if (c >= '0' && c <= '9') {
        std::size_t j = i;
        std::uint64_t digits = 0;
        while (j < n && s[j] >= '0' && s[j] <= '9') {
          digits = digits * 10 + static_cast<std::uint64_t>(s[j] - '0');
          if (++j - i > kMaxDigitRun) return PlainOutcome::Unsupported;
        }
        if (c == '0' && j - i > 1) return PlainOutcome::Unsupported;  // written shorter than it stands
        if (!push(static_cast<double>(digits))) return PlainOutcome::Unsupported;
        i = j;
        continue;
      }
      if (c == '-' && !negated) {
        negated = true;
        ++i;
        continue;
      }
      std::size_t length = 1;
      const Group group = c == '(' ? Group::Bracket : FunctionAt(s, i, &length);
      // A function's argument runs to the first ")": only flat arguments are read here.
      if (group == Group::Top || depth + 1 == kMaxDepth || levels[depth].group > Group::Bracket)
        return PlainOutcome::Unsupported;
      levels[++depth] = {count, group, negated, op};
      negated = false;
      op = 0;
      i += length;
      continue;
    }
    if (IsOperator(c)) {
      op = c;
      expect_operand = true;
      ++i;
      continue;
    }
    if (c != ')' || depth == 0) return PlainOutcome::Unsupported;
    const Level level = levels[depth--];
    double v = 0;
    const PlainOutcome outcome = EvaluateRow(operands + level.base, ops + level.base, count - level.base, v);
    if (outcome != PlainOutcome::Value) return outcome;
    if (level.group != Group::Bracket) {
      double x = v;
      if (!radians) x = x * kPi / kHalfTurnDegrees;
      double r = 0;
      switch (level.group) {
        case Group::Sine:
          r = std::sin(x);
          break;
        case Group::Cosine:
          r = std::cos(x);
          break;
        case Group::Tangent:
          r = std::tan(x);
          break;
        default:
          r = 1 / std::tan(x);
          break;
      }
      if (!std::isfinite(r)) return PlainOutcome::Failed;
      if (!RoundAsWritten(r, v)) return PlainOutcome::Unsupported;
    }
    count = level.base;
    negated = level.negated;
    op = level.op;
    if (!push(v)) return PlainOutcome::Unsupported;
    ++i;
  }
  if (depth != 0 || expect_operand) return PlainOutcome::Unsupported;
  return EvaluateRow(operands, ops, count, value);
}

}  // namespace lq::formula
