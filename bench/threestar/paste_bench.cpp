// The three-star tool's window on the offscreen platform: a 1 MB paste into the base box (one
// long line, and one number a line) until the box is drawn again, the box's tidying when it
// loses the focus, and 缩水 over the pasted base (with the end step's fixed 500 ms pause).
// Target: the window answers within 100 ms of the paste; 缩水 grows linearly with the base.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "tools/threestar/number_list.h"
#include "ui/common/message_box.h"
#include "ui/three_star_filter/three_star_filter_window.h"

namespace {

using lq::ui::ThreeStarFilterWindow;

// About `bytes` of numbers, one long line or one number a line.
QString NumbersText(qsizetype bytes, bool one_a_line) {
  QString text;
  text.reserve(bytes + 4);
  for (int i = 0; text.size() + 4 <= bytes; ++i) {
    text += QString::fromStdString(lq::threestar::ThreeStarNumberText(i * 7 % 1000));
    text += one_a_line ? QLatin1Char('\n') : QLatin1Char(' ');
  }
  return text;
}

class Window {
 public:
  Window() {
    window_ = new ThreeStarFilterWindow(nullptr);
    window_->show();
    base_ = window_->findChild<QPlainTextEdit*>(QStringLiteral("编辑框结果1"));
    window_->findChild<QCheckBox*>(QStringLiteral("选择框_大底"))->setChecked(true);
    QApplication::processEvents();
  }
  ~Window() {
    window_->close();
    delete window_;
  }
  QPlainTextEdit* Base() const { return base_; }

  void Clear() {
    base_->clear();
    base_->setFocus();
    QApplication::processEvents();
  }
  // Ctrl+V as the X server delivers it, then the box drawn again.
  void Paste() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
    QApplication::sendEvent(base_, &press);
    Settle();
  }
  void FocusOut() {
    QFocusEvent event(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(base_, &event);
    Settle();
  }
  // 缩水, until the count of the result is shown and the button is back.
  void Run() {
    auto* count = window_->findChild<QLabel*>(QStringLiteral("标签15"));
    auto* run = window_->findChild<QPushButton*>(QStringLiteral("按钮3"));
    run->click();
    while (count->text().isEmpty() || !run->isEnabled())
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Settle();
  }
  QString CountText() const { return window_->findChild<QLabel*>(QStringLiteral("标签15"))->text(); }

 private:
  void Settle() {
    QApplication::processEvents();
    window_->repaint();
  }
  ThreeStarFilterWindow* window_ = nullptr;
  QPlainTextEdit* base_ = nullptr;
};

void BM_PasteOneMegabyte(benchmark::State& state) {
  const bool one_a_line = state.range(0) != 0;
  const QString text = NumbersText(1 << 20, one_a_line);
  Window window;
  QApplication::clipboard()->setText(text);
  for (auto _ : state) {
    state.PauseTiming();
    window.Clear();
    state.ResumeTiming();
    window.Paste();
  }
  if (window.Base()->toPlainText().isEmpty()) state.SkipWithError("the paste did not go in");
  state.SetLabel(one_a_line ? "262k lines" : "one line");
}
BENCHMARK(BM_PasteOneMegabyte)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FocusOutAfterPaste(benchmark::State& state) {
  const QString text = NumbersText(1 << 20, state.range(0) != 0);
  Window window;
  QApplication::clipboard()->setText(text);
  for (auto _ : state) {
    state.PauseTiming();
    window.Clear();
    window.Paste();
    state.ResumeTiming();
    window.FocusOut();
  }
}
BENCHMARK(BM_FocusOutAfterPaste)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 缩水 over a pasted base of 1, 4 and 16 MB, started while the box still holds the text as
// pasted (the tidying on leaving the box would leave no more than the 1000 numbers).
void BM_RunOnPastedBase(benchmark::State& state) {
  const QString text = NumbersText(state.range(0) << 20, false);
  Window window;
  QApplication::clipboard()->setText(text);
  window.Clear();
  window.Paste();
  for (auto _ : state) window.Run();
  state.SetLabel(window.CountText().toStdString());
}
BENCHMARK(BM_RunOnPastedBase)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  lq::ui::MessageBoxSeam::SetAutoAnswer(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
