/*
 * The window around the chart: it owns the TrendChartData that the view reads by reference, fills
 * it from the shared AppState, and stores the display switches in the [trend_chart] group of the
 * settings file. State changes are filtered and merged in the listener, then applied by a single
 * Refresh handed to back_. Refresh syncs the table, recomputes the shown range and statistics in
 * UpdateRange, and recomputes the prediction. Each control change writes the settings again. The
 * picture is a grab of the viewport, so it holds only what is in sight at the current scroll.
 */
#include "ui/trend_chart/trend_chart_window.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>

#include "plans/trend_prediction.h"
#include "ui/common/message_box.h"
#include "ui/common/program_settings_writer.h"
#include "ui/trend_chart/trend_chart_view.h"

namespace lq::ui {

namespace {

// A function-local static shared by every window; when it is empty, the real file dialog is used.
std::function<QString(QWidget*)>& SaveChooser() {
  static std::function<QString(QWidget*)> chooser;
  return chooser;
}

const char* const kRowCaptions[] = {"最近30期", "最近50期", "最近100期", "最近200期", "全部"};
// The combo's item index is used directly as an index into kTrendRowChoices, both when a choice is
// made and in ApplySettings, so the two lists must stay the same length and order.
static_assert(std::size(kRowCaptions) == kTrendRowChoices.size());

QCheckBox* Switch(const char* name, const char* caption, const char* tip, QWidget* parent) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setToolTip(QString::fromUtf8(tip));
  return box;
}

QPushButton* Button(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromUtf8(name));
  return button;
}

}  // namespace

TrendChartWindow::TrendChartWindow(AppState& state, QString settings_file, QWidget* parent)
    : QWidget(parent), state_(state), settings_file_(std::move(settings_file)) {
  setObjectName(QStringLiteral("TrendChartWindow"));
  setWindowTitle(QStringLiteral("号码走势图"));
  setAttribute(Qt::WA_DeleteOnClose);
  if (!settings_file_.isEmpty()) {
    // Every key in [trend_chart] is read as a string pair; TrendChartSettingsFrom turns them into
    // settings. With no file, the defaults stay.
    QSettings file(settings_file_, QSettings::IniFormat);
    std::vector<std::pair<std::string, std::string>> values;
    file.beginGroup(QStringLiteral("trend_chart"));
    for (const QString& key : file.childKeys())
      values.emplace_back(key.toStdString(), file.value(key).toString().toStdString());
    data_.settings = TrendChartSettingsFrom(values);
  }
  // Created before BuildControls, which puts view_ into the layout. It holds a reference to data_,
  // which lives as long as this window.
  view_ = new TrendChartView(data_, this);
  BuildControls();
  // Fits the screen it opens on (its work area), at whatever scale.
  const QRect area =
      (parent != nullptr ? parent->screen() : QApplication::primaryScreen())->availableGeometry();
  // Example: a 1200-wide size hint on a 1366-wide work area gives min(1224, 1350) = 1224. The
  // height is 720 unless the work area is shorter.
  resize(std::min(view_->sizeHint().width() + 24, area.width() - 16), std::min(720, area.height() - 40));
  // Change bits are ORed into pending_, and only the first call since the last run schedules work.
  // The scheduled callback clears scheduled_ before it takes pending_, so a change that arrives
  // meanwhile schedules another run. Example: two draw changes before the callback runs lead to
  // one Refresh with both bits.
  listener_id_ = state_.AddListener([this](std::uint32_t changes) {
    if ((changes & (kChangeDraws | kChangePlanSettings | kChangePeriods)) == 0) return;
    pending_.fetch_or(changes);
    if (scheduled_.exchange(true)) return;
    back_([this] {
      scheduled_ = false;
      Refresh(pending_.exchange(0));
    });
  });
  // The first fill syncs every draw, then the view jumps to the newest row.
  Refresh(kChangeAll);
  view_->DataChanged(true);
}

// Removing the listener stops later state changes from running a callback that uses this window.
TrendChartWindow::~TrendChartWindow() { state_.RemoveListener(listener_id_); }

