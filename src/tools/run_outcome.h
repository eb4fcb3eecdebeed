#pragma once
// How a filter run of a tool window ended.
namespace lq::tools {

enum class RunOutcome {
  Finished,   // every stage ran and the result is shown
  Cancelled,  // the run's stop token was set (its window closed, the program ends)
};

}  // namespace lq::tools
