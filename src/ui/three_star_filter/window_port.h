#pragma once
// The run's view of the window: a locked copy of the controls it reads, which every handler of
// the window keeps up to date, and the port through which a run on the worker thread reads that
// copy and sends its writes to the window's thread.
#include <QString>
#include <functional>
#include <mutex>
#include <stop_token>

#include "tools/threestar/control_state.h"
#include "tools/threestar/run_port.h"
#include "ui/common/hand_back.h"

namespace lq::ui {

class ThreeStarControlMirror {
 public:
  bool Flag(threestar::ControlKey key) const;
  std::string Text(threestar::ControlKey key) const;
  bool TextHasChar(threestar::ControlKey key, char c) const;
  void SetFlag(threestar::ControlKey key, bool on);
  void SetText(threestar::ControlKey key, std::string text);

 private:
  mutable std::mutex mutex_;
  threestar::ThreeStarControlState state_;
};

// What the run shows, carried out on the window's thread.
struct ThreeStarRunView {
  std::function<void(threestar::ControlKey)> working_box_changed;
  std::function<void(int)> set_progress;
  std::function<void()> hide_progress;
  std::function<void(const QString&)> show_result;
  std::function<void(const QString&)> show_count;
  std::function<void()> run_ended;
};

class ThreeStarWindowPort : public threestar::ThreeStarRunPort {
 public:
  using MessagePointHook = std::function<void(int stage, std::stop_token stop)>;

  ThreeStarWindowPort(ThreeStarControlMirror& mirror, HandBack to_window, ThreeStarRunView view,
                      std::stop_token stop, MessagePointHook hook);

  bool IsChosen(threestar::ControlKey label) override { return mirror_.Flag(label); }
  bool IsTicked(threestar::ControlKey box) override { return mirror_.Flag(box); }
  std::string Text(threestar::ControlKey box) override { return mirror_.Text(box); }
  bool TextHasChar(threestar::ControlKey box, char c) override { return mirror_.TextHasChar(box, c); }
  void SetWorkingText(threestar::ControlKey box, const std::string& text) override;
  void SetProgress(int position) override;
  void HideProgress() override;
  void ShowResult(const std::string& text) override;
  void ShowCount(const std::string& text) override;
  void RunEnded() override;
  void MessagePoint(int stage) override;

 private:
  void Post(std::function<void()> call);

  ThreeStarControlMirror& mirror_;
  HandBack to_window_;
  ThreeStarRunView view_;
  std::stop_token stop_;
  MessagePointHook hook_;
};

}  // namespace lq::ui
