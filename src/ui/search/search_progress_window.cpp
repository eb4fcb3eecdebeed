/*
 * Runs the single search progress window, held through a QPointer that becomes null once the
 * window deletes itself on close. OpenSearchProgressWindow creates or raises it, sets the bar's
 * maximum and installs the stop callback. The search then calls ShowFormula for each formula. A
 * half-second timer closes the window on its own when the counter text qualifies. A close made by
 * the program passes closeEvent at once; a user's close must be confirmed, and confirming runs the
 * stop callback.
 */
#include "ui/search/search_progress_window.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QPointer>
#include <algorithm>
#include <limits>

#include "core/search/search_texts.h"
#include "core/text/number_text.h"
#include "ui/common/message_box.h"
#include "ui/common/window_slot.h"

namespace lq::ui {

namespace {
QPointer<SearchProgressWindow> g_window;
}

// A tool window: owned by the main window, it stays above it and comes to the front with it.
SearchProgressWindow::SearchProgressWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName(QStringLiteral("SearchProgressWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("公式搜索"));
  resize(386, 136);
  // The frame holds the formula line and the bar.
  auto* frame = new QGroupBox(this);
  frame->setObjectName(QStringLiteral("分组框1"));
  frame->setGeometry(3, 0, 373, 65);
  auto* caption = new QLabel(QStringLiteral("当前公式："), frame);
  caption->setObjectName(QStringLiteral("透明标签1"));
  caption->setGeometry(5, 8, 68, 24);
  formula_label_ = new QLabel(frame);
  formula_label_->setObjectName(QStringLiteral("透明标签2"));
  formula_label_->setGeometry(75, 8, 294, 24);
  bar_ = new QProgressBar(frame);
  bar_->setObjectName(QStringLiteral("进度条1"));
  bar_->setGeometry(2, 35, 367, 24);
  // A 0..0 range shows a busy bar until SetMaximum sets a real range.
  bar_->setRange(0, 0);
  bar_->setValue(0);
  counter_label_ = new QLabel(this);
  counter_label_->setObjectName(QStringLiteral("透明标签3"));
  counter_label_->setGeometry(24, 72, 176, 24);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("按钮1"));
  cancel->setGeometry(296, 67, 80, 32);
  // The close is queued, so this handler returns before the window deletes itself; the flag stops
  // closeEvent from asking a second time.
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (ConfirmStopSearch()) {
      closing_by_program_ = true;
      QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
  });
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("时钟1"));
  timer_->setInterval(500);
  connect(timer_, &QTimer::timeout, this, &SearchProgressWindow::OnSearchProgressTimer);
  timer_->start();
}

void SearchProgressWindow::SetMaximum(int maximum) {
  // A range of 0..0 would show a busy bar; the bar keeps its maximum as a number.
  bar_->setRange(0, std::max(maximum, 1));
  // Stored as a property because the bar's own maximum is at least 1; for example, a count of 0
  // gives a range of 0..1 but records 0.
  bar_->setProperty("maximum_count", maximum);
}

void SearchProgressWindow::ShowFormula(long long f, const std::string& count_text,
                                       const std::string& formula) {
  // Clamped so that an index beyond the int range holds the bar at its end and does not wrap.
  bar_->setValue(static_cast<int>(std::clamp<long long>(f, 0, std::numeric_limits<int>::max())));
  counter_label_->setText(QString::fromStdString(SearchCounterText(f, count_text)));
  formula_label_->setText(QString::fromStdString(formula));
}

void SearchProgressWindow::OnSearchProgressTimer() {
  // Checked on each 500 ms tick from the label text alone; when it holds, the window closes
  // without a question.
  if (CounterHalvesEqual(counter_label_->text().toStdString())) {
    closing_by_program_ = true;
    close();
  }
}

void SearchProgressWindow::CloseWithoutQuestion() {
  closing_by_program_ = true;
  close();
}

bool SearchProgressWindow::ConfirmStopSearch() {
  const auto answer = ShowMessageBox(this, QStringLiteral("您确定停止搜索吗！"), QStringLiteral("计划搜索"),
                                     MessageIcon::Question, QMessageBox::Yes | QMessageBox::No);
  if (answer != QMessageBox::Yes) return false;
  confirmed_ = true;
  if (on_stop_) on_stop_();
  return true;
}

void SearchProgressWindow::closeEvent(QCloseEvent* event) {
  // A program close or an already confirmed stop needs no second question; the timer stops so it
  // cannot fire on a closing window.
  if (closing_by_program_ || confirmed_) {
    timer_->stop();
    event->accept();
    return;
  }
  if (ConfirmStopSearch()) {
    timer_->stop();
    event->accept();
  } else {
    event->ignore();
  }
}

SearchProgressWindow* OpenSearchProgressWindow(const std::string& formula_count_text,
                                               std::function<void()> on_stop, QWidget* owner) {
  if (!g_window) {
    // Owned by the main window, so it stays above it (the window manager keeps a tool window
    // over its owner); opened centred over it.
    g_window = new SearchProgressWindow(owner);
    if (owner != nullptr) {
      const QWidget* top = owner->window();
      // Moves the window so that its centre lies on the owner's top-level centre.
      g_window->move(top->geometry().center() - g_window->rect().center());
    }
    FitOnScreen(g_window);
    g_window->show();
  } else {
    RaiseSearchProgressWindow();
  }
  // Negative counts clamp to 0, and counts past the int range clamp to its maximum.
  const long long count = ParseLeadingInt(formula_count_text);
  g_window->SetMaximum(static_cast<int>(std::clamp<long long>(count, 0, std::numeric_limits<int>::max())));
  // Replaced on every call, so a reused window stops the current search and not an earlier one.
  g_window->SetOnStop(std::move(on_stop));
  return g_window;
}

SearchProgressWindow* CurrentSearchProgressWindow() { return g_window; }

void RaiseSearchProgressWindow() {
  if (!g_window) return;
  if (g_window->isMinimized()) g_window->showNormal();
  g_window->raise();
  g_window->activateWindow();
}

}  // namespace lq::ui
