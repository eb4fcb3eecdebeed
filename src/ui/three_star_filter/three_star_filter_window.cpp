/*
 * Runs the three-star filter window: its controls come from the layout and are found by object
 * name, and every control a run reads is copied into `mirror_` and kept current by signals, so a
 * run reads the mirror rather than the widgets. Buttons clear digit rows and boxes, apply set
 * operations to the A and B lists, load a base file, check a drawn number and copy results. A run
 * is a program task that reports back through the callbacks of a ThreeStarRunView. `stop_` and
 * `run_` let closing, destruction or the next run stop the current task and wait for it to return.
 * The four list boxes are tidied by a normaliser when they lose focus or take a long paste.
 */
#include "ui/three_star_filter/three_star_filter_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <mutex>

#include "core/jobs/task_runner.h"
#include "tools/threestar/filter_run.h"
#include "tools/threestar/normalisers.h"
#include "tools/threestar/set_operations.h"
#include "tools/threestar/tables.h"
#include "ui/common/control_text.h"
#include "ui/common/hand_back.h"
#include "ui/common/memo_box.h"
#include "ui/common/message_box.h"
#include "ui/common/open_file_dialog.h"
#include "ui/three_star_filter/digit_label.h"
#include "ui/three_star_filter/three_star_layout.h"

namespace lq::ui {

namespace {

// N joins a name and a number, so N("选择框", 56) gives "选择框56".
QString U(const char* text) { return QString::fromUtf8(text); }
QString N(const char* prefix, int i) { return U(prefix) + QString::number(i); }

// Guards g_message_point_hook between SetMessagePointHook and the copy that StartThreeStarFilter
// takes for each run.
std::mutex g_seam_mutex;
ThreeStarFilterWindow::MessagePointHook g_message_point_hook;

}  // namespace

// Only runs started after this take the new hook; a running task keeps the copy it was given.
void ThreeStarFilterWindow::SetMessagePointHook(MessagePointHook hook) {
  std::lock_guard lock(g_seam_mutex);
  g_message_point_hook = std::move(hook);
}

// Looks a control up by object name through As<T>; a null result stops a debug build with the
// name, while a release build returns the null.
template <typename T>
T* ThreeStarFilterWindow::Find(const QString& name) const {
  T* widget = controls_.As<T>(name);
  Q_ASSERT_X(widget, "ThreeStarFilterWindow", name.toUtf8().constData());
  return widget;
}

template <typename T>
T* ThreeStarFilterWindow::Find(const char* name) const {
  return Find<T>(U(name));
}

// The widget pointers are taken before ConnectHandlers, whose lambdas use them; the browse button
// starts disabled and is enabled only by the 选择框_大底 toggle handler.
ThreeStarFilterWindow::ThreeStarFilterWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("ThreeStarFilterWindow"));
  setWindowTitle(U("蓝晴雨-三星缩水工具  "));
  resize(810, 499);
  move(50, 50);
  threestar::BuildThreeStarNumberLists();
  controls_ = three_star_layout::BuildThreeStarLayout(this);

  base_box_ = Find<QPlainTextEdit>("编辑框结果1");
  result_box_ = Find<QPlainTextEdit>("编辑框结果");
  junk_box_ = Find<QPlainTextEdit>("编辑框_垃圾大底");
  a_box_ = Find<QPlainTextEdit>("编辑框_A");
  b_box_ = Find<QPlainTextEdit>("编辑框_B");
  count_label_ = Find<QLabel>("标签15");
  base_count_ = Find<QLabel>("标签24");
  run_button_ = Find<QPushButton>("按钮3");
  browse_button_ = Find<QPushButton>("按钮大底浏览");
  progress_ = Find<QProgressBar>("进度条1");
  browse_button_->setEnabled(false);

  ConnectMirror();
  ConnectHandlers();
}

// The running task holds a pointer to `mirror_` and callbacks that capture this window, so it must
// have returned before the members go.
ThreeStarFilterWindow::~ThreeStarFilterWindow() { StopRun(); }

