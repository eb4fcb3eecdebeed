#pragma once
// The state of the run's controls held in memory, keyed like the control table, and a run port
// over it that records what the run shows (for the window's mirror and for tests).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/threestar/controls.h"
#include "tools/threestar/run_port.h"

namespace lq::threestar {

class ThreeStarControlState {
 public:
  ThreeStarControlState();

  bool Flag(ControlKey key) const { return flags_[static_cast<std::size_t>(key)] != 0; }
  void SetFlag(ControlKey key, bool on) { flags_[static_cast<std::size_t>(key)] = on ? 1 : 0; }
  const std::string& Text(ControlKey key) const { return texts_[static_cast<std::size_t>(key)]; }
  void SetText(ControlKey key, std::string text) { texts_[static_cast<std::size_t>(key)] = std::move(text); }

  // By name (a wrong name aborts).
  void SetFlag(std::string_view name, bool on) { SetFlag(ThreeStarControl(name), on); }
  void SetText(std::string_view name, std::string text) { SetText(ThreeStarControl(name), std::move(text)); }

 private:
  std::vector<char> flags_;
  std::vector<std::string> texts_;
};

// A run port over a control state in memory; it records the progress positions and the shown
// result. `on_message_point` runs at every message point (a test changes options there).
class MemoryRunPort : public ThreeStarRunPort {
 public:
  ThreeStarControlState state;
  std::vector<int> progress;
  bool progress_hidden = false;
  std::string result;
  std::string count;
  bool ended = false;
  std::function<void(int stage)> on_message_point;

  bool IsChosen(ControlKey label) override { return state.Flag(label); }
  bool IsTicked(ControlKey box) override { return state.Flag(box); }
  std::string Text(ControlKey box) override { return state.Text(box); }
  bool TextHasChar(ControlKey box, char c) override { return state.Text(box).find(c) != std::string::npos; }
  void SetWorkingText(ControlKey box, const std::string& text) override { state.SetText(box, text); }
  void SetProgress(int position) override { progress.push_back(position); }
  void HideProgress() override { progress_hidden = true; }
  void ShowResult(const std::string& text) override { result = text; }
  void ShowCount(const std::string& text) override { count = text; }
  void RunEnded() override { ended = true; }
  void MessagePoint(int stage) override {
    if (on_message_point) on_message_point(stage);
  }
};

}  // namespace lq::threestar
