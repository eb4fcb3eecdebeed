#pragma once
// The three-star filtering tool: options, base list, the filter run on a worker thread, the list
// operations of A and B, the prize check and copying the result.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <stop_token>

#include "core/jobs/task_runner.h"
#include "tools/threestar/controls.h"
#include "tools/threestar/normalisers.h"
#include "ui/common/control_map.h"
#include "ui/three_star_filter/window_port.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace lq::ui {

class DigitLabel;

class ThreeStarFilterWindow : public QWidget {
  Q_OBJECT

 public:
  // Called on the run's thread at every message point of a stage (tests change options there).
  using MessagePointHook = ThreeStarWindowPort::MessagePointHook;

  explicit ThreeStarFilterWindow(QWidget* owner = nullptr);
  ~ThreeStarFilterWindow() override;

  static void SetMessagePointHook(MessagePointHook hook);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A control of the window's table, by name (it must exist).
  template <typename T>
  T* Find(const QString& name) const;
  template <typename T>
  T* Find(const char* name) const;
  void ConnectMirror();
  void ConnectHandlers();

  void StartThreeStarFilter();
  void StopRun();
  void LoadThreeStarBaseFile();
  // The tidy form of `text` (the text of a list box) into that box, its count into its label.
  void NormaliseBox(QPlainTextEdit* box, const std::string& text);
  void ShowNormalised(QPlainTextEdit* box, const threestar::NormalisedInput& out);
  void ShowSetResult(const std::string& list, const std::string& count_text);
  void CheckPrizeNumber();
  void CopyResultToClipboard();
  void AppendPairChoice(QComboBox* combo, QLineEdit* pair_box);
  void SetDigitRow(const char* prefix, int first, const QColor& colour);
  void Message(const char* text, bool error);

  ControlMap controls_;
  ThreeStarControlMirror mirror_;
  std::stop_source stop_;
  TaskHandle run_;

  QPlainTextEdit* base_box_ = nullptr;
  QPlainTextEdit* result_box_ = nullptr;
  QPlainTextEdit* junk_box_ = nullptr;
  QPlainTextEdit* a_box_ = nullptr;
  QPlainTextEdit* b_box_ = nullptr;
  QLabel* count_label_ = nullptr;
  QLabel* base_count_ = nullptr;
  QPushButton* run_button_ = nullptr;
  QPushButton* browse_button_ = nullptr;
  QProgressBar* progress_ = nullptr;
};

}  // namespace lq::ui
