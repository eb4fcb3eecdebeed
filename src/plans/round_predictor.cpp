/*
 * Serves the predictions of one formula walk. DrawDigits codes places 1-5 of every draw once.
 * RoundPredictor prepares the formula once, then for each round LetterDigits finds the digit of
 * each used letter and PredictFromDigits writes those digits into the prepared text, evaluates it
 * and fills the prediction. Rounds whose letters read the same digits share one cached prediction.
 * A round where a letter would read anything but a digit or nothing goes through PredictRound. The
 * returned reference points into the cache or into uncached_.
 */
#include "plans/round_predictor.h"

#include <algorithm>

#include "core/formula/evaluate_formula.h"
#include "core/text/byte_text.h"
#include "plans/formula_letters.h"

namespace lq {

namespace {
// With five letters or more a walk over a few thousand draws seldom meets the same digits
// twice: sharing would cost more than it saves.
constexpr std::size_t kSharedLetterLimit = 4;
}  // namespace

// One row more than the list holds; it is filled with kMissing, so a letter clamped to the row
// past the end reads an empty number.
DrawDigits::DrawDigits(const DrawList& draws) : rows_(static_cast<std::size_t>(draws.RowCount()) + 1) {
  for (int row = 0; row < draws.RowCount(); ++row) {
    const std::string& number = draws.Number(row);
    const bool ascii = IsAscii(number);
    auto& places = rows_[static_cast<std::size_t>(row)];
    for (std::size_t at = 0; at < 5; ++at) {
      // All five places of a non-ASCII number are marked kOther, even those holding a digit.
      // LetterDigits then fails for that row and the GBK-counting general way runs.
      if (!ascii) {
        places[at] = kOther;  // counted in GBK bytes: the general way
      } else if (at >= number.size()) {
        places[at] = kMissing;
      } else {
        const char c = number[at];
        places[at] = c >= '0' && c <= '9' ? static_cast<std::int8_t>(c - '0') : kOther;
      }
    }
  }
  rows_.back().fill(kMissing);
}

RoundPredictor::RoundPredictor(const PlanKindInfo& kind, std::string_view formula, const DrawList& draws,
                               int code_count, const DrawDigits* digits)
    : kind_(kind), formula_(formula), draws_(draws), draw_digits_(digits), code_count_(code_count) {
  bool used[10] = {};
  // With digits for A-J the replacements do not meet one another, so L M N P may go in first.
  for (char c : formula) {
    if (const int index = DrawLetterIndex(c); index >= 0) {
      used[index] = true;
      // The offset is taken before the letter's byte is appended, so it points at that byte; a
      // one-byte digit later replaces it in place.
      slots_.emplace_back(prepared_.size(), index);
      prepared_ += c;
    } else if (const std::string_view fixed = FixedLetterText(c); fixed.data() != nullptr) {
      prepared_ += fixed;
    } else {
      prepared_ += c;
    }
  }
  for (int letter = 0; letter < 10; ++letter)
    if (used[letter]) used_letters_.push_back(letter);
  filled_.reserve(prepared_.size());
  // all_filled_ keeps the letter bytes until a round with every letter present overwrites each
  // slot. Since every slot is rewritten on each such round, digits from an earlier round never
  // remain.
  all_filled_ = prepared_;
}

bool RoundPredictor::LetterDigits(int first_row, int (&digits)[10]) const {
  if (used_letters_.empty()) return true;
  // first_row >= -1 keeps first_row + 1 at row 0 or beyond, and min with count clamps the other
  // end. Any lower first_row takes the text path below.
  if (draw_digits_ != nullptr && first_row >= -1) {
    const int count = draw_digits_->RowCount();
    const std::int8_t* letter_row = draw_digits_->Row(std::min(first_row + 1, count));
    const std::int8_t* older_row = draw_digits_->Row(std::min(first_row + 2, count));
    for (int letter : used_letters_) {
      const std::int8_t d = letter < 5 ? letter_row[letter] : older_row[letter - 5];
      // kMissing passes through as -1, and the letter vanishes from the filled formula.
      if (d == DrawDigits::kOther) return false;
      digits[letter] = d;
    }
    return true;
  }
  const auto row_text = [&](long long row) -> const std::string& {
    return draws_.Number(row > draws_.RowCount() ? draws_.RowCount() : static_cast<int>(row));
  };
  const std::string& letter_draw = row_text(static_cast<long long>(first_row) + 1);
  const std::string& older_draw = row_text(static_cast<long long>(first_row) + 2);
  // A number holding other than ASCII is counted in GBK bytes: take the general way.
  if (!IsAscii(letter_draw) || !IsAscii(older_draw)) return false;
  for (int letter : used_letters_) {
    const std::string& number = letter < 5 ? letter_draw : older_draw;
    const std::size_t at = static_cast<std::size_t>(letter % 5);
    // -1 when the number is shorter than the place, matching ReplaceFormulaLetters, where a letter
    // with no character disappears.
    digits[letter] = -1;
    if (at < number.size()) {
      const char c = number[at];
      if (c < '0' || c > '9') return false;
      digits[letter] = c - '0';
    }
  }
  return true;
}

void RoundPredictor::PredictFromDigits(const int (&digits)[10], RoundPrediction& prediction) {
  bool every_letter = true;
  for (const auto& [at, letter] : slots_) {
    if (digits[letter] < 0) {
      every_letter = false;
      break;
    }
  }
  const std::string* text = &all_filled_;
  if (every_letter) {
    // Each letter takes one byte: the places stay where they are.
    for (const auto& [at, letter] : slots_) all_filled_[at] = static_cast<char>('0' + digits[letter]);
  } else {
    filled_.clear();
    // Copies the stretches between slots and drops each missing letter. For example, prepared_
    // "A+5*B" with A = 3 and B missing gives "" + "3" + "+5*" + "", which is "3+5*".
    std::size_t from = 0;
    for (const auto& [at, letter] : slots_) {
      filled_.append(prepared_, from, at - from);
      if (digits[letter] >= 0) filled_ += static_cast<char>('0' + digits[letter]);
      from = at + 1;
    }
    filled_.append(prepared_, from, std::string::npos);
    text = &filled_;
  }
  // The value is written into value_, reusing its room; true is the same flag PredictRound passes.
  EvaluateFormula(*text, true, value_);
  FillPrediction(kind_, value_, code_count_, prediction);
}

const RoundPrediction& RoundPredictor::Predict(int first_row) {
  int digits[10] = {};
  if (!LetterDigits(first_row, digits)) {
    // A letter reads a non-digit here, so the whole general replacement runs and nothing is
    // cached.
    uncached_ = PredictRound(kind_, formula_, draws_, first_row, code_count_);
    return uncached_;
  }
  // Above kSharedLetterLimit letters, each round is evaluated into uncached_ and never stored.
  if (used_letters_.size() > kSharedLetterLimit) {
    PredictFromDigits(digits, uncached_);
    return uncached_;
  }
  std::uint64_t key = 0;
  // Base 11 because each letter takes digit + 1, from 0 (missing) to 10. For letters A and F with
  // 3 and missing, the key is (0·11 + 4)·11 + 0 = 44. used_letters_ is fixed for the predictor, so
  // equal keys mean equal digits.
  for (int letter : used_letters_) key = key * 11 + static_cast<std::uint64_t>(digits[letter] + 1);
  const auto [entry, added] = cache_.try_emplace(key);
  // An entry is evaluated only when it is first added; later rounds with the same key return it
  // unchanged.
  if (added) PredictFromDigits(digits, entry->second);
  return entry->second;
}

}  // namespace lq
