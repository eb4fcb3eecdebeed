/*
 * Runs the three-star filter. StageRunner walks the stage table and dispatches each pass variant
 * to a Do overload, which reads options through the port and trims two lists. stage_one_ is built
 * from the base or from every number, and working_ is the list the later passes kill from. A stop
 * request is checked at each stage and each message point; it becomes a Cancelled throw that
 * RunThreeStarStages turns into nullopt. ShowThreeStarResult then posts the result, sleeps for the
 * pause unless stopped, and posts the count.
 */
#include "tools/threestar/filter_run.h"

#include <condition_variable>
#include <mutex>

#include "tools/threestar/filter_stages.h"

namespace lq::threestar {

namespace {

struct Cancelled {};

// One run's state: the stage-1 list and the working list belong to it alone.
class StageRunner {
 public:
  StageRunner(ThreeStarRunPort& port, std::stop_token stop) : port_(port), stop_(std::move(stop)) {}

  ThreeStarList Run() {
    for (const FilterStage& stage : ThreeStarFilterStages()) {
      stage_ = stage.number;
      // The stop is checked before a stage's passes, so a stop set between stages ends the run
      // before more work is done.
      CheckStop();
      for (const FilterPass& pass : stage.passes) {
        std::visit([this](const auto& p) { Do(p); }, pass);
      }
      if (stage.progress) port_.SetProgress(*stage.progress);
    }
    return std::move(working_);
  }

 private:
  void CheckStop() {
    if (stop_.stop_requested()) throw Cancelled{};
  }
  void MessagePoint() {
    // The port's hook runs before the check, so options changed there apply from the next number,
    // and a stop set there ends the run at once.
    port_.MessagePoint(stage_);
    CheckStop();
  }
  bool DigitIn(ControlKey box, NumberValue value, int number) {
    return port_.TextHasChar(box, DigitChar(ValueOf(value, number)));
  }

  void Do(const BankerPass& pass) {
    port_.SetWorkingText(pass.digit_box, "");
    std::string digits;
    for (int d = 0; d < 10; ++d) {
      // Chosen labels become the digit box text in ascending order; for example, labels 1 and 5
      // give 15.
      if (port_.IsChosen(pass.labels[static_cast<std::size_t>(d)])) digits += static_cast<char>('0' + d);
    }
    port_.SetWorkingText(pass.digit_box, digits);

    ThreeStarList input;
    if (pass.from_base) {
      // These are static, so the three keys are looked up once for all runs.
      static const ControlKey base_switch = ThreeStarControl("选择框_大底");
      static const ControlKey base_box = ThreeStarControl("编辑框结果1");
      static const ControlKey stage_box = ThreeStarControl("编辑框1");
      port_.SetWorkingText(stage_box,
                           port_.IsTicked(base_switch) ? port_.Text(base_box) : ThreeStarUniverse());
      input = ThreeStarList::Read(port_.Text(stage_box));
    } else {
      input = stage_one_;
    }
    ThreeStarList& output = pass.from_base ? stage_one_ : working_;
    output.Clear();
    // An empty digit box means the group is off, and the input passes through whole.
    if (port_.Text(pass.digit_box).empty()) {
      output = std::move(input);
      return;
    }
    for (std::uint16_t n : input.Numbers()) {
      // count is how many distinct digits of n are in the box. For 151 with 15, the 1 counts, the
      // 5 counts, and the second 1 is a repeat, so count is 2.
      const int d[3] = {n / 100, n / 10 % 10, n % 10};
      int count = 0;
      for (int p = 0; p < 3; ++p) {
        const bool found = port_.TextHasChar(pass.digit_box, static_cast<char>('0' + d[p]));
        bool repeat = false;
        for (int q = 0; q < p; ++q) repeat = repeat || d[q] == d[p];
        if (found && !repeat) ++count;
      }
      for (int c = 0; c < 4; ++c) {
        // n is kept when the count box matching count is ticked; only one c can equal count, so n
        // is appended at most once.
        if (port_.IsTicked(pass.counts[static_cast<std::size_t>(c)]) && c == count) output.Append(n);
      }
      MessagePoint();
    }
    // Digits cleared by the user during the walk: the group lets everything through after all.
    if (port_.Text(pass.digit_box).empty()) output = std::move(input);
  }

  void Do(const GatherKillPass& pass) {
    port_.SetWorkingText(pass.digit_box, "");
    std::string digits;
    for (int d = 0; d < 10; ++d) {
      const ControlKey key = pass.selectors[static_cast<std::size_t>(d)];
      if (pass.selectors_are_labels ? port_.IsChosen(key) : port_.IsTicked(key)) {
        digits += static_cast<char>('0' + d);
      }
    }
    port_.SetWorkingText(pass.digit_box, digits);
    // With no digit selected, the pass kills nothing.
    if (port_.Text(pass.digit_box).empty()) return;
    for (std::uint16_t n : working_.Numbers()) {
      if (DigitIn(pass.digit_box, pass.value, n)) working_.Kill(n);
      if (pass.message_points) MessagePoint();
    }
  }

  void Do(const TextKillPass& pass) {
    if (port_.Text(pass.box).empty()) return;
    for (std::uint16_t n : working_.Numbers()) {
      if (DigitIn(pass.box, pass.value, n)) working_.Kill(n);
      MessagePoint();
    }
  }

  void Do(const ListKillPass& pass) {
    if (!port_.IsTicked(pass.box)) return;
    for (std::uint16_t n : ThreeStarList::Read(*pass.list).Numbers()) {
      working_.Kill(n);
      if (pass.message_points) MessagePoint();
    }
  }

