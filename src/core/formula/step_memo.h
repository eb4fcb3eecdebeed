#pragma once
// A per-thread memo of the evaluator's group steps. A bracket group's value depends on its
// inner text alone, and a function group's on its name, its argument text and the angle unit,
// so the result of a short group can be kept and handed back the next time the same text
// comes by: a formula walked over many rounds meets the same few digit pairs in its groups
// again and again. The memo is a fixed table (a newer entry replaces an older one in its
// slot), so it neither grows nor changes any result.
#include <cstdint>
#include <string>
#include <string_view>

namespace lq::formula {

// Which step the key is the input of.
enum class MemoStep : std::uint8_t {
  None = 0,
  BracketGroup,  // the arithmetic of a bracket group's inner text
  SineDegrees,   // function groups by name and unit
  SineRadians,
  CosineDegrees,
  CosineRadians,
  TangentDegrees,
  TangentRadians,
  CotangentDegrees,
  CotangentRadians,
};

class StepMemo {
 public:
  // Longest key and value text kept; longer ones are always worked out.
  static constexpr std::size_t kMaxText = 22;

  enum class Lookup : std::uint8_t { Missing, Value, Failed };

  // On Value the kept text is assigned to `value`.
  Lookup Find(MemoStep step, std::string_view key, std::string& value) const;
  // Keeps a result: its value text, or the failure when `failed`.
  void Store(MemoStep step, std::string_view key, std::string_view value, bool failed);

  // This thread's memo.
  static StepMemo& ForThisThread();

 private:
  struct Entry {
    MemoStep step;
    std::uint8_t key_length;
    std::uint8_t value_length;
    bool failed;
    char key[kMaxText];
    char value[kMaxText];
  };
  static constexpr unsigned kSlotBits = 13;  // 8192 slots of 48 bytes

  static std::size_t Slot(MemoStep step, std::string_view key);

  Entry entries_[std::size_t{1} << kSlotBits] = {};
};

}  // namespace lq::formula
