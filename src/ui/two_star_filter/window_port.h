#pragma once
// The two-star run's view of TwoStarFilterWindow. The run goes on a thread of its own: it reads
// the options from a locked copy that the window's handlers keep up to date, keeps the boxes it
// writes itself, and sends those writes to the window's thread in batches.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "tools/twostar/run_port.h"
#include "ui/common/hand_back.h"

namespace lq::ui {

// The controls a run reads (twostar::TwoStarRunReads), as they stand now.
class TwoStarControlMirror {
 public:
  std::string Text(std::string_view control) const;
  bool Flag(std::string_view control) const;
  void SetText(const std::string& control, std::string text);
  void SetFlag(const std::string& control, bool on);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> texts_;
  std::map<std::string, bool, std::less<>> flags_;
};

// One write of a run to a box or label.
struct TwoStarRunWrite {
  std::string control;
  bool replace = true;  // the text replaces the control's text; otherwise it is appended
  std::string text;
};

// The writes of a run the window has not yet shown, one entry per control: a later write to
// the same control joins the waiting one, so a run that writes faster than the window shows
// costs the window one write per control. Writes to the working boxes the user does not see
// are held back until the run has ended: only their last text is shown.
class TwoStarRunWrites {
 public:
  // Adds a write to be shown now; true when none was waiting before (the window must be asked
  // to show them).
  bool Add(std::string_view control, bool replace, const std::string& text);
  // Adds a write to be shown when the run has ended.
  void Hold(std::string_view control, bool replace, const std::string& text);
  // The held writes join the waiting ones; true when none was waiting before.
  bool ReleaseHeld();
  // The first waiting write, if any.
  std::optional<TwoStarRunWrite> TakeOne();
  bool Empty();

 private:
  static void Join(std::vector<TwoStarRunWrite>& writes, std::string_view control, bool replace,
                   const std::string& text);

  std::mutex mutex_;
  std::vector<TwoStarRunWrite> waiting_;
  std::vector<TwoStarRunWrite> held_;
};

class TwoStarWindowPort : public twostar::TwoStarRunPort {
 public:
  using MessagePointHook = std::function<void(std::stop_token stop)>;
  // `show` runs on the window's thread and shows what `writes` holds by then; the writes to
  // the controls of `shown_at_once` go to it as they come, the others when the run has ended.
  TwoStarWindowPort(const TwoStarControlMirror& mirror, HandBack to_window, std::function<void()> show,
                    std::shared_ptr<TwoStarRunWrites> writes, std::vector<std::string> shown_at_once,
                    std::stop_token stop, MessagePointHook hook);

  // The run has ended: the held writes go to the window.
  void ShowHeldWrites();

  std::string Text(std::string_view control) override;
  void SetText(std::string_view control, const std::string& text) override;
  void AppendText(std::string_view control, const std::string& text) override;
  bool IsTicked(std::string_view control) override { return mirror_.Flag(control); }
  bool IsChosen(std::string_view control) override { return mirror_.Flag(control); }
  void SetCaption(std::string_view control, const std::string& text) override { SetText(control, text); }
  void MessagePoint() override;

 private:
  void Write(std::string_view control, bool replace, const std::string& text);
  void AskToShow();

  const TwoStarControlMirror& mirror_;
  HandBack to_window_;
  std::function<void()> show_;
  std::shared_ptr<TwoStarRunWrites> writes_;
  std::vector<std::string> shown_at_once_;
  std::stop_token stop_;
  MessagePointHook hook_;
  // The boxes this run has written, as it wrote them: read back from here, never from the
  // window, so a run reads its own work whatever the user does meanwhile.
  std::map<std::string, std::string, std::less<>> written_;
};

}  // namespace lq::ui
