/*
 * Builds the two-star window from its control table and wires its controls to handlers that reset
 * option groups, tidy list text, combine lists A and B, and copy the result. A filter run goes on
 * a program task, not the window's thread. It reads options from mirror_, which ConnectMirror
 * fills and keeps current, and sends its writes back through a shared TwoStarRunWrites that the
 * window drains one write per event. run_number_ and run_ tie each queued show or end call to its
 * run, so calls from an earlier or stopped run are dropped. While run_ is set, several handlers
 * return early.
 */
#include "ui/two_star_filter/two_star_filter_window.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

#include "tools/twostar/filter_run.h"
#include "tools/twostar/normalisers.h"
#include "tools/twostar/number_list.h"
#include "tools/twostar/set_operations.h"
#include "ui/common/control_table.h"
#include "ui/common/control_text.h"
#include "ui/common/memo_box.h"
#include "ui/common/message_box.h"
#include "ui/common/open_file_dialog.h"
#include "ui/two_star_filter/two_star_filter_layout.h"
#include "ui/two_star_filter/window_port.h"

namespace lq::ui {

namespace {

// Control names and messages are written as UTF-8 literals, so each one goes through fromUtf8
// before it is compared with an object name or shown.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The visible box a run fills number by number; its other writes are shown when it has ended.
constexpr const char* kResultBox = "编辑框过程2";

// SetMessagePointHook writes g_message_point_hook and StartTwoStarFilter copies it, each under
// this lock, so a run keeps the hook it started with even if the hook is replaced meanwhile.
std::mutex g_seam_mutex;
TwoStarFilterWindow::MessagePointHook g_message_point_hook;

// The base-list dialog's filter as the window states it: name|pattern pairs.
constexpr const char* kBaseFileFilter = "(*.txt)|*.txt|(*.ini)|*.ini";

// What one "清" button resets.
struct ClearGroup {
  // The object name of the 清 button whose click applies this group; ClearTwoStarOptionGroup
  // matches on it.
  QString button;
  std::vector<QString> enable;  // digit buttons made enabled (not chosen)
  std::vector<QString> untick;  // check boxes unticked
  std::vector<QString> empty;   // edit boxes emptied
};

// Builds the prefix followed by each number from `from` to `to`, zero-padded to `width` digits.
// Family("选择框_和值", 0, 18, 2) gives 选择框_和值00 through 选择框_和值18, which is 19 names. With from > to
// the list is empty.
std::vector<QString> Family(const char* prefix, int from, int to, int width = 1) {
  std::vector<QString> names;
  for (int i = from; i <= to; ++i)
    names.push_back(S(prefix) + QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0')));
  return names;
}

std::vector<QString> Names(std::initializer_list<const char*> names) {
  std::vector<QString> out;
  for (const char* n : names) out.push_back(S(n));
  return out;
}

// Built once, on the first call, and shared by ConnectHandlers and ClearTwoStarOptionGroup.
const std::vector<ClearGroup>& ClearGroups() {
  static const std::vector<ClearGroup> groups = {
      {S("按钮_十位清"), Family("按钮_十位", 0, 9), {}, {}},
      {S("按钮_个位清"), Family("按钮_个位", 0, 9), {}, {}},
      {S("按钮_012路清"),
       {},
       Names({"选择框_路00", "选择框_路01", "选择框_路02", "选择框_路10", "选择框_路11", "选择框_路12",
              "选择框_路20", "选择框_路21", "选择框_路22"}),
       {}},
      {S("按钮_和值清"), {}, Family("选择框_和值", 0, 18, 2), {}},
      {S("按钮_合尾清"), {}, Family("选择框_杀合尾", 0, 9), {}},
      {S("按钮_单双清"), {}, Names({"选择框_单单", "选择框_单双", "选择框_双双", "选择框_双单"}), {}},
      {S("按钮_跨度清"), {}, Family("选择框_杀跨度", 0, 9), {}},
      {S("按钮_类型清"),
       {},
       Names({"选择框_对子", "选择框_连号", "选择框_杂号", "选择框_假对", "选择框_假连"}),
       {}},
      {S("按钮_质合清"), {}, Names({"选择框_质质", "选择框_质合", "选择框_合合", "选择框_合质"}), {}},
      {S("按钮_大小清"), {}, Names({"选择框_大大", "选择框_大小", "选择框_小小", "选择框_小大"}), {}},
      {S("按钮_复式清"),
       {},
       {},
       Names({"编辑框_垃圾十位1", "编辑框_垃圾个位1", "编辑框_垃圾十位2", "编辑框_垃圾个位2",
              "编辑框_垃圾十位3", "编辑框_垃圾个位3"})},
      {S("按钮_复式清1"), {}, {}, Names({"编辑框_垃圾单式"})},
      {S("超级按钮2"),
       {},
       Names({"选择框_出0个1", "选择框_出1个1", "选择框_出2个1"}),
       Names({"编辑框过滤1"})},
      {S("超级按钮1"),
       {},
       Names({"选择框_出0个2", "选择框_出1个2", "选择框_出2个2"}),
       Names({"编辑框过滤2"})},
  };
  return groups;
}

// The list boxes normalised when they lose the focus, with their count labels.
const std::vector<std::pair<QString, QString>>& ListBoxes() {
  static const std::vector<std::pair<QString, QString>> boxes = {
      {S("编辑框_A"), S("标签19")}, {S("编辑框_B"), S("标签23")}, {S("编辑框_垃圾单式"), S("透明标签25")}};
  return boxes;
}

}  // namespace

void TwoStarFilterWindow::SetMessagePointHook(MessagePointHook hook) {
  std::lock_guard lock(g_seam_mutex);
  g_message_point_hook = std::move(hook);
}

TwoStarFilterWindow::TwoStarFilterWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("TwoStarFilterWindow"));
  setWindowTitle(S("蓝晴雨-二星缩水工具"));
  setGeometry(50, 50, 621, 432);
  controls_ = BuildControls(this, TwoStarFilterLayout());
  // Raised after BuildControls, so 编辑框过程2 and the twenty 透明标签 labels lie above controls created
  // later in the table. The labels take the presses that toggle the digit buttons.
  Control(S("编辑框过程2"))->raise();
  for (int k = 1; k <= 20; ++k) Control(S("透明标签") + QString::number(k))->raise();
  // Set before ConnectMirror, so if a run reads this box, the mirror's first copy already holds
  // the universe.
  SetText(S("编辑框_号码"), twostar::TwoStarUniverse());
  ConnectMirror();
  ConnectHandlers();
}

