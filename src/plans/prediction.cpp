#include "plans/prediction.h"

#include <array>
#include <cstdint>

#include "core/formula/evaluate_formula.h"
#include "core/text/byte_text.h"
#include "plans/formula_letters.h"
#include "plans/plan_rules.h"

namespace lq {

namespace {

// Character `position` (1-5) of a draw number as a text of its own; empty past the end.
std::string LetterValue(std::string_view number_bytes, int position) {
  const int byte = ByteAt(number_bytes, position);
  if (byte < 0) return {};
  return FromGbkBytes(std::string(1, static_cast<char>(byte)));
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
  if (IsAscii(letter_draw) && IsAscii(older_letter_draw)) {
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
      if (present[i] && kFormulaLetters.find(letters[i]) != std::string_view::npos) one_pass = false;
    }
    if (one_pass) {
      std::string out;
      out.reserve(formula.size() * 3);
      for (char c : formula) {
        if (const int index = DrawLetterIndex(c); index >= 0) {
          if (present[index]) out += letters[index];
        } else if (const std::string_view fixed = FixedLetterText(c); fixed.data() != nullptr) {
          out += fixed;
        } else {
          out += c;
        }
      }
      return out;
    }
  }
  std::string buffer_a;
  std::string buffer_f;
  const std::string_view a_bytes = GbkBytes(letter_draw, buffer_a);
  const std::string_view f_bytes = GbkBytes(older_letter_draw, buffer_f);
  std::array<std::string, 14> values;
  for (int i = 0; i < 5; ++i) {
    values[static_cast<std::size_t>(i)] = LetterValue(a_bytes, i + 1);
    values[static_cast<std::size_t>(i + 5)] = LetterValue(f_bytes, i + 1);
  }
  for (std::size_t i = 0; i < kFixedLetters.size(); ++i) values[10 + i] = kFixedLetters[i].text;
  // One letter after another, each on the text the one before left.
  std::string text(formula);
  for (std::size_t i = 0; i < kFormulaLetters.size(); ++i) ReplaceAll(text, kFormulaLetters[i], values[i]);
  return text;
}

namespace {

void WriteDigitOrder(std::string_view value, std::string& order_text) {
  // A value text of digits, points and a sign, the usual one: the digits by a mask.
  char order[256 + 10];  // every byte value at most once, then the digits
  std::size_t length = 0;
  unsigned seen_digits = 0;
  bool plain = true;
  for (const char c : value) {
    const auto digit = static_cast<unsigned>(c - '0');
    if (digit <= 9) {
      // without branches: a digit seen before is written and overwritten by the next one
      const unsigned bit = 1u << digit;
      order[length] = c;
      length += (seen_digits & bit) == 0 ? 1 : 0;
      seen_digits |= bit;
    } else if (c != '.' && c != '-') {
      plain = false;
      break;
    }
  }
  if (plain) {
    for (unsigned digit = 0; digit <= 9; ++digit) {
      order[length] = static_cast<char>('0' + digit);
      length += (seen_digits >> digit) & 1u ? 0 : 1;
    }
    order_text.assign(order, length);
    return;
  }
  length = 0;
  bool seen[256] = {};
  seen[static_cast<unsigned char>('.')] = true;
  seen[static_cast<unsigned char>('-')] = true;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (seen[byte]) continue;
    seen[byte] = true;
    order[length++] = c;
  }
  for (char c = '0'; c <= '9'; ++c)
    if (!seen[static_cast<unsigned char>(c)]) order[length++] = c;
  order_text.assign(order, length);
}

}  // namespace

std::string MakeDigitOrder(std::string_view value) {
  std::string order;
  WriteDigitOrder(value, order);
  return order;
}

RoundPrediction PredictFromValue(const PlanKindInfo& kind, std::string_view value, int code_count) {
  RoundPrediction prediction;
  FillPrediction(kind, value, code_count, prediction);
  return prediction;
}

void FillPrediction(const PlanKindInfo& kind, std::string_view value, int code_count,
                    RoundPrediction& prediction) {
  WriteDigitOrder(value, prediction.digit_order);
  plans::MakePrediction(kind, prediction, code_count);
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