// Closing also stops the run, since the window can be closed without being destroyed.
void ThreeStarFilterWindow::closeEvent(QCloseEvent* event) {
  StopRun();
  QWidget::closeEvent(event);
}

// Every control a run reads keeps its copy in the mirror up to date.
void ThreeStarFilterWindow::ConnectMirror() {
  // Each control's type decides how it is mirrored: digit labels and check boxes as flags, line
  // and plain-text edits as text; a control of any other type is not mirrored. The current value
  // is stored first, then each change keeps it up to date.
  const auto& controls = threestar::ThreeStarControls();
  for (threestar::ControlKey key = 0; key < static_cast<threestar::ControlKey>(controls.size()); ++key) {
    QWidget* widget = Find<QWidget>(QString::fromStdString(controls[static_cast<std::size_t>(key)].name));
    Q_ASSERT(widget);
    if (auto* label = qobject_cast<DigitLabel*>(widget)) {
      mirror_.SetFlag(key, label->IsChosen());
      connect(label, &DigitLabel::ChosenChanged, this, [this, key](bool on) { mirror_.SetFlag(key, on); });
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      mirror_.SetFlag(key, box->isChecked());
      connect(box, &QCheckBox::toggled, this, [this, key](bool on) { mirror_.SetFlag(key, on); });
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
      mirror_.SetText(key, line->text().toStdString());
      connect(line, &QLineEdit::textChanged, this,
              [this, key](const QString& text) { mirror_.SetText(key, text.toStdString()); });
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
      mirror_.SetText(key, ControlText(text));
      connect(text, &QPlainTextEdit::textChanged, this,
              [this, key, text] { mirror_.SetText(key, ControlText(text)); });
    }
  }
}

// Sets ten labels named prefix plus first to first+9; ("胆码", 20) covers 胆码20 to 胆码29. Each colour
// change emits ChosenChanged, so the mirror follows.
void ThreeStarFilterWindow::SetDigitRow(const char* prefix, int first, const QColor& colour) {
  for (int d = 0; d < 10; ++d) Find<DigitLabel>(N(prefix, first + d))->SetTextColour(colour);
}

