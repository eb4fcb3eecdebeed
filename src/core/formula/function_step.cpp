// The function step and the evaluator's entry.
//
// The names are handled one after another, each until none is left. A group runs from its
// name to the first ")" after it, whatever lies between, so only a function whose name is
// handled earlier is evaluated inside another one: cos(sin(0)) is 1, while in sin(cos(0))
// the bracket step drops the inner name and the stray ")".
#include <cmath>
#include <string>

#include "core/formula/evaluate_formula.h"
#include "core/formula/formula_steps.h"
#include "core/formula/plain_evaluator.h"
#include "core/formula/plain_functions.h"
#include "core/formula/step_memo.h"
#include "core/text/number_text.h"

namespace lq {

namespace {

// Each function with the memo's step for each angle unit.
struct FunctionStep {
  formula::plain::FunctionName function;
  formula::MemoStep degrees;
  formula::MemoStep radians;
};

using formula::MemoStep;
constexpr FunctionStep kFunctions[] = {
    {formula::plain::kFunctionNames[0], MemoStep::SineDegrees, MemoStep::SineRadians},
    {formula::plain::kFunctionNames[1], MemoStep::CosineDegrees, MemoStep::CosineRadians},
    {formula::plain::kFunctionNames[2], MemoStep::TangentDegrees, MemoStep::TangentRadians},
    {formula::plain::kFunctionNames[3], MemoStep::CotangentDegrees, MemoStep::CotangentRadians},
};

// The value text of one function group from its argument text; false when it fails.
bool FunctionValue(const formula::plain::FunctionName& f, std::string_view argument, bool radians,
                   std::string& inner, std::string& value) {
  if (!RewriteBrackets(argument, inner)) return false;
  const double r = formula::plain::ApplyFunction(f.group, ReadNumberPrefix(inner), radians);
  if (!std::isfinite(r)) return false;
  char text[kRealTextCapacity];
  value.assign(text, WriteReal(r, text));
  return true;
}

// The function step into `out`; false when the evaluation fails.
bool RewriteFunctions(std::string_view text, bool radians, std::string& out) {
  thread_local std::string s;
  thread_local std::string inner;
  thread_local std::string value;
  formula::StepMemo& memo = formula::StepMemo::ForThisThread();
  s.assign(text);
  for (const FunctionStep& f : kFunctions) {
    const std::size_t name_length = f.function.name.size();
    std::size_t from = 0;
    for (;;) {
      const std::size_t p = formula::plain::FindFunctionName(s, f.function, from);
      if (p == std::string::npos) break;
      const std::size_t close = s.find(')', p + name_length);
      if (close == std::string::npos) return false;
      // Nothing before p holds a name, and a name can only reach back over p by up to
      // three bytes once the text at p changes; the next search starts there.
      from = p >= 3 ? p - 3 : 0;
      if (close == p + name_length) {  // sin() : the name and the ")" go
        s.erase(close, 1);
        s.erase(p, name_length);
        continue;
      }
      const std::string_view argument = std::string_view(s).substr(p + name_length, close - p - name_length);
      const MemoStep step = radians ? f.radians : f.degrees;
      switch (memo.Find(step, argument, value)) {
        case formula::StepMemo::Lookup::Failed:
          return false;
        case formula::StepMemo::Lookup::Value:
          break;
        case formula::StepMemo::Lookup::Missing: {
          const bool ok = FunctionValue(f.function, argument, radians, inner, value);
          memo.Store(step, argument, value, !ok);
          if (!ok) return false;
          break;
        }
      }
      s.replace(p, close + 1 - p, value);
    }
  }
  return RewriteBrackets(s, out);
}

// A value of digits and points with at most a leading "-" is what the second bracket run
// would give back unchanged.
bool IsPlainValue(const std::string& value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (!((c >= '0' && c <= '9') || c == '.' || (c == '-' && i == 0))) return false;
  }
  return true;
}

}  // namespace

std::string EvaluateTrigFunctions(std::string_view text, bool radians) {
  std::string out;
  if (!RewriteFunctions(text, radians, out)) return {};
  return out;
}

bool EvaluateFormulaByRewriting(std::string_view formula, bool radians, std::string& value) {
  thread_local std::string first;
  value.clear();
  if (!RewriteFunctions(formula, radians, first)) return false;
  if (IsPlainValue(first)) {
    value = first;
    return true;
  }
  if (!RewriteBrackets(first, value)) {
    value.clear();
    return false;
  }
  return true;
}

std::string EvaluateFormulaByRewriting(std::string_view formula, bool radians) {
  std::string value;
  EvaluateFormulaByRewriting(formula, radians, value);
  return value;
}

bool EvaluateFormula(std::string_view formula, bool radians, std::string& value) {
  char text[kRealTextCapacity];
  std::size_t length = 0;
  switch (formula::EvaluatePlainText(formula, radians, text, length)) {
    case formula::PlainOutcome::Value:
      value.assign(text, length);
      return true;
    case formula::PlainOutcome::Failed:
      value.clear();
      return false;
    case formula::PlainOutcome::Unsupported:
      break;
  }
  return EvaluateFormulaByRewriting(formula, radians, value);
}

std::string EvaluateFormula(std::string_view formula, bool radians) {
  char text[kRealTextCapacity];
  std::size_t length = 0;
  switch (formula::EvaluatePlainText(formula, radians, text, length)) {
    case formula::PlainOutcome::Value:
      return std::string(text, length);
    case formula::PlainOutcome::Failed:
      return {};
    case formula::PlainOutcome::Unsupported:
      break;
  }
  return EvaluateFormulaByRewriting(formula, radians);
}

}  // namespace lq
