/*
 * Keeps group results in a fixed table whose slot is picked by hashing the step, the key length
 * and the key bytes. Store overwrites whatever its slot held. Find returns a result only when the
 * step, length and bytes all match, so a collision costs only a miss. Texts longer than kMaxText
 * are neither kept nor looked up. Each thread gets its own table through ForThisThread, so the
 * entries need no lock.
 */
#include "core/formula/step_memo.h"

#include <cstring>
#include <memory>

namespace lq::formula {

std::size_t StepMemo::Slot(MemoStep step, std::string_view key) {
  std::uint64_t words[3] = {};
  // Both callers reject keys over kMaxText (22) before calling, so the key always fits the 24
  // zeroed bytes. The padding stays zero.
  std::memcpy(words, key.data(), key.size());
  std::uint64_t h = (static_cast<std::uint64_t>(step) << 8) | key.size();
  for (const std::uint64_t w : words) {
    h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 29;
  }
  // The top 13 bits of the hash give a slot in 0..8191.
  return static_cast<std::size_t>(h >> (64 - kSlotBits));
}

StepMemo::Lookup StepMemo::Find(MemoStep step, std::string_view key, std::string& value) const {
  if (key.size() > kMaxText) return Lookup::Missing;
  const Entry& e = entries_[Slot(step, key)];
  // The full comparison is needed because different keys can share a slot. A never-written entry
  // has step None, so it matches no real step.
  if (e.step != step || e.key_length != key.size() || std::memcmp(e.key, key.data(), key.size()) != 0)
    return Lookup::Missing;
  if (e.failed) return Lookup::Failed;
  value.assign(e.value, e.value_length);
  return Lookup::Value;
}

void StepMemo::Store(MemoStep step, std::string_view key, std::string_view value, bool failed) {
  if (key.size() > kMaxText || (!failed && value.size() > kMaxText)) return;
  Entry& e = entries_[Slot(step, key)];
  e.step = step;
  e.key_length = static_cast<std::uint8_t>(key.size());
  std::memcpy(e.key, key.data(), key.size());
  e.failed = failed;
  // A failure keeps no value text. Find returns Failed for it without assigning to `value`.
  e.value_length = failed ? 0 : static_cast<std::uint8_t>(value.size());
  if (!failed) std::memcpy(e.value, value.data(), value.size());
}

StepMemo& StepMemo::ForThisThread() {
  // Made on first use, so that threads that never evaluate a formula carry no table.
  thread_local std::unique_ptr<StepMemo> memo;
  if (!memo) memo = std::make_unique<StepMemo>();
  return *memo;
}

}  // namespace lq::formula
