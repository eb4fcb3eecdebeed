// The status bar 状态条1 and the countdown to the next draw. Above its nine parts a line
// says how the chart sites answer, so a user always knows why draws come or do not. The parts
// stand in one row, wrapped onto a second where the window is too narrow for it.
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/draws/draw_source_report.h"
#include "ui/common/wrap_row.h"
#include "ui/main_window/countdown.h"
#include "ui/main_window/main_window.h"

namespace lq::ui {

namespace {

struct StatusPartSpec {
  int width;
  const char* text;  // starting text
};

// Labels 2 and 4 show the newest draw, 7 and 8 the countdown; 0, 1, 3 and 5 are fixed.
constexpr StatusPartSpec kParts[9] = {
    {320, "欢迎使用重庆时时彩计划，计划仅供参考"},
    {30, "期数"},
    {70, ""},
    {30, "号码"},
    {40, ""},
    {160, "每期开奖后自动更新计划"},
    {0, ""},
    {150, ""},
    {50, ""},
};

}  // namespace

void MainWindow::BuildStatusBar() {
  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("状态条1"));
  bar->setSizeGripEnabled(false);
  auto* rows = new QWidget(bar);
  auto* rows_layout = new QVBoxLayout(rows);
  rows_layout->setContentsMargins(0, 0, 0, 0);
  rows_layout->setSpacing(1);
  sources_label_ = new QLabel(rows);
  sources_label_->setObjectName(QStringLiteral("状态条1_数据源"));
  sources_label_->setWordWrap(true);
  sources_label_->setTextFormat(Qt::PlainText);
  rows_layout->addWidget(sources_label_);
  auto* parts = new WrapRow(6);
  for (int part = 0; part < 9; ++part) {
    auto* label = new QLabel(QString::fromUtf8(kParts[part].text), rows);
    label->setObjectName(QStringLiteral("状态条1_") + QString::number(part));
    label->setFixedWidth(kParts[part].width);
    if (kParts[part].width == 0) label->setVisible(false);
    parts->addWidget(label);
    status_parts_[static_cast<std::size_t>(part)] = label;
  }
  rows_layout->addLayout(parts);
  bar->addWidget(rows, 1);
  setStatusBar(bar);
  // Before the first update: no site, or the sites about to be asked.
  const bool none = settings_.chart_page_host.empty() && settings_.chart_data_host.empty();
  ShowSourcesState(QString::fromStdString(none ? DescribeSources({}, {}, {}) : AskingSourcesText()), none);
}

void MainWindow::ShowSourcesState(const QString& text, bool attention) {
  sources_label_->setText(text);
  sources_label_->setToolTip(text);
  sources_label_->setProperty("attention", attention);
  sources_label_->setStyleSheet(attention ? QStringLiteral("color: #b00000; font-weight: bold;") : QString());
}

void MainWindow::SetChartHosts(const std::string& chart_page_host, const std::string& chart_data_host) {
  settings_.chart_page_host = chart_page_host;
  settings_.chart_data_host = chart_data_host;
}

QLabel* MainWindow::StatusPart(int part) const {
  if (part < 0 || part >= static_cast<int>(status_parts_.size())) return nullptr;
  return status_parts_[static_cast<std::size_t>(part)];
}

void MainWindow::UpdateCountdown() {
  const QTime now = clock_ ? clock_() : QTime::currentTime();
  const CountdownTexts texts =
      ComputeCountdown(state_.DrawCell(0, 0), now.hour(), now.minute(), now.second());
  status_parts_[7]->setText(QString::fromStdString(texts.label));
  status_parts_[8]->setText(QString::fromStdString(texts.time_left));
}

}  // namespace lq::ui