// Every control a run reads keeps its copy in the mirror up to date; the digit buttons tell
// their changes through the event filter.
void TwoStarFilterWindow::ConnectMirror() {
  // Each read is seeded from the control's current state before its signal or filter is hooked up,
  // so the mirror is right even for a run started before any change.
  for (const auto& read : twostar::TwoStarRunReads()) {
    const std::string name = read.control;
    QWidget* control = Control(QString::fromStdString(name));
    Q_ASSERT_X(control, "TwoStarFilterWindow", name.c_str());
    switch (read.kind) {
      case twostar::RunReadKind::Tick: {
        auto* box = qobject_cast<QAbstractButton*>(control);
        mirror_.SetFlag(name, box->isChecked());
        connect(box, &QAbstractButton::toggled, this, [this, name](bool on) { mirror_.SetFlag(name, on); });
        break;
      }
      case twostar::RunReadKind::Chosen:
        // A digit button counts as chosen when it has been explicitly disabled; WA_ForceDisabled
        // tells that apart from being disabled through a disabled parent. Its later changes arrive
        // as EnabledChange events in eventFilter.
        mirror_.SetFlag(name, control->testAttribute(Qt::WA_ForceDisabled));
        control->installEventFilter(this);
        break;
      case twostar::RunReadKind::Text:
        mirror_.SetText(name, ControlText(control));
        // Only line edits and plain-text edits get live updates; a control of any other kind
        // keeps, in the mirror, the text it had here.
        if (auto* line = qobject_cast<QLineEdit*>(control)) {
          connect(line, &QLineEdit::textChanged, this,
                  [this, name](const QString& text) { mirror_.SetText(name, text.toStdString()); });
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
          connect(memo, &QPlainTextEdit::textChanged, this,
                  [this, name, memo] { mirror_.SetText(name, ControlText(memo)); });
        }
        break;
    }
  }
}

