#include "plans/prediction.h"

#include <array>
#include <cstdint>

#include "core/formula/evaluate_formula.h"
#include "plans/byte_text.h"
#include "plans/plan_rules.h"

namespace lq {

namespace {

constexpr std::string_view kReplacedLetters = "ABCDEFGHIJLMNP";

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
    if (c == letter)
      out += value;
    else
      out += c;
  }
  text.swap(out);
}

}  // namespace

std::string ReplaceFormulaLetters(std::string_view formula, std::string_view letter_draw,
                                  std::string_view older_letter_draw) {
  if (plans::IsAscii(letter_draw) && plans::IsAscii(older_letter_draw)) {
    // Plain draw texts: when no letter value is itself a replaced letter, one pass gives the
    // same text as the replacements one after another.
    char letters[10];
    bool present[10];
    bool one_pass = true;
    for (int i = 0; i < 10; ++i) {
      const std::string_view draw = i < 5 ? letter_draw : older_letter_draw;
      const std::size_t at = static_cast<std::size_t>(i % 5);
      present[i] = at < draw.size();
      letters[i] = present[i] ? draw[at] : '\0';
      if (present[i] && kReplacedLetters.find(letters[i]) != std::string_view::npos) one_pass = false;
    }
    if (one_pass) {
      std::string out;
      out.reserve(formula.size() * 3);
      for (char c : formula) {
        if (c >= 'A' && c <= 'J') {
          if (present[c - 'A']) out += letters[c - 'A'];
        } else if (c == 'L') {
          out += "314";
        } else if (c == 'M') {
          out += "168";
        } else if (c == 'N') {
          out += "258";
        } else if (c == 'P') {
          out += '*';
        } else {
          out += c;
        }
      }
      return out;
    }
  }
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
  // One letter after another, each on the text the one before left.
  std::string text(formula);
  for (std::size_t i = 0; i < kReplacedLetters.size(); ++i) ReplaceAll(text, kReplacedLetters[i], values[i]);
  return text;
}

std::string MakeDigitOrder(std::string_view value) {
  std::uint64_t seen[4] = {};
  const auto mark = [&](unsigned char c) {
    const std::uint64_t bit = std::uint64_t{1} << (c & 63u);
    if (seen[c >> 6] & bit) return false;
    seen[c >> 6] |= bit;
    return true;
  };
  mark('.');
  mark('-');
  std::string order;
  order.reserve(15);
  for (char c : value)
    if (mark(static_cast<unsigned char>(c))) order += c;
  for (char c = '0'; c <= '9'; ++c)
    if (mark(static_cast<unsigned char>(c))) order += c;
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