void ThreeStarFilterWindow::ConnectHandlers() {
  auto on_click = [this](const char* button, auto handler) {
    connect(Find<QPushButton>(button), &QPushButton::clicked, this, handler);
  };
  auto untick = [this](std::initializer_list<int> boxes) {
    for (int box : boxes) Find<QCheckBox>(N("选择框", box))->setChecked(false);
  };
  // Both ends are included: ("选择框", 56, 59) unticks four boxes.
  auto untick_range = [this](const char* prefix, int first, int last) {
    for (int i = first; i <= last; ++i) Find<QCheckBox>(N(prefix, i))->setChecked(false);
  };
  const std::pair<const char*, const char*> rows[] = {
      {"按钮_百位清", "后三百标签"}, {"按钮_十位清", "后三十标签"}, {"按钮_个位清", "后三个标签"}};
  for (const auto& [button, prefix] : rows) {
    // The init-capture is needed because a structured binding cannot be captured by a lambda
    // before C++20.
    on_click(button, [this, prefix = prefix] { SetDigitRow(prefix, 0, DigitLabel::UnchosenColour()); });
  }
  on_click("按钮_胆码清", [this, untick_range] {
    SetDigitRow("胆码", 0, DigitLabel::UnchosenColour());
    Find<QLineEdit>("编辑框过滤1")->clear();
    untick_range("选择框", 56, 59);
  });
  on_click("按钮_胆码清1", [this, untick_range] {
    SetDigitRow("胆码", 20, DigitLabel::UnchosenColour());
    Find<QLineEdit>("编辑框过滤2")->clear();
    untick_range("选择框", 61, 64);
  });
  on_click("按钮_三星跨度清", [untick_range] { untick_range("选择框", 93, 102); });
  on_click("按钮_混合清", [untick] { untick({119, 120, 121, 122, 124, 125}); });
  on_click("按钮_三星合尾清", [this, untick_range] {
    untick_range("三星合尾", 0, 9);
    Find<QLineEdit>("三星合尾")->clear();
  });
  on_click("按钮6", [this] {
    for (const char* box : {"编辑框16", "编辑框17", "编辑框18"}) Find<QLineEdit>(box)->clear();
  });
  const char* combo_texts[] = {"百 十 位", "百 个 位", "十 个 位"};
  // The array of pointers is copied into the lambda, which clears each pair box and puts back its
  // combo's text for that row.
  on_click("按钮5", [this, combo_texts] {
    for (int r = 0; r < 3; ++r) {
      Find<QLineEdit>(N("编辑框", 21 + r))->clear();
      Find<QComboBox>(N("组合框", 1 + r))->setEditText(U(combo_texts[r]));
    }
  });
  for (int r = 0; r < 3; ++r) {
    auto* combo = Find<QComboBox>(N("组合框", 1 + r));
    auto* pair_box = Find<QLineEdit>(N("编辑框", 21 + r));
    // Choosing an item in a combo appends it to the pair box of the same row.
    connect(combo, &QComboBox::activated, this,
            [this, combo, pair_box] { AppendPairChoice(combo, pair_box); });
  }

  // Unticking the base option also clears the base list and its count.
  connect(Find<QCheckBox>("选择框_大底"), &QCheckBox::toggled, this, [this](bool on) {
    browse_button_->setEnabled(on);
    if (!on) {
      base_box_->clear();
      base_count_->clear();
    }
  });
  on_click("按钮1", [this] {
    base_box_->clear();
    base_count_->clear();
  });
  on_click("按钮_清空垃圾大底", [this] { junk_box_->clear(); });
  on_click("按钮AB全清", [this] {
    a_box_->clear();
    b_box_->clear();
  });
  on_click("按钮大底浏览", [this] { LoadThreeStarBaseFile(); });

  using Operation = threestar::SetResult (*)(std::string_view, std::string_view);
  // Each button applies one operation to the texts of A and B and shows the list and count in the
  // result box.
  const std::pair<const char*, Operation> operations[] = {{"按钮10", threestar::ThreeStarIntersectAB},
                                                          {"A排除B", threestar::ThreeStarRemoveBFromA},
                                                          {"按钮8", threestar::ThreeStarRemoveAFromB},
                                                          {"按钮9", threestar::ThreeStarMergeAB}};
  for (const auto& [button, operation] : operations) {
    on_click(button, [this, operation = operation] {
      const threestar::SetResult r = operation(ControlText(a_box_), ControlText(b_box_));
      ShowSetResult(r.list, r.count_text);
    });
  }
  on_click("按钮3", [this] { StartThreeStarFilter(); });
  on_click("按钮4", [this] { CheckPrizeNumber(); });
  on_click("按钮2", [this] { CopyResultToClipboard(); });

  for (QPlainTextEdit* box : {base_box_, junk_box_, a_box_, b_box_}) {
    box->installEventFilter(this);
    // A paste holds no more than a loaded file may; a long one is tidied at once, as on leaving
    // the box.
    SetPasteLimit(box, static_cast<qsizetype>(threestar::kMaxThreeStarFileBytes),
                  [this] { Message("粘贴的内容超过16MB，无法粘贴！", true); });
    // The tidy callback gets the pasted text and returns the work that shows the normalised list,
    // or an empty function when the normaliser gives nothing, which leaves the paste as it is.
    SetLongPasteTidy(
        box, kTidiedPasteChars,
        [this, box, anywhere = box == junk_box_](const std::string& text) -> std::function<void()> {
          auto out = anywhere ? threestar::NormaliseJunkBase(text) : threestar::NormaliseThreeStarInput(text);
          if (!out) return {};
          return [this, box, out = std::move(*out)] { ShowNormalised(box, out); };
        });
  }
}

