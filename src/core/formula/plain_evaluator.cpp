// The quick evaluation's reading of a text (see plain_evaluator.h): byte by byte, each operand
// folded into the row of its level (plain_row.h) as it comes, each group's value into the row
// around it as its ")" closes.
#include "core/formula/plain_evaluator.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/formula/plain_digits.h"
#include "core/formula/plain_functions.h"
#include "core/formula/plain_row.h"
#include "core/formula/round_as_written.h"
#include "core/text/number_text.h"

namespace lq::formula {

namespace {

using plain::AddOperand;
using plain::ApplyFunction;
using plain::EndRow;
using plain::Group;
using plain::Row;
using plain::WrittenFunctionValue;

constexpr int kMaxDepth = 32;

// An open group: the row around it, kept while the group's own row is read, and what stands in
// front of the group.
struct Level {
  Row outer;               // the row of the level around the group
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
  double number = 0;
  if (!ReadWrittenFraction(s, j, digits, significant, number)) return false;
  if (j < n && s[j] == '.') return false;
  *end = j;
  *value = number;
  *whole = false;
  return true;
}

// Unclosed: the text holds a "(" that no ")" closes (see ReadText).
enum class ScanOutcome : std::uint8_t { Value, Failed, Unsupported, NeedsFunctionStep, Unclosed };

// Digit, Operator and Point, the bytes of a flat argument, stand side by side.
enum class ByteClass : std::uint8_t { Other, Digit, Operator, Point, Open, Close, Unsupported };

struct ByteClasses {
  ByteClass value[256];
  constexpr ByteClasses() : value() {
    for (int c = '0'; c <= '9'; ++c) value[c] = ByteClass::Digit;
    for (const char c : {'+', '-', '*', '/', '^'}) value[static_cast<unsigned char>(c)] = ByteClass::Operator;
    value[static_cast<unsigned char>('(')] = ByteClass::Open;
    value[static_cast<unsigned char>(')')] = ByteClass::Close;
    // A "." here stands where no plain number does; a "\" turns the rest into "\".
    value[static_cast<unsigned char>('.')] = ByteClass::Point;
    value[static_cast<unsigned char>('\\')] = ByteClass::Unsupported;
  }
};
constexpr ByteClasses kByteClasses;
constexpr const ByteClass* kByteClass = kByteClasses.value;

// A function's argument up to its ")" that holds only digits, points and operators can be read
// in place; anything else there (a bracket, letters of another name) makes the function step
// on the text necessary.
bool IsFlatArgument(std::string_view s, std::size_t from) {
  for (std::size_t k = from; k < s.size(); ++k) {
    const ByteClass c = kByteClass[static_cast<unsigned char>(s[k])];
    if (c == ByteClass::Close) return k > from;
    if (c < ByteClass::Digit || c > ByteClass::Point) return false;
  }
  return false;
}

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
    // The reading's state is a local, so that it stays in registers; the rows around the open
    // groups wait in `levels_`.
    State st;
    const ScanOutcome outcome = Read(s, st);
    depth_ = st.depth;
    // A function's argument is found flat as it is read. Where the reading stopped inside one
    // (or the text ended there), the argument decides as it would have before reading it.
    if (st.argument != kNoArgument && !IsFlatArgument(s, st.argument)) return ScanOutcome::NeedsFunctionStep;
    if (outcome != ScanOutcome::Value) return outcome;
    if (st.expect_operand) return ScanOutcome::Unsupported;
    // An unclosed "(" disappears and its row joins the row around it, which the folded rows
    // cannot follow: the text is read again without it.
    if (st.depth > 0) return ScanOutcome::Unclosed;
    bool whole = false;
    return ToScan(EndRow(st.row, value, whole, unrounded_));
  }

  // Blanks the "(" that were left open (ScanOutcome::Unclosed) in `text`, the text read.
  void BlankUnclosed(std::string& text) const {
    for (int d = 1; d <= depth_; ++d) text[levels_[d].position] = ' ';
  }

 private:
  struct State {
    Row row{};  // the row of the innermost open level
    int depth = 0;
    bool expect_operand = true;
    bool negated = false;  // a "-" sign read for the coming operand
    // The operator read before the coming operand; an int, so that it is never read together
    // with the flag beside it from two separate byte stores.
    int op = 0;
    // Where the argument of the open function group begins, while it is the innermost group
    // (no group opens inside a flat argument).
    std::size_t argument = kNoArgument;
  };
  static constexpr std::size_t kNoArgument = static_cast<std::size_t>(-1);

