#include "plans/round_predictor.h"

#include "plans/byte_text.h"

namespace lq {

namespace {
// With six letters or more a walk over a few thousand draws hardly ever meets the same digits
// twice: sharing would cost more than it saves.
constexpr std::size_t kSharedLetterLimit = 5;
}

RoundPredictor::RoundPredictor(const PlanKindInfo& kind, std::string_view formula, const DrawList& draws,
                               int code_count)
    : kind_(kind), formula_(formula), draws_(draws), code_count_(code_count) {
  bool used[10] = {};
  for (char c : formula)
    if (c >= 'A' && c <= 'J') used[c - 'A'] = true;
  for (int letter = 0; letter < 10; ++letter)
    if (used[letter]) used_letters_.push_back(letter);
}

bool RoundPredictor::LetterKey(int first_row, std::uint64_t& key) const {
  key = 0;
  if (used_letters_.size() > kSharedLetterLimit) return false;
  if (used_letters_.empty()) return true;
  const auto row_text = [&](long long row) -> const std::string& {
    return draws_.Number(row > draws_.RowCount() ? draws_.RowCount() : static_cast<int>(row));
  };
  const std::string& letter_draw = row_text(static_cast<long long>(first_row) + 1);
  const std::string& older_draw = row_text(static_cast<long long>(first_row) + 2);
  // A number holding other than ASCII is counted in GBK bytes: such rounds are not shared.
  if (!plans::IsAscii(letter_draw) || !plans::IsAscii(older_draw)) return false;
  for (int letter : used_letters_) {
    const std::string& number = letter < 5 ? letter_draw : older_draw;
    const std::size_t at = static_cast<std::size_t>(letter % 5);
    std::uint64_t code = 10;  // the character is missing: the letter vanishes
    if (at < number.size()) {
      const char c = number[at];
      if (c < '0' || c > '9') return false;
      code = static_cast<std::uint64_t>(c - '0');
    }
    key = key * 11 + code;
  }
  return true;
}

const RoundPrediction& RoundPredictor::Predict(int first_row) {
  std::uint64_t key = 0;
  if (!LetterKey(first_row, key)) {
    uncached_ = PredictRound(kind_, formula_, draws_, first_row, code_count_);
    return uncached_;
  }
  const auto found = cache_.find(key);
  if (found != cache_.end()) return found->second;
  return cache_.emplace(key, PredictRound(kind_, formula_, draws_, first_row, code_count_)).first->second;
}

}  // namespace lq