void TwoStarFilterWindow::ConnectHandlers() {
  auto on_click = [this](const QString& button, auto handler) { controls_.OnClick(button, this, handler); };
  on_click(S("按钮_缩水"), [this] { StartTwoStarFilter(); });
  // Label k, from 1 to 20, stands for one digit button; ToggleTwoStarDigitButton does the mapping.
  for (int k = 1; k <= 20; ++k)
    connect(controls_.As<ClickLabel>(S("透明标签") + QString::number(k)), &ClickLabel::pressed, this,
            [this, k] { ToggleTwoStarDigitButton(k); });
  for (const auto& group : ClearGroups()) {
    const QString button = group.button;
    on_click(button, [this, button] { ClearTwoStarOptionGroup(button); });
  }
  on_click(S("按钮_全清"), [this] { ClearAllTwoStarOptions(); });
  connect(controls_.As<QLineEdit>(S("编辑框过滤1")), &QLineEdit::textChanged, this,
          [this] { OnTwoStarKillFilterChanged(); });
  connect(controls_.As<QLineEdit>(S("编辑框过滤2")), &QLineEdit::textChanged, this,
          [this] { OnTwoStarBankerFilterChanged(); });
  connect(controls_.As<QPlainTextEdit>(S("编辑框2")), &QPlainTextEdit::textChanged, this,
          [this] { OnTwoStarBaseTextChanged(); });
  // These boxes and 编辑框2 report focus loss to eventFilter, which tidies their text.
  for (const auto& [box, label] : ListBoxes()) Control(box)->installEventFilter(this);
  Control(S("编辑框2"))->installEventFilter(this);
  // A paste holds no more than a loaded file may; a long one is tidied at once, as on leaving
  // the box.
  for (const QString& box : {S("编辑框2"), S("编辑框_A"), S("编辑框_B"), S("编辑框_垃圾单式")}) {
    // A paste longer than kMaxBaseFileBytes is refused with a message instead of being inserted.
    SetPasteLimit(
        controls_.As<QPlainTextEdit>(box), static_cast<qsizetype>(twostar::kMaxBaseFileBytes), [this] {
          ShowMessageBox(this, S("粘贴的内容超过16MB，无法粘贴！"), S("提示"), MessageIcon::Information);
        });
  }
  // Past kTidiedPasteChars a paste is tidied at once. The outer callback parses the text when it
  // is called, and the function it returns only puts the parsed text and the count label in place.
  SetLongPasteTidy(controls_.As<QPlainTextEdit>(S("编辑框2")), kTidiedPasteChars,
                   [this](const std::string& text) -> std::function<void()> {
                     return [this, parsed = twostar::ParseTwoStarBase(text)] {
                       SetText(S("编辑框2"), parsed.text);
                       SetText(S("标签11"), parsed.label);
                     };
                   });
  for (const auto& [box, label] : ListBoxes()) {
    SetLongPasteTidy(controls_.As<QPlainTextEdit>(box), kTidiedPasteChars,
                     [this, box = box, label = label](const std::string& text) -> std::function<void()> {
                       return [this, box, label, normalised = twostar::NormaliseTwoStarInput(text)] {
                         SetText(box, normalised.text);
                         SetText(label, normalised.label);
                       };
                     });
  }
  on_click(S("按钮1"), [this] { LoadTwoStarBaseFile(); });
  // Each of these four buttons runs one set operation on A and B; RunSetOperation tells them apart
  // by name.
  for (const char* op : {"按钮10", "A排除B", "按钮8", "按钮9"}) {
    const QString button = S(op);
    on_click(button, [this, button] { RunSetOperation(button); });
  }
  on_click(S("按钮_复制大底"), [this] { CopyResultToClipboard(); });
  on_click(S("按钮AB全清"), [this] { ClearAB(); });
}

