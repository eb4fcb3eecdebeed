#pragma once
// TwoStarFilterWindow: the two-star filtering tool ("二星缩水").
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "core/jobs/task_runner.h"
#include "ui/common/control_map.h"
#include "ui/two_star_filter/window_port.h"

namespace lq::ui {

class TwoStarFilterWindow : public QWidget {
  Q_OBJECT
 public:
  // Called on the run's thread at every message point of a run (tests hold a run there).
  using MessagePointHook = TwoStarWindowPort::MessagePointHook;

  // `owner` (MainWindow) owns the window: it closes with its owner.
  explicit TwoStarFilterWindow(QWidget* owner = nullptr);
  // A run still going (the window went with its owner) is stopped and waited for.
  ~TwoStarFilterWindow() override;

  static void SetMessagePointHook(MessagePointHook hook);

  // A control by its name; nullptr when there is none.
  QWidget* Control(const QString& name) const { return controls_.Find(name); }
  // From the click on "缩水" until the window has shown the run's end.
  bool IsRunning() const { return run_.Valid(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ConnectMirror();
  void ConnectHandlers();
  void StartTwoStarFilter();
  // Shows the first write of the run still waiting, and asks again while more wait.
  void ShowRunWrites(std::uint64_t run, const std::shared_ptr<TwoStarRunWrites>& writes);
  // The run has ended: once its writes are shown, the window is free for the next.
  void RunEnded(std::uint64_t run, const std::shared_ptr<TwoStarRunWrites>& writes);
  // Stops the run going on, if any, and waits for its end.
  void StopRun();
  void ToggleTwoStarDigitButton(int label_number);
  void ClearTwoStarOptionGroup(const QString& button);
  void ClearAllTwoStarOptions();
  void OnTwoStarKillFilterChanged();
  void OnTwoStarBankerFilterChanged();
  void OnTwoStarBaseTextChanged();
  // The tidy form of `text` (the text of a list box, or of the base box) into that box.
  void NormaliseTwoStarInput(const QString& box, const QString& label, const std::string& text);
  void OnTwoStarBaseLostFocus(const std::string& text);
  void LoadTwoStarBaseFile();
  void RunSetOperation(const QString& button);
  void CopyResultToClipboard();
  void ClearAB();

  std::string Text(const QString& control) const { return controls_.Text(control); }
  void SetText(const QString& control, const std::string& text) { controls_.SetText(control, text); }

  ControlMap controls_;
  TwoStarControlMirror mirror_;
  std::stop_source stop_;         // of the run going on
  TaskHandle run_;                // the run going on (empty between runs)
  std::uint64_t run_number_ = 0;  // of the run going on; what an ended run sends back is dropped
};

}  // namespace lq::ui
