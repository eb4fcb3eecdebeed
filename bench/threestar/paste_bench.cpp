// The three-star tool's window on the offscreen platform: a paste of 1 MB and of 16 MB (just
// under the paste limit) into the base box (one long line, and one number a line) until the box
// is drawn again, the box's tidying when it loses the focus, and 缩水 (with the end step's fixed
// 500 ms pause) over a base box that holds 1, 4 and 16 MB of numbers, and after a 16 MB paste.
// Target: the window answers within 100 ms of any paste (beyond the clipboard transfer, which
// costs nothing here: the clipboard is the process's own); 缩水 grows linearly with the base.
// The X11 clipboard and the window's answer to the X server are measured by paste_answer_bench.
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

// At most `bytes` of numbers, `per_line` numbers a line (0: one long line).
QString NumbersText(qsizetype bytes, int per_line) {
  QString text;
  text.reserve(bytes + 4);
  for (int i = 0; text.size() + 4 <= bytes; ++i) {
    text += QString::fromStdString(lq::threestar::ThreeStarNumberText(i * 7 % 1000));
    text += per_line > 0 && (i + 1) % per_line == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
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

// range(0): megabytes pasted (16: the paste limit, 16 MiB); range(1): 1 for one number a line,
// 0 for one long line.
void BM_Paste(benchmark::State& state) {
  const int per_line = state.range(1) != 0 ? 1 : 0;
  const QString text = NumbersText(state.range(0) << 20, per_line);
  Window window;
  QApplication::clipboard()->setText(text);
  for (auto _ : state) {
    state.PauseTiming();
    window.Clear();
    state.ResumeTiming();
    window.Paste();
  }
  if (window.Base()->toPlainText().isEmpty()) state.SkipWithError("the paste did not go in");
  state.SetLabel(std::to_string(text.size()) + " bytes, " +
                 (per_line != 0 ? std::to_string(text.count(QLatin1Char('\n'))) + " lines" : "one line"));
}
BENCHMARK(BM_Paste)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({16, 0})
    ->Args({16, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FocusOutAfterPaste(benchmark::State& state) {
  const QString text = NumbersText(1 << 20, state.range(0) != 0 ? 1 : 0);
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

// 缩水 over a base box holding 1, 4 and 16 MB of numbers (a hundred a line), as the program
// put them there: a paste of that size goes in tidied (no more than the 1000 numbers), so only
// this way does the run read a base of that size.
void BM_RunOnBase(benchmark::State& state) {
  const QString text = NumbersText(state.range(0) << 20, 100);
  Window window;
  window.Clear();
  window.Base()->setPlainText(text);
  QApplication::processEvents();
  const qsizetype held = window.Base()->toPlainText().size();
  for (auto _ : state) window.Run();
  state.SetLabel(std::to_string(held) + " bytes in the box; " + window.CountText().toStdString());
}
BENCHMARK(BM_RunOnBase)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// 缩水 after a 16 MB paste into the base box, the user's way: the paste left the tidied list.
void BM_RunAfterPaste(benchmark::State& state) {
  const QString text = NumbersText(state.range(0) << 20, 1);
  Window window;
  QApplication::clipboard()->setText(text);
  window.Clear();
  window.Paste();
  const qsizetype held = window.Base()->toPlainText().size();
  for (auto _ : state) window.Run();
  state.SetLabel(std::to_string(held) + " bytes in the box; " + window.CountText().toStdString());
}
BENCHMARK(BM_RunAfterPaste)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