void TrendChartWindow::BuildControls() {
  auto* bar = new QHBoxLayout;
  bar->setSpacing(6);
  auto* rows_label = new QLabel(QStringLiteral("显示期数"), this);
  rows_combo_ = new QComboBox(this);
  rows_combo_->setObjectName(QStringLiteral("组合框_显示期数"));
  for (const char* caption : kRowCaptions) rows_combo_->addItem(QString::fromUtf8(caption));
  rows_label->setBuddy(rows_combo_);
  omissions_check_ = Switch("选择框_遗漏", "遗漏", "没有开出的格子显示遗漏期数", this);
  lines_check_ = Switch("选择框_连线", "连线", "每个位置的开奖号码逐期连线", this);
  sum_check_ = Switch("选择框_和值", "和值", "显示和值列：五个号码之和", this);
  span_check_ = Switch("选择框_跨度", "跨度", "显示跨度列：最大号码减最小号码", this);
  big_small_check_ = Switch("选择框_大小", "大小", "显示大小列：5～9为大，0～4为小（万千百十个）", this);
  odd_even_check_ = Switch("选择框_单双", "单双", "显示单双列：奇数为单，偶数为双（万千百十个）", this);
  save_button_ = Button("按钮_保存为图片", "保存为图片", this);
  copy_button_ = Button("按钮_复制图片", "复制图片", this);
  save_button_->setToolTip(QStringLiteral("把当前显示的走势图保存为 PNG 图片"));
  copy_button_->setToolTip(QStringLiteral("把当前显示的走势图复制到剪贴板，可粘贴到聊天窗口"));
  bar->addWidget(rows_label);
  bar->addWidget(rows_combo_);
  // The order of Switches() sets the order of the check boxes on the bar.
  for (const auto& [box, setting] : Switches()) bar->addWidget(box);
  bar->addStretch(1);
  bar->addWidget(save_button_);
  bar->addWidget(copy_button_);

  plan_label_ = new QLabel(this);
  plan_label_->setObjectName(QStringLiteral("标签_预测计划"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);
  layout->addLayout(bar);
  layout->addWidget(plan_label_);
  layout->addWidget(view_, 1);

  // Called before the connections are made, so setting the initial values neither recomputes nor
  // writes the settings file.
  ApplySettings();
  connect(rows_combo_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // The combo reports −1 when it has no current item.
    if (index < 0) return;
    data_.settings.rows = kTrendRowChoices[static_cast<std::size_t>(index)];
    UpdateRange(true);
    SaveSettings();
  });
  for (const auto& [box, member] : Switches()) {
    // The captured member pointer lets one lambda serve all six switches.
    connect(box, &QCheckBox::toggled, this, [this, member](bool on) {
      data_.settings.*member = on;
      // The rows stay the same; only the extra columns' widths change, so the horizontal range is
      // recomputed without a jump to the end.
      view_->DataChanged(false);
      SaveSettings();
    });
  }
  connect(save_button_, &QPushButton::clicked, this, &TrendChartWindow::OnSaveClicked);
  connect(copy_button_, &QPushButton::clicked, this, &TrendChartWindow::CopyPicture);
}

std::array<std::pair<QCheckBox*, bool TrendChartSettings::*>, 6> TrendChartWindow::Switches() const {
  return {{{omissions_check_, &TrendChartSettings::omissions},
           {lines_check_, &TrendChartSettings::lines},
           {sum_check_, &TrendChartSettings::sum},
           {span_check_, &TrendChartSettings::span},
           {big_small_check_, &TrendChartSettings::big_small},
           {odd_even_check_, &TrendChartSettings::odd_even}}};
}

void TrendChartWindow::ApplySettings() {
  const TrendChartSettings& s = data_.settings;
  const auto* at = std::find(kTrendRowChoices.begin(), kTrendRowChoices.end(), s.rows);
  rows_combo_->setCurrentIndex(static_cast<int>(at - kTrendRowChoices.begin()));
  for (const auto& [box, member] : Switches()) box->setChecked(s.*member);
}

void TrendChartWindow::SaveSettings() const {
  if (settings_file_.isEmpty()) return;
  std::vector<IniKeyValue> keys;
  // Each value is written under the trend_chart group.
  for (auto& [key, value] : TrendChartIniValues(data_.settings)) keys.push_back({"trend_chart", key, value});
  SaveIniKeys(settings_file_, keys);  // a file that cannot be written keeps the choice for this run
}

void TrendChartWindow::SetPlanRecord(int record) {
  // Any record outside 1..kPlanKindCount becomes 0, meaning no plan.
  record_ = record >= 1 && record <= kPlanKindCount ? record : 0;
  UpdatePrediction();
  view_->viewport()->update();
}