  [[gnu::always_inline]] ScanOutcome Read(std::string_view s, State& st) {
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
      const char c = s[i];
      switch (kByteClass[static_cast<unsigned char>(c)]) {
        case ByteClass::Digit: {
          if (!st.expect_operand) return ScanOutcome::Unsupported;  // joins the operand before
          if (i + 1 == n || ((s[i + 1] < '0' || s[i + 1] > '9') && s[i + 1] != '.')) {  // a lone digit
            const ScanOutcome outcome = Push(st, static_cast<double>(c - '0'), true);
            if (outcome != ScanOutcome::Value) return outcome;
            i = TakeOperator(st, s, i + 1);
            continue;
          }
          std::size_t end = i;
          double number = 0;
          bool whole = false;
          if (!ReadWrittenNumber(s, i, &end, &number, &whole)) return ScanOutcome::Unsupported;
          const ScanOutcome outcome = Push(st, number, whole);
          if (outcome != ScanOutcome::Value) return outcome;
          i = TakeOperator(st, s, end);
          continue;
        }
        case ByteClass::Operator:
          if (st.expect_operand) {
            if (c != '-' || st.negated) return ScanOutcome::Unsupported;
            st.negated = true;
          } else {
            st.op = c;
            st.expect_operand = true;
          }
          ++i;
          continue;
        case ByteClass::Open:
          if (st.argument != kNoArgument) return ScanOutcome::NeedsFunctionStep;  // not flat
          if (!Open(st, Group::Bracket, i)) return ScanOutcome::Unsupported;
          ++i;
          continue;
        case ByteClass::Close: {
          ++i;
          if (st.depth == 0) continue;  // a stray ")" drops out
          const ScanOutcome outcome = Close(st);
          if (outcome != ScanOutcome::Value) return outcome;
          i = TakeOperator(st, s, i);
          continue;
        }
        case ByteClass::Point:
        case ByteClass::Unsupported:
          return ScanOutcome::Unsupported;
        case ByteClass::Other:
          if (st.argument != kNoArgument) return ScanOutcome::NeedsFunctionStep;  // not flat
          if (functions_) {
            std::size_t length = 0;
            const Group group = FunctionAt(s, i, &length);
            if (group != Group::Top) {
              if (!Open(st, group, i)) {
                return IsFlatArgument(s, i + length) ? ScanOutcome::Unsupported
                                                     : ScanOutcome::NeedsFunctionStep;
              }
              i += length;
              st.argument = i;
              continue;
            }
          }
          ++i;  // any other byte drops out
          continue;
      }
    }
    return ScanOutcome::Value;
  }

  // After an operand mostly an operator follows: taken at once. Returns the place to read on.
  [[gnu::always_inline]] static std::size_t TakeOperator(State& st, std::string_view s, std::size_t i) {
    if (i < s.size() && kByteClass[static_cast<unsigned char>(s[i])] == ByteClass::Operator) {
      st.op = s[i];
      st.expect_operand = true;
      ++i;
    }
    return i;
  }

  static ScanOutcome ToScan(PlainOutcome outcome) {
    return outcome == PlainOutcome::Value    ? ScanOutcome::Value
           : outcome == PlainOutcome::Failed ? ScanOutcome::Failed
                                             : ScanOutcome::Unsupported;
  }

  [[gnu::always_inline]] static ScanOutcome Push(State& st, double v, bool whole) {
    const bool negative = std::signbit(v);
    if (st.negated && negative) return ScanOutcome::Unsupported;  // two signs would meet
    const double operand = st.negated ? -v : v;
    const char op = static_cast<char>(st.op);
    st.expect_operand = false;
    st.negated = false;
    st.op = 0;
    return ToScan(AddOperand(st.row, op, operand, whole));
  }

  // A group opens: the row around it waits in its level. The group's own row begins with its
  // first operand, which comes without an operator (AddOperand).
  [[gnu::always_inline]] bool Open(State& st, Group group, std::size_t position) {
    if (!st.expect_operand || st.depth + 1 == kMaxDepth) return false;  // 2(3) joins digits
    Level& level = levels_[++st.depth];
    level.outer = st.row;
    level.position = static_cast<std::uint32_t>(position);
    level.group = group;
    level.negated = st.negated;
    level.op = static_cast<char>(st.op);
    st.negated = false;
    st.op = 0;
    return true;
  }

  [[gnu::always_inline]] ScanOutcome Close(State& st) {
    if (st.expect_operand) return ScanOutcome::Unsupported;  // () or a trailing operator
    st.argument = kNoArgument;                               // a function's argument read up to its ")": flat
    const Level& level = levels_[st.depth--];
    double v = 0;
    bool whole = false;
    const PlainOutcome outcome = EndRow(st.row, v, whole, false);
    if (outcome != PlainOutcome::Value) return ToScan(outcome);
    if (level.group != Group::Bracket) {
      const PlainOutcome function = WrittenFunctionValue(level.group, v, radians_, v);
      if (function != PlainOutcome::Value) return ToScan(function);
      whole = false;
    }
    st.row = level.outer;
    st.negated = level.negated;
    st.op = level.op;
    st.expect_operand = true;
    return Push(st, v, whole);
  }

  const bool radians_;
  const bool functions_;
  const bool unrounded_;
  Level levels_[kMaxDepth];  // levels_[d]: the group open at depth d (from 1)
  int depth_ = 0;            // the groups left open when the reading ended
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
  thread_local std::string s;
  s.assign(text);
  for (const plain::FunctionName& f : plain::kFunctionNames) {
    std::size_t from = 0;
    for (;;) {
      const std::size_t p = plain::FindFunctionName(s, f, from);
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