void TwoStarFilterWindow::StartTwoStarFilter() {
  if (IsRunning()) return;  // one run at a time
  // Taken before the task starts, so every show or end call the task queues carries it, and
  // ShowRunWrites and RunEnded can drop calls from an older run.
  const std::uint64_t run = ++run_number_;
  auto writes = std::make_shared<TwoStarRunWrites>();
  MessagePointHook hook;
  {
    std::lock_guard lock(g_seam_mutex);
    hook = g_message_point_hook;
  }
  // A fresh stop source per run: a stop requested on the previous one stays requested and would
  // end the new run at once.
  stop_ = std::stop_source();
  // The run is a task: the window answers while it goes on, and it stops when the window
  // closes or the program ends. What it writes is shown on the window's thread as it comes.
  run_ = ProgramTasks().Start(
      "二星缩水", [mirror = &mirror_, to_window = HandBack(this), window = this, run, writes,
                   window_stop = stop_.get_token(), hook = std::move(hook)](const CancelToken& cancel) {
        // Merges the window's stop_ and the program's cancel token into one token for
        // RunTwoStarFilter and the port. The callbacks stay registered until the task lambda
        // returns.
        std::stop_source stop;
        const std::stop_callback by_window(window_stop, [&stop] { stop.request_stop(); });
        const std::stop_callback by_program(cancel.StopToken(), [&stop] { stop.request_stop(); });
        // Only kResultBox is shown as it is written; writes to every other control wait in writes
        // until ShowHeldWrites.
        TwoStarWindowPort port(
            *mirror, to_window, [window, run, writes] { window->ShowRunWrites(run, writes); }, writes,
            {kResultBox}, stop.get_token(), hook);
        // A run that was stopped never releases its held writes, so those boxes keep what they
        // showed before the run.
        if (twostar::RunTwoStarFilter(port, stop.get_token()) == twostar::RunOutcome::Finished)
          port.ShowHeldWrites();
        // Queued after the writes, so the window shows them all before the end.
        to_window([window, run, writes] { window->RunEnded(run, writes); });
      });
}

void TwoStarFilterWindow::ShowRunWrites(std::uint64_t run, const std::shared_ptr<TwoStarRunWrites>& writes) {
  if (run != run_number_ || !run_.Valid()) return;  // a stopped run shows nothing more
  // One write a turn: a long list put into its box keeps the window from other events no
  // longer than that one write.
  std::optional<TwoStarRunWrite> w = writes->TakeOne();
  if (!w) return;
  QWidget* control = Control(QString::fromStdString(w->control));
  if (w->replace) {
    SetControlText(control, w->text);
  } else {
    AppendControlText(control, w->text);
  }
  // More writes are waiting, so the call is queued again instead of looping, and other events run
  // between writes. The port also posts a call when it adds to an empty queue; a surplus call
  // finds nothing and returns.
  if (!writes->Empty()) {
    QMetaObject::invokeMethod(
        this, [this, run, writes] { ShowRunWrites(run, writes); }, Qt::QueuedConnection);
  }
}

void TwoStarFilterWindow::RunEnded(std::uint64_t run, const std::shared_ptr<TwoStarRunWrites>& writes) {
  if (run != run_number_) return;
  if (run_.Valid() && !writes->Empty()) {  // the last writes first
    QMetaObject::invokeMethod(
        this, [this, run, writes] { RunEnded(run, writes); }, Qt::QueuedConnection);
    return;
  }
  // Clearing run_ makes IsRunning false, which frees the guarded handlers and the next 缩水 click.
  run_ = TaskHandle();
}