void TrendChartWindow::Refresh(std::uint32_t changes) {
  if ((changes & kChangeDraws) != 0) {
    QScrollBar* bar = view_->verticalScrollBar();
    // Checked before Sync, so a user already at the newest row follows new draws while one
    // scrolled back stays put.
    const bool at_end = bar->value() == bar->maximum();
    const int added = data_.table.Sync(state_.Draws());
    UpdateRange(at_end || added < 0);
  }
  UpdatePrediction();
  view_->viewport()->update();
}

void TrendChartWindow::UpdateRange(bool to_end) {
  const int count = data_.table.RowCount();
  data_.last = count - 1;
  // Example: 150 rows and a choice of 30 gives first 120, last 149. A choice of 0 (全部) shows from
  // row 0, and 20 rows with a choice of 30 shows from 0. An empty table gives last −1, so
  // ShownCount is 0.
  data_.first = data_.settings.rows == 0 ? 0 : std::max(0, count - data_.settings.rows);
  data_.stats = ComputeTrendStats(data_.table, data_.first, data_.last);
  view_->DataChanged(to_end);
}

void TrendChartWindow::UpdatePrediction() {
  // Cleared first, so no plan, or a plan with no prediction, leaves nothing from the previous
  // plan.
  data_.prediction = {};
  data_.plan_name.clear();
  if (record_ == 0) {
    plan_label_->setText(QStringLiteral("预测计划：未选择（在主窗口中打开一个计划的页面）"));
    return;
  }
  const PlanKindInfo& kind = PlanKindByRecord(record_);
  data_.plan_name = std::string(kind.name);
  // The start period and the plan at record_ − 1 are copied out inside Read, and the prediction is
  // then computed from the copies. at() checks the index.
  const auto [start_period, plan] = state_.Read([&](const StateData& d) {
    return std::pair{d.start_period, d.plans.at(static_cast<std::size_t>(record_ - 1))};
  });
  PlanInput input;
  input.start_period = start_period;
  input.applied_formula = plan.applied_formula;
  input.period_count = plan.PeriodCount();
  input.code_count = plan.CodeCount();
  // The prediction uses the draws of the synced table, the same ones the chart shows.
  data_.prediction = PredictNextPeriod(kind, data_.table.Draws(), input);
  const QString name = QString::fromStdString(data_.plan_name);
  plan_label_->setText(
      data_.prediction.available
          ? QStringLiteral("预测计划：%1　下期预测：%2")
                .arg(name, QString::fromStdString(data_.prediction.shown))
          : QStringLiteral("预测计划：%1（没有应用公式或没有开奖号码，暂无预测）").arg(name));
}

// A grab of the viewport: the rows in sight at the current scroll, at the screen's device pixel
// ratio.
QImage TrendChartWindow::Picture() const { return view_->viewport()->grab().toImage(); }

QString TrendChartWindow::SavePicture(const QString& path) const {
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and replaces path only on commit, so a failed save leaves
  // any existing file as it was. Any of the three failures returns the file's error string.
  if (!file.open(QIODevice::WriteOnly) || !Picture().save(&file, "PNG") || !file.commit())
    return QStringLiteral("无法保存图片到 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString());
  return {};
}

void TrendChartWindow::CopyPicture() const {
  const QImage image = Picture();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // The PNG bytes go out under image/png, and the image is also attached as image data; the
  // clipboard takes ownership of mime.
  image.save(&buffer, "PNG");
  auto* mime = new QMimeData;
  mime->setData(QStringLiteral("image/png"), png);
  mime->setImageData(image);
  QApplication::clipboard()->setMimeData(mime);
}

void TrendChartWindow::SetSaveFileChooser(std::function<QString(QWidget*)> chooser) {
  SaveChooser() = std::move(chooser);
}

void TrendChartWindow::OnSaveClicked() {
  QString path;
  // A chooser set through SetSaveFileChooser replaces the dialog.
  if (SaveChooser()) {
    path = SaveChooser()(this);
  } else {
    path = QFileDialog::getSaveFileName(this, QStringLiteral("保存为图片"),
                                        QDir::home().filePath(QStringLiteral("号码走势图.png")),
                                        QStringLiteral("PNG 图片 (*.png)"));
  }
  if (path.isEmpty()) return;
  // Example: "chart" becomes "chart.png", while "x.PNG" is kept as it is.
  if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) path += QStringLiteral(".png");
  const QString problem = SavePicture(path);
  if (!problem.isEmpty()) ShowMessageBox(this, problem, QStringLiteral("保存为图片"), MessageIcon::Warning);
}

}  // namespace lq::ui
