#pragma once
// Runs the seventeen stages of a three-star filter and its end step over a run port.
#include <chrono>
#include <optional>
#include <stop_token>
#include <string>

#include "tools/run_outcome.h"
#include "tools/threestar/number_list.h"
#include "tools/threestar/run_port.h"

namespace lq::threestar {

using tools::RunOutcome;

// Stages 1 to 17: the working list they leave, or nothing when the run was cancelled (the stop
// token is looked at when a stage starts and at every message point).
std::optional<ThreeStarList> RunThreeStarStages(ThreeStarRunPort& port, std::stop_token stop);

// The end step: bar to 140 and hidden, the result without repeats in the result box, a pause,
// the count text, the run button usable again. The pause ends early when the run is cancelled.
RunOutcome ShowThreeStarResult(ThreeStarRunPort& port, const ThreeStarList& working, std::stop_token stop,
                               std::chrono::milliseconds pause = std::chrono::milliseconds(500));

// A whole run: the stages, then the end step.
RunOutcome RunThreeStarFilter(ThreeStarRunPort& port, std::stop_token stop,
                              std::chrono::milliseconds pause = std::chrono::milliseconds(500));

// " 共计直选：" N "注     共需投资" 2N "元".
std::string ThreeStarCountText(long long count);

}  // namespace lq::threestar
