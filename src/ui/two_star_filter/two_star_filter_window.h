#pragma once
// TwoStarFilterWindow: the two-star filtering tool ("二星缩水").
#include <QString>
#include <QWidget>
#include <stop_token>
#include <string>

#include "ui/common/control_map.h"

namespace lq::ui {

class TwoStarFilterWindow : public QWidget {
  Q_OBJECT
 public:
  // `owner` (MainWindow) owns the window: it closes with its owner.
  explicit TwoStarFilterWindow(QWidget* owner = nullptr);
  // A run still going (the window went with its owner) ends at its next message point.
  ~TwoStarFilterWindow() override;

  // A control by its name; nullptr when there is none.
  QWidget* Control(const QString& name) const { return controls_.Find(name); }
  bool IsRunning() const { return running_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ConnectHandlers();
  void StartTwoStarFilter();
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
  std::stop_source stop_;  // of the run going on
  bool running_ = false;
  bool closing_ = false;
  bool delete_after_run_ = false;
};

}  // namespace lq::ui
