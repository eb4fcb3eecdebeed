#pragma once
// The two-star run ("缩水"): the base list through the 杀码 filter, the kill stages, then the
// 胆码 filter and the count, reading the window's controls through a port as it goes.
#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "tools/run_outcome.h"
#include "tools/twostar/run_port.h"

namespace lq::twostar {

using tools::RunOutcome;

// The controls of one kill-count filter: its text box, its three 必出 boxes and its target.
struct DigitCountControls {
  const char* filter_box;
  const char* keep[3];  // 必出0个, 必出1个, 必出2个
  const char* target;
};

extern const DigitCountControls kKillFilterControls;    // 杀码, on the base list
extern const DigitCountControls kBankerFilterControls;  // 胆码, after the kill stages

// How many positions (tens, units) of the number hold a digit that occurs in the text.
int DigitCount(std::string_view number, std::string_view filter_text);

// KeepTwoStarByDigitCount: appends to the target, in source order, each number whose digit
// count has its 必出 box ticked, reading the text and the boxes anew for each number and
// letting messages run after each. False when the stop token ended the run.
bool KeepTwoStarByDigitCount(const std::vector<std::string>& source, const DigitCountControls& controls,
                             TwoStarRunPort& port, std::stop_token stop = {});

// "剩余" N "组！"
std::string RemainingCountText(std::size_t count);

// StartTwoStarFilter's work: the 杀码 filter, the kill stages and the 胆码 filter in order. Cancelled when
// the stop token is set at a message point or while a stage walks the list (the port is not touched
// after that).
RunOutcome RunTwoStarFilter(TwoStarRunPort& port, std::stop_token stop = {});

// Where a control's state is read by a run.
enum class RunReadKind { Tick, Chosen, Text };
struct RunRead {
  std::string control;
  RunReadKind kind;
};

// Every control a run reads before it has written it: the options, the base list and its
// switch, the junk boxes. The boxes the run writes (the working boxes, the result and its
// count) are written before they are read.
const std::vector<RunRead>& TwoStarRunReads();

}  // namespace lq::twostar