  void Do(const ValueKillPass& pass) {
    std::vector<std::uint16_t> numbers;
    // With walk_once, the list is taken once before all boxes. Otherwise it is taken again for
    // each ticked box, so numbers killed by an earlier box are not walked again.
    if (pass.walk_once) numbers = working_.Numbers();
    for (const auto& [box, code] : pass.boxes) {
      if (!port_.IsTicked(box)) continue;
      if (!pass.walk_once) numbers = working_.Numbers();
      for (std::uint16_t n : numbers) {
        if (ValueOf(pass.value, n) == static_cast<std::uint64_t>(code)) working_.Kill(n);
        if (pass.message_points) MessagePoint();
      }
    }
  }

  void Do(const UnorderedPairPass& pass) {
    for (std::uint16_t n : working_.Numbers()) {
      const std::uint64_t held = ValueOf(NumberValue::UnorderedPairs, n);
      for (std::size_t i = 0; i < pass.boxes.size(); ++i) {
        // held is a bit set over the pair boxes. A set bit i with box i ticked kills n; for
        // example, held 5 (bits 0 and 2) with box 2 ticked.
        if (port_.IsTicked(pass.boxes[i]) && (held >> i & 1u)) working_.Kill(n);
      }
      MessagePoint();
    }
  }

  void Do(const JunkListPass& pass) {
    if (port_.Text(pass.box).empty()) return;
    working_.Kill(ThreeStarList::Read(port_.Text(pass.box)));
  }

  void Do(const JunkDigitsPass& pass) {
    // The pass needs all three boxes, and does nothing when any one of them is empty.
    if (port_.Text(pass.hundreds).empty() || port_.Text(pass.tens).empty() ||
        port_.Text(pass.units).empty()) {
      return;
    }
    for (std::uint16_t n : working_.Numbers()) {
      // n is killed when each position's digit is in its own box. With 12, 3 and 45, the number
      // 135 is killed and 144 stays.
      if (DigitIn(pass.hundreds, NumberValue::Hundreds, n) && DigitIn(pass.tens, NumberValue::Tens, n) &&
          DigitIn(pass.units, NumberValue::Units, n)) {
        working_.Kill(n);
      }
      MessagePoint();
    }
  }

  void Do(const PositionPairPass& pass) {
    const auto pairs = PairsOfPairBox(port_.Text(pass.box));
    for (std::uint16_t n : working_.Numbers()) {
      const auto first = static_cast<int>(ValueOf(pass.first, n));
      const auto second = static_cast<int>(ValueOf(pass.second, n));
      for (const auto& [a, b] : pairs) {
        if (a == first && b == second) working_.Kill(n);
      }
      MessagePoint();
    }
  }

  void Do(const KeepByTailsPass& pass) {
    bool tails[10] = {};
    bool any = false;
    for (int d = 0; d < 10; ++d) {
      tails[d] = port_.IsTicked(pass.tails[static_cast<std::size_t>(d)]);
      any = any || tails[d];
    }
    // When no tail is ticked, the list is left untouched instead of being emptied.
    if (!any) return;
    const std::vector<std::uint16_t> numbers = working_.Numbers();
    working_.Clear();
    for (std::uint16_t n : numbers) {
      // count runs from 0 to 2: how many of n's two tail values are ticked. n is kept only when
      // the box for that count is ticked.
      const int count =
          static_cast<int>(tails[ValueOf(pass.tail_a, n)]) + static_cast<int>(tails[ValueOf(pass.tail_b, n)]);
      for (int c = 0; c < 3; ++c) {
        if (port_.IsTicked(pass.counts[static_cast<std::size_t>(c)]) && c == count) working_.Append(n);
      }
      MessagePoint();
    }
  }

  ThreeStarRunPort& port_;
  std::stop_token stop_;
  int stage_ = 0;
  ThreeStarList stage_one_;
  ThreeStarList working_;
};

}  // namespace

std::optional<ThreeStarList> RunThreeStarStages(ThreeStarRunPort& port, std::stop_token stop) {
  try {
    // A Cancelled thrown at any depth ends the runner, and its lists go with it.
    return StageRunner(port, std::move(stop)).Run();
  } catch (const Cancelled&) {
    return std::nullopt;
  }
}

std::string ThreeStarCountText(long long count) {
  // Each number is priced at two, so a count of 5 gives 10.
  return " 共计直选：" + std::to_string(count) + "注     共需投资" + std::to_string(2 * count) + "元";
}

RunOutcome ShowThreeStarResult(ThreeStarRunPort& port, const ThreeStarList& working, std::stop_token stop,
                               std::chrono::milliseconds pause) {
  if (stop.stop_requested()) return RunOutcome::Cancelled;
  port.SetProgress(140);
  port.HideProgress();
  // The count is taken from the shown text after RemoveDuplicateItems, so the count and the result
  // agree.
  const std::string result = RemoveDuplicateItems(working.Text(), " ");
  port.ShowResult(result);
  const std::string count_text = ThreeStarCountText(ThreeStarList::Read(result).Count());
  if (pause.count() > 0) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate is never true and nothing notifies, so this returns only when the pause runs
    // out or the stop token is set.
    wake.wait_for(lock, stop, pause, [] { return false; });
  }
  // The stop is checked again, so a run stopped during the pause posts no count and no end.
  if (stop.stop_requested()) return RunOutcome::Cancelled;
  port.ShowCount(count_text);
  port.RunEnded();
  return RunOutcome::Finished;
}

RunOutcome RunThreeStarFilter(ThreeStarRunPort& port, std::stop_token stop, std::chrono::milliseconds pause) {
  const std::optional<ThreeStarList> working = RunThreeStarStages(port, stop);
  if (!working) return RunOutcome::Cancelled;
  return ShowThreeStarResult(port, *working, stop, pause);
}

}  // namespace lq::threestar
