#include "ui/group_send/group_send_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

#include "orchestration/chat_discovery.h"
#include "ui/common/hand_back.h"
#include "ui/common/message_box.h"
#include "ui/common/scroll_fit.h"

namespace lq::ui {

namespace {
const QString kCaption = QStringLiteral("群发设置");
constexpr int kWindowHeight = 656;
// The line of the discovery, the other programs' row, and below them the last send's line
// with its skipped chats.
constexpr int kChatStatusTop = 538;
constexpr int kChatStatusHeight = 38;  // two lines; a longer text makes the window taller
constexpr int kOtherHeight = 26;
constexpr int kWriteEntryHeight = 26;
constexpr int kLastSendHeight = 44;  // the last send's box (it scrolls)
// What a window manager's frame may take of the screen around the window.
constexpr QSize kFrameAllowance(8, 40);

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& text, QRect geometry, bool ticked) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setGeometry(geometry);
  box->setChecked(ticked);
  return box;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setGeometry(geometry);
  return button;
}

int Flag(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }
}  // namespace

GroupSendWindow::GroupSendWindow(GroupSendWindowContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {
  setObjectName(QStringLiteral("GroupSendWindow"));
  setWindowTitle(QStringLiteral("群发设置=蓝晴雨"));
  // Taller than the form by the line that says what the discovery found. The controls stand
  // on a page of that size, which the window scrolls when a small screen makes it smaller.
  setGeometry(50, 50, 366, kWindowHeight);
  page_ = new QWidget(this);
  page_->setFixedSize(366, kWindowHeight);
  BuildControls();
  ScrollWhenCramped(this, page_);
  OnGroupSendWindowCreated();
}

GroupSendWindow::~GroupSendWindow() { discovery_.Cancel(); }

void GroupSendWindow::BuildControls() {
  auto* list_group = new QGroupBox(QStringLiteral("群发名单"), page_);
  list_group->setObjectName(QStringLiteral("分组框1"));
  list_group->setGeometry(2, 2, 358, 285);

  // Inside each group box, below its caption.
  const QRect list_area = list_group->contentsRect();
  constexpr int kHintHeight = 20;
  const int hint_y = list_group->height() - 3 - kHintHeight;
  chat_list_ = new QTreeWidget(list_group);
  chat_list_->setObjectName(QStringLiteral("列表框"));
  chat_list_->setGeometry(list_area.x() + 2, list_area.y() + 1, list_area.width() - 4,
                          hint_y - 1 - (list_area.y() + 1));
  chat_list_->setHeaderLabels({QStringLiteral("会话"), QStringLiteral("类型")});
  chat_list_->setColumnWidth(0, 180);
  chat_list_->setColumnWidth(1, 80);
  chat_list_->setRootIsDecorated(false);
  chat_list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  chat_list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  chat_list_->setExpandsOnDoubleClick(false);
  chat_list_->viewport()->installEventFilter(this);

  auto* hint = new QLabel(QStringLiteral("双击取消不要发送的窗口！"), list_group);
  hint->setObjectName(QStringLiteral("透明标签1"));
  hint->setGeometry(64, hint_y, 278, kHintHeight);

  auto* advert_group = new QGroupBox(QStringLiteral("广告词句"), page_);
  advert_group->setObjectName(QStringLiteral("分组框2"));
  advert_group->setGeometry(2, 287, 358, 161);
  advert_ = new QPlainTextEdit(advert_group);
  advert_->setObjectName(QStringLiteral("编辑框1"));
  const QRect advert_area = advert_group->contentsRect();
  advert_->setGeometry(advert_area.x() + 2, advert_area.y() + 1, advert_area.width() - 4,
                       advert_group->height() - 3 - (advert_area.y() + 1));
  advert_->setPlainText(QStringLiteral("蓝晴雨计划，每期更新，欢迎加群交流！"));

  three_star_ = MakeCheckBox(page_, "选择框_三星计划", QStringLiteral("三星"), {12, 452, 44, 24}, true);
  two_star_ = MakeCheckBox(page_, "选择框_二星计划", QStringLiteral("二星"), {58, 452, 44, 24}, true);
  position_ = MakeCheckBox(page_, "选择框_定位计划", QStringLiteral("定位"), {104, 452, 44, 24}, true);
  draw_notice_ = MakeCheckBox(page_, "选择框_提示号码", QStringLiteral("开奖号码"), {152, 452, 72, 24}, true);
  suffix_ = MakeCheckBox(page_, "选择框_后缀提示", QStringLiteral("广告词"), {223, 452, 56, 24}, true);
  auto_send_ = MakeCheckBox(page_, "选择框_自动群发", QStringLiteral("自动群发"), {290, 452, 74, 24}, false);
  // The row of check boxes, each as wide as its text, spread over the window's width.
  const QCheckBox* const row[] = {three_star_, two_star_, position_, draw_notice_, suffix_, auto_send_};
  int needed = 0;
  for (const QCheckBox* box : row) needed += box->sizeHint().width();
  const int gap = std::max(0, (page_->width() - 8 - needed) / 5);
  int x = 4;
  for (QCheckBox* box : {three_star_, two_star_, position_, draw_notice_, suffix_, auto_send_}) {
    box->setGeometry(x, 452, box->sizeHint().width(), 24);
    x += box->width() + gap;
  }

  auto* refresh = MakeButton(page_, "按钮_刷新", QStringLiteral("刷新"), {19, 477, 64, 30});
  auto* test = MakeButton(page_, "按钮_测试发送", QStringLiteral("测试群发"), {121, 477, 64, 30});
  auto* save = MakeButton(page_, "按钮_保存设置", QStringLiteral("保存设置"), {223, 479, 64, 30});
  connect(refresh, &QPushButton::clicked, this, &GroupSendWindow::OnRefreshChatList);
  connect(test, &QPushButton::clicked, this, &GroupSendWindow::OnTestGroupSend);
  connect(save, &QPushButton::clicked, this, &GroupSendWindow::SaveGroupSendSettings);

  auto* notice = new QLabel(QStringLiteral("如出现群发过多，请在方案计划搜藏夹打钩选择去掉即可！"), page_);
  notice->setObjectName(QStringLiteral("透明标签4"));
  notice->setGeometry(12, 515, 344, 21);
  QFont bold = notice->font();
  bold.setBold(true);
  notice->setFont(bold);

  chat_status_ = new QLabel(page_);
  chat_status_->setObjectName(QStringLiteral("标签_会话状态"));
  chat_status_->setGeometry(12, kChatStatusTop, 344, kChatStatusHeight);
  chat_status_->setWordWrap(true);
  chat_status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  chat_status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  // The programs of the other open windows, one of which the user may add to the chat
  // programs with a click.
  other_caption_ = new QLabel(QStringLiteral("其他程序："), page_);
  other_caption_->setObjectName(QStringLiteral("标签_其他程序"));
  add_program_ = new QPushButton(QStringLiteral("加入群发程序"), page_);
  add_program_->setObjectName(QStringLiteral("按钮_加入程序"));
  other_programs_ = new QComboBox(page_);
  other_programs_->setObjectName(QStringLiteral("组合框_其他程序"));
  other_programs_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(add_program_, &QPushButton::clicked, this, &GroupSendWindow::OnAddOtherProgram);

  write_entry_ = new QPushButton(QStringLiteral("为本程序写入桌面文件"), page_);
  write_entry_->setObjectName(QStringLiteral("按钮_写入桌面文件"));
  write_entry_->hide();
  connect(write_entry_, &QPushButton::clicked, this, &GroupSendWindow::OnWriteDesktopEntry);

  // Read-only and scrolling: a long list of skipped chats is never cut off.
  last_send_ = new QPlainTextEdit(page_);
  last_send_->setObjectName(QStringLiteral("编辑框_上次群发"));
  last_send_->setReadOnly(true);
  last_send_->setPlaceholderText(QStringLiteral("上次群发的结果将显示在这里"));
  PlaceStatusAndBelow();
}

void GroupSendWindow::PlaceStatusAndBelow() {
  const int width = chat_status_->width();
  const int needed = chat_status_->text().isEmpty() ? 0 : chat_status_->heightForWidth(width);
  chat_status_->resize(width, std::max(needed, kChatStatusHeight));
  int other_top = kChatStatusTop + chat_status_->height() + 3;
  if (!write_entry_->isHidden()) {
    write_entry_->setGeometry(12, other_top, write_entry_->sizeHint().width(), kWriteEntryHeight);
    other_top += kWriteEntryHeight + 3;
  }
  other_caption_->setGeometry(12, other_top, other_caption_->sizeHint().width(), kOtherHeight);
  const int add_width = add_program_->sizeHint().width();
  add_program_->setGeometry(page_->width() - 10 - add_width, other_top, add_width, kOtherHeight);
  const int combo_left = other_caption_->x() + other_caption_->width() + 4;
  other_programs_->setGeometry(combo_left, other_top, add_program_->x() - 6 - combo_left, kOtherHeight);
  const int last_top = other_top + kOtherHeight + 3;
  last_send_->setGeometry(4, last_top, 358, kLastSendHeight);
  // The window grows by the lines the status takes beyond two, never past the screen (it
  // scrolls then); one already shown moves up as far as its new foot would pass the screen's.
  const QSize page(366, last_top + kLastSendHeight + 4);
  const int grown = page.height() - page_->height();
  const QRect shown = frameGeometry();  // before the new limits move the window's foot
  const int shown_height = height();
  page_->setFixedSize(page);
  setMaximumSize(page);
  // Where the screen has room for the whole page the window keeps the page's size; on a
  // smaller screen it may be smaller than the page, which it scrolls then.
  const QScreen* on = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (on != nullptr) setMinimumSize(page.boundedTo(on->availableGeometry().size() - kFrameAllowance));
  if (!isVisible() || on == nullptr) {
    resize(page);
    return;
  }
  if (grown <= 0 || shown_height < page.height() - grown) return;  // shorter, or cut by the screen
  const QRect area = on->availableGeometry();
  const int taller = std::min(page.height(), area.height() - (shown.height() - shown_height)) - shown_height;
  if (taller <= 0) return;
  // At a fractional scale factor the frame's foot may lie a part of a pixel lower than it says.
  const qreal ratio = on->devicePixelRatio();
  const int over = shown.bottom() + taller - area.bottom() + (ratio != std::floor(ratio) ? 1 : 0);
  resize(this->width(), shown_height + taller);
  if (over > 0) move(shown.x(), std::max(area.top(), shown.y() - over));
}

void GroupSendWindow::ShowOtherPrograms(const std::vector<OtherProgram>& others) {
  // This program's own windows: its WM_CLASS is the program file's name and the
  // application's name.
  const QString own_instance = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  const QString own_class = QCoreApplication::applicationName();
  const QString chosen = other_programs_->currentData().toString();
  other_programs_->clear();
  // Each line: the program and the title of one of its windows, as wide as the box shows it
  // (the whole title in its tool tip).
  const int room = other_programs_->width() - 28;
  for (const OtherProgram& other : others) {
    const QString program = QString::fromStdString(other.program);
    const QString instance = QString::fromStdString(other.instance);
    if (instance.compare(own_instance, Qt::CaseInsensitive) == 0 ||
        program.compare(own_class, Qt::CaseInsensitive) == 0)
      continue;
    const QString title = QString::fromStdString(other.title);
    const QString line = program + QStringLiteral("（") + title + QStringLiteral("）");
    other_programs_->addItem(other_programs_->fontMetrics().elidedText(line, Qt::ElideMiddle, room), program);
    other_programs_->setItemData(other_programs_->count() - 1, line, Qt::ToolTipRole);
  }
  other_programs_->setCurrentIndex(std::max(0, other_programs_->findData(chosen)));
}

void GroupSendWindow::OnAddOtherProgram() {
  if (other_programs_->count() == 0 || !context_.add_program) return;
  const std::string program = other_programs_->currentData().toString().toStdString();
  std::string error;
  if (!context_.add_program(program, &error)) {
    ShowChatStatus(QStringLiteral("未能加入：") + QString::fromStdString(error));
    return;
  }
  context_.settings.programs = WithProgram(context_.settings.programs, program);
  added_note_ = QStringLiteral("；已把 ") + QString::fromStdString(program) + QStringLiteral(" 加入 ") +
                QString::fromStdString(context_.settings_file) + QStringLiteral(" 的 [group_send] programs");
  RunDiscovery();
}

void GroupSendWindow::OnWriteDesktopEntry() {
  if (!context_.write_desktop_entry) return;
  using Outcome = DesktopEntryWrite::Outcome;
  DesktopEntryWrite done = context_.write_desktop_entry(false);
  QString path = QString::fromStdString(done.path);
  if (done.outcome == Outcome::Different) {
    const QString ask =
        path + QStringLiteral(
                   " 已存在，内容与本程序要写入的不同（可能是您自己的文件）。\n用本程序的桌面文件替换它吗？");
    if (ShowMessageBox(this, ask, kCaption, MessageIcon::Question, QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes) {
      ShowChatStatus(QStringLiteral("未写入桌面文件：") + path + QStringLiteral(" 保持原样"));
      return;
    }
    done = context_.write_desktop_entry(true);
    path = QString::fromStdString(done.path);
  }
  const QString restart = QStringLiteral("：KWin 在本程序启动时读取它，请关闭本程序后重新打开");
  switch (done.outcome) {
    case Outcome::Written:
      ShowChatStatus(QStringLiteral("已写入桌面文件 ") + path + restart);
      break;
    case Outcome::AlreadyThere:
      ShowChatStatus(QStringLiteral("桌面文件 ") + path + QStringLiteral(" 已写好") + restart);
      break;
    case Outcome::NoEntry:
      ShowChatStatus(QStringLiteral("未能写入桌面文件：本程序的路径不是 UTF-8 文本，桌面文件无法写明它"));
      break;
    case Outcome::Different:
    case Outcome::Failed:
      ShowChatStatus(QStringLiteral("未能写入桌面文件 ") + path + QStringLiteral("，") +
                     QString::fromStdString(done.failure.Reason()));
      break;
  }
}

// On a Wayland session every line about the chats says what such a session reaches.
QString GroupSendWindow::WaylandSuffix() const {
  return context_.wayland_session
             ? QStringLiteral("（") + QString::fromStdString(WaylandNote(context_.native_lack)) +
                   QStringLiteral("）")
             : QString();
}

// The whole line shows, the rows below moving down (and in its tool tip too).
void GroupSendWindow::ShowChatStatus(const QString& text) {
  chat_status_->setText(text);
  chat_status_->setToolTip(text);
  PlaceStatusAndBelow();
}

void GroupSendWindow::ShowLastSend() {
  const std::string report = SendData().last_send_report;
  // Every line of a send begins with the word 群发 ("群发完成：…", "群发未进行：…").
  const QString line = QString::fromStdString(report);
  last_send_->setPlainText(report.empty()                            ? QString()
                           : line.startsWith(QStringLiteral("群发")) ? QStringLiteral("上次") + line
                                                                     : QStringLiteral("上次群发：") + line);
}

void GroupSendWindow::ChangeSendData(const std::function<void(GroupSendData&)>& change) {
  if (context_.change_send_data) context_.change_send_data(change);
}

GroupSendData GroupSendWindow::SendData() const {
  return context_.read_send_data ? context_.read_send_data() : GroupSendData{};
}

// The discovery reads the desktop on a thread of its own and hands its list to the window's
// thread, which replaces the list and the rows in one change. A refresh replaces a discovery
// still under way.
void GroupSendWindow::RunDiscovery() {
  if (!context_.change_send_data) return;
  discovery_.Cancel();
  dropped_.clear();
  const int run = ++discovery_run_;
  if (context_.desktop == nullptr || context_.tasks == nullptr || !context_.desktop_problem.empty()) {
    const std::string why = context_.desktop_problem.empty() ? "没有桌面连接" : context_.desktop_problem;
    ShowChatStatus(QStringLiteral("无法查找聊天窗口：") + QString::fromStdString(why) + WaylandSuffix());
    return;
  }
  const ChatHandleList listed = SendData().chat_handles;
  platform::ChatDesktop* desktop = context_.desktop;
  discovery_ = context_.tasks->Start(
      "群发名单", [desktop, listed, settings = context_.settings, wayland = context_.wayland_session,
                   native_lack = context_.native_lack, to_window = HandBack(this), window = this,
                   run](const CancelToken& cancel) {
        ChatDiscovery found = DiscoverChats(*desktop, listed, settings, wayland, cancel.StopToken());
        found.native_lack = native_lack;
        if (cancel.IsCancelled()) return;
        to_window([window, run, found = std::move(found)] { window->ShowDiscovered(run, found); });
      });
  if (!discovery_.Valid()) {
    ShowChatStatus(QStringLiteral("无法开始查找聊天窗口（系统没有可用的线程），请稍后点“刷新”再试") +
                   WaylandSuffix());
    return;
  }
  ShowChatStatus(QStringLiteral("正在查找聊天窗口…") + WaylandSuffix());
}

void GroupSendWindow::ShowDiscovered(int run, const ChatDiscovery& discovery) {
  if (run != discovery_run_) return;
  ChatDiscovery shown = discovery;
  shown.chats.clear();
  shown.entry_writable = static_cast<bool>(context_.write_desktop_entry);
  write_entry_->setHidden(!shown.entry_writable || discovery.lack != platform::DesktopLack::NoFakeInput);
  ChatHandleList handles;
  ChatTitles titles;
  for (const ChatListEntry& entry : discovery.chats) {
    if (dropped_.count(entry.handle) != 0) continue;
    shown.chats.push_back(entry);
    handles.push_back(entry.handle);
    titles[entry.handle] = entry.title;
  }
  ChangeSendData([&handles, &titles](GroupSendData& d) {
    d.chat_handles = std::move(handles);
    d.chat_titles = std::move(titles);
  });
  chat_list_->clear();
  for (const ChatListEntry& entry : shown.chats) {
    chat_list_->addTopLevelItem(new QTreeWidgetItem(
        QStringList{QString::fromStdString(entry.title), QString::fromStdString(entry.program)}));
  }
  ShowChatStatus(QString::fromStdString(DiscoverySummary(shown, context_.settings_file)) + added_note_);
  added_note_.clear();
  ShowOtherPrograms(discovery.other_programs);
}

void GroupSendWindow::SetTextFlagsFromBoxes() {
  const GroupSendFlags boxes{.auto_send = 0,
                             .three_star = Flag(three_star_),
                             .two_star = Flag(two_star_),
                             .position = Flag(position_),
                             .draw_notice = Flag(draw_notice_),
                             .suffix = Flag(suffix_)};
  const bool take_suffix = suffix_->isChecked();
  const std::string advert = advert_->toPlainText().toStdString();
  ChangeSendData([&](GroupSendData& d) {
    const int auto_send = d.flags.auto_send;
    d.flags = boxes;
    d.flags.auto_send = auto_send;
    if (take_suffix) d.suffix_text = advert;
  });
}

void GroupSendWindow::OnGroupSendWindowCreated() {
  if (context_.read_advert) advert_->setPlainText(QString::fromStdString(context_.read_advert()));
  RunDiscovery();
  SetTextFlagsFromBoxes();
  if (SendData().flags.auto_send == 1) auto_send_->setChecked(true);
  ShowLastSend();
}

void GroupSendWindow::OnRefreshChatList() { RunDiscovery(); }

void GroupSendWindow::OnTestGroupSend() {
  if (!auto_send_->isChecked()) {
    ShowMessageBox(this, QStringLiteral("测试群发请把自动群发勾选！"), QStringLiteral("信息："),
                   MessageIcon::None);
    return;
  }
  // A click, or a key that reaches the button, while a send runs starts nothing: it says so.
  if (context_.send_to_chats && !context_.send_to_chats())
    ShowChatStatus(QStringLiteral("上一次群发还没有结束，这次没有再发送；等它结束后再点“测试群发”"));
}

void GroupSendWindow::OnChatListDoubleClicked() {
  int row = -1;
  for (const QTreeWidgetItem* item : chat_list_->selectedItems()) {
    const int index = chat_list_->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    if (index >= 0 && (row < 0 || index < row)) row = index;
  }
  if (row < 0) return;
  ChangeSendData([this, row](GroupSendData& d) {
    auto& list = d.chat_handles;
    if (static_cast<std::size_t>(row) >= list.size()) return;
    dropped_.insert(list[row]);
    d.chat_titles.erase(list[row]);
    list.erase(list.begin() + row);
  });
  delete chat_list_->takeTopLevelItem(row);
}

void GroupSendWindow::SaveGroupSendSettings() {
  const bool stored = context_.write_advert && context_.write_advert(advert_->toPlainText().toStdString());
  if (!stored) ShowMessageBox(this, QStringLiteral("保存失败！"), kCaption, MessageIcon::Warning);
  if (auto_send_->isChecked()) {
    ChangeSendData([](GroupSendData& d) { d.flags.auto_send = 1; });
    SetTextFlagsFromBoxes();
    ShowMessageBox(this, QStringLiteral("设置成功,当前状态:群发计划!"), kCaption, MessageIcon::Information);
  } else {
    ChangeSendData([](GroupSendData& d) { d.flags.auto_send = 0; });
    ShowMessageBox(this, QStringLiteral("设置成功,当前状态:取消群发!"), kCaption, MessageIcon::Information);
  }
  close();
}

bool GroupSendWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == chat_list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    OnChatListDoubleClicked();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace lq::ui