bool ThreeStarFilterWindow::eventFilter(QObject* watched, QEvent* event) {
  // A focus loss to a popup, such as a context menu, does not count as leaving the box.
  if (event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    for (QPlainTextEdit* box : {base_box_, a_box_, b_box_, junk_box_})
      if (watched == box) NormaliseBox(box, ControlText(box));
  }
  if (watched == base_box_ && event->type() == QEvent::KeyPress) {
    // Typing into the base list admits digits and the separators of a list.
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    // Only printable text is checked, so keys such as Backspace pass; typing "a" is swallowed
    // (true is returned), while "1", a space or a comma reaches the box.
    if (!typed.isEmpty() && typed.at(0).isPrint()) {
      for (QChar c : typed) {
        if (!c.isDigit() && c != QLatin1Char(' ') && c != QLatin1Char(',')) return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ThreeStarFilterWindow::NormaliseBox(QPlainTextEdit* box, const std::string& text) {
  // The junk list takes three digits anywhere; the other lists numbers between separators.
  const bool anywhere = box == junk_box_;
  const auto out = anywhere ? threestar::NormaliseJunkBase(text) : threestar::NormaliseThreeStarInput(text);
  // With no result from the normaliser the box keeps its text.
  if (out) ShowNormalised(box, *out);
}

void ThreeStarFilterWindow::ShowNormalised(QPlainTextEdit* box, const threestar::NormalisedInput& out) {
  // The base box pairs with base_count_, A with 标签19, B with 标签23, and any other box (the junk
  // list) with 标签2.
  QLabel* label = box == base_box_ ? base_count_
                  : box == a_box_  ? Find<QLabel>("标签19")
                  : box == b_box_  ? Find<QLabel>("标签23")
                                   : Find<QLabel>("标签2");
  box->setPlainText(QString::fromStdString(out.list));
  label->setText(QString::fromStdString(out.count_text));
}

void ThreeStarFilterWindow::AppendPairChoice(QComboBox* combo, QLineEdit* pair_box) {
  // A pair box stands for its first ten pairs, so it takes no more than ten.
  if (pair_box->text().size() / 3 >= 10) return;
  pair_box->setText(pair_box->text() + combo->currentText() + QLatin1Char(','));
}

void ThreeStarFilterWindow::StartThreeStarFilter() {
  result_box_->clear();
  count_label_->clear();
  progress_->show();
  result_box_->setPlainText(U("缩水中...请稍后..."));
  run_button_->setEnabled(false);
  // Blocks the window's thread until the previous task has returned, since the button is enabled
  // from inside a run before its task ends.
  while (!run_.Wait(std::chrono::seconds(1))) {  // the last run has ended: it enabled the button
  }

  ThreeStarRunView view;
  // Puts a mirror value the run changed back into its line edit, when the control is one; that
  // edit's textChanged then stores the same text in the mirror again.
  view.working_box_changed = [this](threestar::ControlKey key) {
    const auto& name = threestar::ThreeStarControls()[static_cast<std::size_t>(key)].name;
    if (auto* box = controls_.As<QLineEdit>(QString::fromStdString(name))) {
      box->setText(QString::fromStdString(mirror_.Text(key)));
    }
  };
  view.set_progress = [this](int position) { progress_->setValue(position); };
  view.hide_progress = [this] { progress_->hide(); };
  view.show_result = [this](const QString& text) { result_box_->setPlainText(text); };
  view.show_count = [this](const QString& text) {
    count_label_->setText(text);
    count_label_->show();
  };
  view.run_ended = [this] { run_button_->setEnabled(true); };
  MessagePointHook hook;
  {
    std::lock_guard lock(g_seam_mutex);
    hook = g_message_point_hook;
  }
  // A new stop source for each run, because one on which a stop was requested stays stopped.
  stop_ = std::stop_source();
  // The run is a task: it stops when the window asks (closing, the next run) and when the
  // program ends.
  run_ = ProgramTasks().Start(
      "三星缩水", [mirror = &mirror_, to_window = HandBack(this), view = std::move(view),
                   window_stop = stop_.get_token(), hook = std::move(hook)](const CancelToken& cancel) {
        // Joins two stop sources into one token: a stop asked by the window or by the program's
        // cancel token stops the filter, and a stop asked before a callback is made runs it at
        // once.
        std::stop_source stop;
        const std::stop_callback by_window(window_stop, [&stop] { stop.request_stop(); });
        const std::stop_callback by_program(cancel.StopToken(), [&stop] { stop.request_stop(); });
        ThreeStarWindowPort port(*mirror, to_window, view, stop.get_token(), hook);
        threestar::RunThreeStarFilter(port, stop.get_token());
      });
  // Without a valid task nothing will call run_ended, so the progress bar and button are reset
  // here; the message is shown only while the program still accepts tasks, when the failure is not
  // the program ending.
  if (!run_.Valid()) {
    // The program is ending, or the system had no thread to give (told on stderr): the window
    // is ready for the next run.
    progress_->hide();
    if (ProgramTasks().Accepting())
      result_box_->setPlainText(U("缩水未能开始：系统暂时无法为它启动线程，请稍后再试。"));
    run_button_->setEnabled(true);
  }
}

// Asks the task to stop, then waits in one-second steps until it has returned.
void ThreeStarFilterWindow::StopRun() {
  stop_.request_stop();
  while (!run_.Wait(std::chrono::seconds(1))) {
  }
}

void ThreeStarFilterWindow::LoadThreeStarBaseFile() {
  const QString path = ChooseOpenFile(this);
  if (path.isEmpty()) return;
  // QFile::encodeName turns the path into the local file-system encoding before it is handed on as
  // a std::string.
  const threestar::BaseFileResult r = threestar::LoadThreeStarBaseFile(QFile::encodeName(path).toStdString());
  switch (r.status) {
    case threestar::BaseFileResult::Status::Loaded:
      base_box_->setPlainText(QString::fromStdString(r.input.list));
      base_count_->setText(QString::fromStdString(r.input.count_text));
      break;
    case threestar::BaseFileResult::Status::Unreadable:
      Message("无法读取文件！", true);
      break;
    case threestar::BaseFileResult::Status::TooLarge:
      Message("文件超过16MB，无法读取！", true);
      break;
  }
}

void ThreeStarFilterWindow::ShowSetResult(const std::string& list, const std::string& count_text) {
  result_box_->setPlainText(QString::fromStdString(list));
  count_label_->setText(QString::fromStdString(count_text));
}

void ThreeStarFilterWindow::CheckPrizeNumber() {
  const std::string drawn = Find<QLineEdit>("编辑框5")->text().toStdString();
  // The drawn number is checked against the whole text of the result box.
  switch (threestar::CheckPrizeNumber(drawn, result_box_->toPlainText().toStdString())) {
    case threestar::PrizeCheck::NeedNumber:
      Message("请先输入3位开奖号", true);
      break;
    case threestar::PrizeCheck::Hit:
      Message("恭喜你，中大奖了!", false);
      break;
    case threestar::PrizeCheck::Miss:
      Message("很遗憾，未找到开奖号码!", true);
      break;
  }
}

void ThreeStarFilterWindow::CopyResultToClipboard() {
  const QString text = result_box_->toPlainText();
  // With nothing in the result box the clipboard is left unchanged.
  if (text.isEmpty()) {
    Message("未发现号码", false);
    return;
  }
  QApplication::clipboard()->setText(text);
  Message("复制成功", false);
}

// An error shows a critical icon, anything else an information icon, each under the title 提示.
void ThreeStarFilterWindow::Message(const char* text, bool error) {
  ShowMessageBox(this, U(text), U("提示"), error ? MessageIcon::Critical : MessageIcon::Information);
}

}  // namespace lq::ui
