// The status bar 状态条1 and the countdown to the next draw.
#include <QLabel>
#include <QStatusBar>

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
  for (int part = 0; part < 9; ++part) {
    auto* label = new QLabel(QString::fromUtf8(kParts[part].text), bar);
    label->setObjectName(QStringLiteral("状态条1_") + QString::number(part));
    label->setFixedWidth(kParts[part].width);
    if (kParts[part].width == 0) label->setVisible(false);
    bar->addWidget(label);
    status_parts_[static_cast<std::size_t>(part)] = label;
  }
  setStatusBar(bar);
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
