#include "plans/prediction.h"

#include <array>

#include "core/formula/evaluate_formula.h"
#include "plans/byte_text.h"
#include "plans/plan_rules.h"

namespace lq {

namespace {

constexpr std::string_view kReplacedLetters = "ABCDEFGHIJLMNP";

bool IsReplacedLetter(std::string_view value) {
  for (char c : value)
    if (kReplacedLetters.find(c) != std::string_view::npos) return true;
  return false;
}

// Character `position` (1-5) of a draw number as a text of its own; empty past the end.
std::string LetterValue(std::string_view number_bytes, int position) {
  const int byte = plans::ByteAt(number_bytes, position);
  if (byte < 0) return {};
  return plans::FromGbkBytes(std::string(1, static_cast<char>(byte)));
}

void ReplaceAll(std::string& text, char letter, std::string_view value) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == letter) out += value;
    else out += c;
  }
  text.swap(out);
}

}  // namespace

std::string ReplaceFormulaLetters(std::string_view formula, std::string_view letter_draw,
                                  std::string_view older_letter_draw) {
  std::string buffer_a;
  std::string buffer_f;
  const std::string_view a_bytes = plans::GbkBytes(letter_draw, buffer_a);
  const std::string_view f_bytes = plans::GbkBytes(older_letter_draw, buffer_f);
  std::array<std::string, 14> values;
  for (int i = 0; i < 5; ++i) {
    values[static_cast<std::size_t>(i)] = LetterValue(a_bytes, i + 1);
    values[static_cast<std::size_t>(i + 5)] = LetterValue(f_bytes, i + 1);
  }
  values[10] = "314";
  values[11] = "168";
  values[12] = "258";
  values[13] = "*";

  bool sequential = false;
  for (int i = 0; i < 10; ++i) sequential = sequential || IsReplacedLetter(values[static_cast<std::size_t>(i)]);
  if (sequential) {
    // A draw holding one of the letters themselves: replace one letter after another.
    std::string text(formula);
    for (std::size_t i = 0; i < kReplacedLetters.size(); ++i) ReplaceAll(text, kReplacedLetters[i], values[i]);
    return text;
  }
  // No value brings in a replaced letter, so one pass gives the same text.
  std::string out;
  out.reserve(formula.size() + 8);
  for (char c : formula) {
    const auto at = kReplacedLetters.find(c);
    if (at == std::string_view::npos) out += c;
    else out += values[at];
  }
  return out;
}

std::string MakeDigitOrder(std::string_view value) {
  std::array<bool, 256> seen{};
  seen[static_cast<unsigned char>('.')] = true;
  seen[static_cast<unsigned char>('-')] = true;
  std::string order;
  auto take = [&](char c) {
    auto& s = seen[static_cast<unsigned char>(c)];
    if (!s) {
      s = true;
      order += c;
    }
  };
  for (char c : value) take(c);
  for (char c = '0'; c <= '9'; ++c) take(c);
  return order;
}

RoundPrediction PredictFromValue(const PlanKindInfo& kind, std::string_view value, int code_count) {
  RoundPrediction prediction;
  prediction.digit_order = MakeDigitOrder(value);
  plans::MakePrediction(kind, prediction, code_count);
  return prediction;
}

RoundPrediction PredictRound(const PlanKindInfo& kind, std::string_view formula, const DrawList& draws,
                             int first_row, int code_count) {
  // Rows past either end read as empty; guard the additions against overflow.
  const auto row_at = [&](int offset) -> const std::string& {
    const long long row = static_cast<long long>(first_row) + offset;
    return draws.Number(row > draws.RowCount() ? draws.RowCount() : static_cast<int>(row));
  };
  const std::string replaced = ReplaceFormulaLetters(formula, row_at(1), row_at(2));
  return PredictFromValue(kind, EvaluateFormula(replaced, true), code_count);
}

}  // namespace lq
