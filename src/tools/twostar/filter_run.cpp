#include "tools/twostar/filter_run.h"

#include "core/text/number_text.h"
#include "tools/twostar/filter_stages.h"
#include "tools/twostar/number_list.h"
#include "tools/twostar/tables.h"

namespace lq::twostar {

const DigitCountControls kKillFilterControls{
    "编辑框过滤1", {"选择框_出0个1", "选择框_出1个1", "选择框_出2个1"}, "编辑框过程"};
const DigitCountControls kBankerFilterControls{
    "编辑框过滤2", {"选择框_出0个2", "选择框_出1个2", "选择框_出2个2"}, "编辑框过程2"};

namespace {

constexpr const char* kBaseSwitch = "选择框_大底";
constexpr const char* kBaseBox = "编辑框2";
constexpr const char* kUniverseBox = "编辑框_号码";
constexpr const char* kWorkBox = "编辑框过程";
constexpr const char* kAfterKillsBox = "编辑框过程1";
constexpr const char* kResultBox = "编辑框过程2";
constexpr const char* kCountLabel = "标签_显示组数";
constexpr const char* kJunkSinglesBox = "编辑框_垃圾单式";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Lets window messages run; false when the run is to end there.
bool MessagePoint(TwoStarRunPort& port, const std::stop_token& stop) {
  port.MessagePoint();
  return !stop.stop_requested();
}

// Whether character `i` of the item is a digit that occurs in `text`.
bool DigitAtIn(std::string_view item, std::size_t i, std::string_view text) {
  return i < item.size() && IsDigit(item[i]) && text.find(item[i]) != std::string_view::npos;
}

// Whether character `i` of the item occurs in `set`; an empty set asks nothing.
bool CharAtIn(std::string_view item, std::size_t i, std::string_view set) {
  if (set.empty()) return true;
  return i < item.size() && set.find(item[i]) != std::string_view::npos;
}

bool RuleKills(const KillControl& c, std::string_view item) {
  switch (c.rule) {
    case KillRule::DigitSets:
      return CharAtIn(item, 0, c.tens) && CharAtIn(item, 1, c.units);
    case KillRule::SumTail: {
      const int sum =
          DigitValue(item.size() > 0 ? item[0] : '0') + DigitValue(item.size() > 1 ? item[1] : '0');
      return sum % 10 == c.tail;
    }
  }
  return false;
}

bool Chosen(const KillControl& c, TwoStarRunPort& port) {
  return c.source == ChoiceSource::CheckBox ? port.IsTicked(c.control) : port.IsChosen(c.control);
}

// One kill stage on the working list; false when the port ended the run.
bool RunKillStage(const FilterStage& stage, TwoStarList& work, TwoStarRunPort& port,
                  const std::stop_token& stop) {
  switch (stage.walk) {
    case StageWalk::ItemsByRule: {
      const std::vector<std::string> items = work.Items();  // taken once, walked for every control
      for (const auto& c : stage.controls) {
        if (!Chosen(c, port)) continue;
        for (const auto& item : items) {
          if (stop.stop_requested()) return false;
          if (RuleKills(c, item)) work.Kill(item);
        }
      }
      return true;
    }
    case StageWalk::TableNumbers:
      for (const auto& c : stage.controls) {
        if (!Chosen(c, port)) continue;
        for (const auto& n : c.numbers) {
          if (stop.stop_requested()) return false;
          work.Kill(n);
        }
      }
      return true;
    case StageWalk::JunkSingles:
      for (const auto& item : SplitItems(port.Text(kJunkSinglesBox))) {
        if (stop.stop_requested()) return false;
        if (work.Contains(item)) work.Kill(item);
      }
      return true;
    case StageWalk::JunkCompound: {
      if (port.Text(stage.tens_box).empty() || port.Text(stage.units_box).empty()) return true;
      const std::vector<std::string> items = work.Items();
      for (const auto& item : items) {
        const std::string tens = port.Text(stage.tens_box);
        const std::string units = port.Text(stage.units_box);
        if (DigitAtIn(item, 0, tens) && DigitAtIn(item, 1, units)) work.Kill(item);
        // The list so far stays in its box while the window handles messages.
        port.SetText(kWorkBox, work.Text());
        if (!MessagePoint(port, stop)) return false;
      }
      return true;
    }
  }
  return true;
}

// One digit-count filter (the 杀码 filter on the base list, the 胆码 filter after the kills):
// the kept numbers of the source box into the target box, or the source copied when the
// filter text is empty.
bool FilterByDigitCount(const char* source_box, const DigitCountControls& controls, TwoStarRunPort& port,
                        const std::stop_token& stop) {
  if (!port.Text(controls.filter_box).empty()) {
    port.SetText(controls.target, "");
    const std::vector<std::string> source = SplitItems(port.Text(source_box));
    if (!KeepTwoStarByDigitCount(source, controls, port, stop)) return false;
  }
  if (port.Text(controls.filter_box).empty()) port.SetText(controls.target, port.Text(source_box));
  return true;
}

}  // namespace

int DigitCount(std::string_view number, std::string_view filter_text) {
  return (DigitAtIn(number, 0, filter_text) ? 1 : 0) + (DigitAtIn(number, 1, filter_text) ? 1 : 0);
}

bool KeepTwoStarByDigitCount(const std::vector<std::string>& source, const DigitCountControls& controls,
                             TwoStarRunPort& port, std::stop_token stop) {
  for (const auto& number : source) {
    const int c = DigitCount(number, port.Text(controls.filter_box));
    if (port.IsTicked(controls.keep[c])) port.AppendText(controls.target, number + " ");
    if (!MessagePoint(port, stop)) return false;
  }
  return true;
}

std::string RemainingCountText(std::size_t count) {
  return "剩余" + IntToText(static_cast<std::int64_t>(count)) + "组！";
}

const std::vector<RunRead>& TwoStarRunReads() {
  static const std::vector<RunRead> reads = [] {
    std::vector<RunRead> r{{kBaseSwitch, RunReadKind::Tick}, {kBaseBox, RunReadKind::Text}};
    for (const DigitCountControls* filter : {&kKillFilterControls, &kBankerFilterControls}) {
      r.push_back({filter->filter_box, RunReadKind::Text});
      for (const char* keep : filter->keep) r.push_back({keep, RunReadKind::Tick});
    }
    r.push_back({kJunkSinglesBox, RunReadKind::Text});
    for (const auto& stage : TwoStarKillStages()) {
      for (const auto& c : stage.controls)
        r.push_back(
            {c.control, c.source == ChoiceSource::CheckBox ? RunReadKind::Tick : RunReadKind::Chosen});
      if (!stage.tens_box.empty()) r.push_back({stage.tens_box, RunReadKind::Text});
      if (!stage.units_box.empty()) r.push_back({stage.units_box, RunReadKind::Text});
    }
    return r;
  }();
  return reads;
}

RunOutcome RunTwoStarFilter(TwoStarRunPort& port, std::stop_token stop) {
  // The base list and the 杀码 filter.
  port.SetText(kUniverseBox, port.IsTicked(kBaseSwitch) ? port.Text(kBaseBox) : TwoStarUniverse());
  if (!FilterByDigitCount(kUniverseBox, kKillFilterControls, port, stop)) return RunOutcome::Cancelled;

  // The kill stages, in run order, on the working list.
  for (const auto& stage : TwoStarKillStages()) {
    if (stop.stop_requested()) return RunOutcome::Cancelled;
    TwoStarList work = TwoStarList::Parse(port.Text(kWorkBox));
    if (!RunKillStage(stage, work, port, stop)) return RunOutcome::Cancelled;
    port.SetText(kWorkBox, work.Text());
  }
  port.SetText(kAfterKillsBox, port.Text(kWorkBox));

  // The 胆码 filter into the result box, then the count.
  if (!FilterByDigitCount(kAfterKillsBox, kBankerFilterControls, port, stop)) return RunOutcome::Cancelled;
  port.SetCaption(kCountLabel, RemainingCountText(CountItems(port.Text(kResultBox))));
  return RunOutcome::Finished;
}

}  // namespace lq::twostar