void TwoStarFilterWindow::StopRun() {
  // The task's stop callback forwards this to the run's own stop source.
  stop_.request_stop();
  // The run looks at its stop token for every number it walks, so this is a short wait.
  while (!run_.Wait(std::chrono::seconds(1))) {
  }
  run_ = TaskHandle();
}

TwoStarFilterWindow::~TwoStarFilterWindow() { StopRun(); }

// Closing stops the run even though the object lives on, so a closed window has no run writing
// into it.
void TwoStarFilterWindow::closeEvent(QCloseEvent* event) {
  StopRun();
  QWidget::closeEvent(event);
}

void TwoStarFilterWindow::ToggleTwoStarDigitButton(int label_number) {
  // Labels 1–10 map to 按钮_十位0–9 and labels 11–20 to 按钮_个位0–9; for example, label 13 gives 按钮_个位2.
  const QString button = label_number <= 10 ? S("按钮_十位") + QString::number(label_number - 1)
                                            : S("按钮_个位") + QString::number(label_number - 11);
  QWidget* w = Control(button);
  // Flips the button: an explicitly disabled (chosen) button is enabled again, and any other is
  // disabled. The EnabledChange that follows updates the mirror through eventFilter.
  w->setEnabled(w->testAttribute(Qt::WA_ForceDisabled));
}

void TwoStarFilterWindow::ClearTwoStarOptionGroup(const QString& button) {
  // Applies every group whose button matches; a name that matches none does nothing. Enabling a
  // digit button gives it back, meaning it is no longer chosen.
  for (const auto& group : ClearGroups()) {
    if (group.button != button) continue;
    for (const auto& b : group.enable) Control(b)->setEnabled(true);
    for (const auto& c : group.untick) controls_.SetTicked(c, false);
    for (const auto& e : group.empty) SetText(e, "");
  }
}

void TwoStarFilterWindow::ClearAllTwoStarOptions() {
  if (IsRunning()) return;
  SetText(S("编辑框过程2"), "");
  SetText(S("编辑框过程1"), "");
  // These eleven groups are reset. The groups of 按钮_复式清1, 超级按钮1 and 超级按钮2 are not, so 编辑框_垃圾单式,
  // the two 过滤 boxes and their ticks keep their state.
  for (const char* b :
       {"按钮_十位清", "按钮_个位清", "按钮_012路清", "按钮_和值清", "按钮_合尾清", "按钮_单双清",
        "按钮_跨度清", "按钮_类型清", "按钮_质合清", "按钮_大小清", "按钮_复式清"})
    ClearTwoStarOptionGroup(S(b));
  SetText(S("标签_显示组数"), "");
}

void TwoStarFilterWindow::OnTwoStarKillFilterChanged() {
  // Ticks 选择框_出0个1 as soon as 编辑框过滤1 holds any text and unticks it when the box is emptied; the
  // toggled signal then carries the tick into the mirror.
  controls_.SetTicked(S("选择框_出0个1"), !Text(S("编辑框过滤1")).empty());
}

void TwoStarFilterWindow::OnTwoStarBankerFilterChanged() {
  const bool any = !Text(S("编辑框过滤2")).empty();
  controls_.SetTicked(S("选择框_出1个2"), any);
  controls_.SetTicked(S("选择框_出2个2"), any);
}

void TwoStarFilterWindow::OnTwoStarBaseTextChanged() {
  // document()->isEmpty() checks for no characters at all, so whitespace alone still ticks 选择框_大底.
  controls_.SetTicked(S("选择框_大底"), !controls_.As<QPlainTextEdit>(S("编辑框2"))->document()->isEmpty());
}

