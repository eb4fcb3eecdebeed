#pragma once
// TrendChartWindow ("号码走势图"): the draw list drawn as the chart sites draw it, newest at the
// bottom, with the omissions, the lines through the balls, the statistics of the rows shown and,
// below the newest draw, what the plan chosen in the main window predicts for the next period.
// It follows the shared state: a new draw shows at once (only its row is computed), and a change
// of the plan's formula or counts moves the 预测 row. What it shows is kept in lqycq.ini
// ([trend_chart]). 保存为图片 writes a PNG of the chart as shown; 复制图片 puts it on the
// clipboard as image/png.
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <utility>

#include "core/state/app_state.h"
#include "ui/common/hand_back.h"
#include "ui/trend_chart/trend_chart_painter.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace lq::ui {

class TrendChartView;

class TrendChartWindow : public QWidget {
  Q_OBJECT
 public:
  // `state` outlives the window; `settings_file` is lqycq.ini ("" keeps nothing).
  TrendChartWindow(AppState& state, QString settings_file, QWidget* parent = nullptr);
  ~TrendChartWindow() override;

  // The plan kind whose prediction the 预测 row shows (settings record 1..45; 0 = none).
  void SetPlanRecord(int record);
  int PlanRecord() const { return record_; }

  const TrendChartData& Data() const { return data_; }
  TrendChartView* View() const { return view_; }
  // The chart as shown, at the screen's scale.
  QImage Picture() const;
  // Writes the picture as a PNG to `path`; "" when it worked, otherwise why not.
  QString SavePicture(const QString& path) const;
  // Puts the picture on the clipboard (image/png, and as an image for programs that ask so).
  void CopyPicture() const;

  // Test seam: replaces the save dialog (returns the chosen path, "" = cancelled).
  static void SetSaveFileChooser(std::function<QString(QWidget* parent)> chooser);

 private:
  void BuildControls();
  // The switches' check boxes, each with the setting it shows.
  std::array<std::pair<QCheckBox*, bool TrendChartSettings::*>, 6> Switches() const;
  void ApplySettings();
  void SaveSettings() const;
  void OnSaveClicked();
  // Re-reads the state: the draws, and the plan's settings when `changes` touch them.
  void Refresh(std::uint32_t changes);
  void UpdateRange(bool to_end);
  void UpdatePrediction();

  AppState& state_;
  QString settings_file_;
  int record_ = 0;
  TrendChartData data_;
  TrendChartView* view_ = nullptr;
  QComboBox* rows_combo_ = nullptr;
  QCheckBox* omissions_check_ = nullptr;
  QCheckBox* lines_check_ = nullptr;
  QCheckBox* sum_check_ = nullptr;
  QCheckBox* span_check_ = nullptr;
  QCheckBox* big_small_check_ = nullptr;
  QCheckBox* odd_even_check_ = nullptr;
  QLabel* plan_label_ = nullptr;
  QPushButton* save_button_ = nullptr;
  QPushButton* copy_button_ = nullptr;
  int listener_id_ = 0;
  std::atomic<std::uint32_t> pending_{0};
  std::atomic<bool> scheduled_{false};
  HandBack back_{this};
};

}  // namespace lq::ui
