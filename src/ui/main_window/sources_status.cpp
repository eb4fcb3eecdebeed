/*
 * Relays what the fetch thread learns about the chart sites to MainWindow::ShowSourcesState
 * through a HandBack, one mutex guarding the window pointer, the hand-back and the last asked
 * generation.
 */
#include "ui/main_window/sources_status.h"

#include <QPointer>
#include <QTime>

#include "ui/main_window/main_window.h"

namespace lq::ui {

void SourcesStatus::Attach(MainWindow& window) {
  std::lock_guard lock(mutex_);
  to_window_ = HandBack(&window);
  window_ = &window;
}

void SourcesStatus::Asking(int generation) {
  std::lock_guard lock(mutex_);
  // A repeated Asking for the same generation posts nothing.
  if (generation == asked_generation_) return;  // the last answer stays until the next one
  asked_generation_ = generation;
  MainWindow* window = window_;
  to_window_([window] { window->ShowSourcesState(QString::fromStdString(AskingSourcesText()), false); });
}

void SourcesStatus::Reported(int generation, const SourceReport& chart_page, const SourceReport& chart_data) {
  // A Stopped report from either site is dropped and the status line keeps its text.
  if (chart_page.state == SourceState::Stopped || chart_data.state == SourceState::Stopped) return;
  // The text is built before locking, keeping the lock short.
  const std::string time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
  const QString text = QString::fromStdString(DescribeSources(chart_page, chart_data, time));
  const bool attention = SourcesNeedAttention(chart_page, chart_data);
  std::lock_guard lock(mutex_);
  // Reports of the asked generation or newer are shown; older ones are dropped.
  if (generation < asked_generation_) return;
  MainWindow* window = window_;
  to_window_([window, text, attention] { window->ShowSourcesState(text, attention); });
}

}  // namespace lq::ui