bool TwoStarFilterWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {  // a digit button chosen or given back
    if (auto* w = qobject_cast<QWidget*>(watched))
      mirror_.SetFlag(w->objectName().toStdString(), w->testAttribute(Qt::WA_ForceDisabled));
  }
  if (event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {  // not the context menu
    if (watched == Control(S("编辑框2"))) {
      OnTwoStarBaseLostFocus(Text(S("编辑框2")));
    } else {
      // At most one list box can match. A watched object that is neither 编辑框2 nor a list box, such
      // as a digit button, is left alone here.
      for (const auto& [box, label] : ListBoxes())
        if (watched == Control(box)) NormaliseTwoStarInput(box, label, Text(box));
    }
  }
  // The event is always passed on, so the controls still handle their own focus and enable
  // changes.
  return QWidget::eventFilter(watched, event);
}

void TwoStarFilterWindow::NormaliseTwoStarInput(const QString& box, const QString& label,
                                                const std::string& text) {
  const auto normalised = twostar::NormaliseTwoStarInput(text);
  SetText(box, normalised.text);
  SetText(label, normalised.label);
}

void TwoStarFilterWindow::OnTwoStarBaseLostFocus(const std::string& text) {
  const auto parsed = twostar::ParseTwoStarBase(text);
  SetText(S("编辑框2"), parsed.text);
  SetText(S("标签11"), parsed.label);
}

void TwoStarFilterWindow::LoadTwoStarBaseFile() {
  const QString path = ChooseOpenFile(this, ToQtFileFilter(S(kBaseFileFilter)));
  // An empty path means no file was chosen, and nothing is loaded.
  if (path.isEmpty()) return;
  // encodeName gives the path as a byte string in the local file-name encoding, the form the
  // scanner takes.
  const auto file = twostar::ScanTwoStarBaseFile(QFile::encodeName(path).toStdString());
  switch (file.status) {
    case twostar::BaseFileStatus::Unreadable:
      ShowMessageBox(this, S("无法读取文件！"), S("提示"), MessageIcon::Information);
      return;
    case twostar::BaseFileStatus::TooLarge:
      ShowMessageBox(this, S("文件超过16MB，无法读取！"), S("提示"), MessageIcon::Information);
      return;
    case twostar::BaseFileStatus::Ok:
      break;
  }
  // The raw list goes in first and is then parsed like text left in the box, so 编辑框2 and 标签11 end
  // up as they would after a focus loss. 选择框_大底 follows through textChanged.
  SetText(S("编辑框2"), file.list);
  OnTwoStarBaseLostFocus(Text(S("编辑框2")));
}

void TwoStarFilterWindow::RunSetOperation(const QString& button) {
  if (IsRunning()) return;
  const std::string a = Text(S("编辑框_A")), b = Text(S("编辑框_B"));
  std::string result;
  if (button == S("按钮10")) result = twostar::TwoStarIntersectAB(a, b);
  if (button == S("A排除B")) result = twostar::TwoStarRemoveBFromA(a, b);
  if (button == S("按钮8")) result = twostar::TwoStarRemoveAFromB(a, b);
  // 按钮9 also reads 编辑框_号码, which holds the pair universe the constructor put there.
  if (button == S("按钮9")) result = twostar::TwoStarMergeAB(a, b, Text(S("编辑框_号码")));
  SetText(S("编辑框过程2"), result);
  // Only A排除B updates 标签_显示组数, with the item count read back from the result box just written.
  if (button == S("A排除B"))
    SetText(S("标签_显示组数"), twostar::RemovedCountText(twostar::CountItems(Text(S("编辑框过程2")))));
}

void TwoStarFilterWindow::CopyResultToClipboard() {
  // Refused during a run, while 编辑框过程2 is still being filled.
  if (IsRunning()) return;
  const std::string result = Text(S("编辑框过程2"));
  if (result.empty()) {
    ShowMessageBox(this, S("你还没缩水呢，亲！"), S("错误"), MessageIcon::Question);
    return;
  }
  QGuiApplication::clipboard()->setText(QString::fromStdString(result));
  ShowMessageBox(this, S("复制成功！"), S("成功"), MessageIcon::Question);
}

void TwoStarFilterWindow::ClearAB() {
  if (IsRunning()) return;
  SetText(S("编辑框_A"), "");
  SetText(S("编辑框_B"), "");
}

}  // namespace lq::ui
