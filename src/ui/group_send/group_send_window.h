#pragma once
// GroupSendWindow: the chats the group send writes to, which texts it sends, the advert
// text, and automatic sending on or off.
#include <QWidget>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "core/files/desktop_entry.h"
#include "core/jobs/task_runner.h"
#include "core/platform/chat_desktop.h"
#include "core/settings/program_settings.h"
#include "core/state/group_send_data.h"
#include "orchestration/chat_discovery.h"
#include "orchestration/group_send.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QPlainTextEdit;
class QTreeWidget;

namespace lq::ui {

// What the window works on. The list, the flags and the suffix text belong to their owner
// (the program's state); the window reads a copy and makes each change in one step, each
// under the owner's lock alone, so a running send (which works on its own copy) never keeps
// the window waiting.
struct GroupSendWindowContext {
  platform::ChatDesktop* desktop = nullptr;
  // [group_send] of lqycq.ini: which programs' windows are chats.
  GroupSendSettings settings;
  // A Wayland session (only programs under XWayland can be reached): the summary says so.
  bool wayland_session = false;
  // What keeps the compositor's native windows out of reach (Reachable where nothing is known):
  // on a Wayland session the summary names it and the remedy in place of the general note.
  platform::DesktopLack native_lack = platform::DesktopLack::Reachable;
  // Why the desktop cannot be reached at all ("" when it can): shown in place of a discovery.
  std::string desktop_problem;
  // Where the discovery runs, off the window's thread, so the window answers meanwhile.
  TaskRunner* tasks = nullptr;
  std::function<GroupSendData()> read_send_data;
  std::function<void(const std::function<void(GroupSendData&)>&)> change_send_data;
  // The field 广告信息 of record 1 of the settings database; the writer returns whether the
  // text was stored.
  std::function<std::string()> read_advert;
  std::function<bool(const std::string&)> write_advert;
  // SendToChats with the program's inputs (the program starts it as a task); false when it
  // was not started because another send runs or waits.
  std::function<bool()> send_to_chats;
  // lqycq.ini, by its full path, as the lines that point at it name it.
  std::string settings_file = "lqycq.ini";
  // Adds a program (a WM_CLASS name) to [group_send] programs, in the file and in the
  // program's settings; false, with the reason in the user's words, when it could not.
  std::function<bool(const std::string& program, std::string* error)> add_program;
  // Writes the program's own desktop entry (`replace`: over a different file already there);
  // set only for a copy no package installed. While KWin refuses its fake input for want of
  // the entry, 按钮_写入桌面文件 offers it.
  std::function<DesktopEntryWrite(bool replace)> write_desktop_entry;
};

class GroupSendWindow : public QWidget {
  Q_OBJECT

 public:
  explicit GroupSendWindow(GroupSendWindowContext context, QWidget* parent = nullptr);
  ~GroupSendWindow() override;

  void OnGroupSendWindowCreated();
  void OnRefreshChatList();
  void OnTestGroupSend();
  void OnChatListDoubleClicked();
  void SaveGroupSendSettings();
  // Adds the program chosen in 组合框_其他程序 to the chat programs and looks for chats anew.
  void OnAddOtherProgram();
  // Writes the program's desktop entry, asking first where a different file is in its place,
  // and says what came of it and what is still needed.
  void OnWriteDesktopEntry();
  // Shows how the last send went (its line and each skipped chat with why), as the program's
  // state holds it.
  void ShowLastSend();
  void ShowChatStatus(const QString& text);
  // The discovery's line as tall as its text, and the rows below it moved down to follow.
  void PlaceStatusAndBelow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void RunDiscovery();
  // "（" + WaylandNote() + "）" on a Wayland session; empty otherwise.
  QString WaylandSuffix() const;
  // The list as the discovery `run` found it; a stale run's list is dropped.
  void ShowDiscovered(int run, const ChatDiscovery& discovery);
  GroupSendData SendData() const;
  void ChangeSendData(const std::function<void(GroupSendData&)>& change);
  // The five text flags (and the suffix text) from their boxes.
  void SetTextFlagsFromBoxes();
  // 组合框_其他程序 from the discovery's other programs, less this program's own windows.
  void ShowOtherPrograms(const std::vector<OtherProgram>& others);

  GroupSendWindowContext context_;
  QWidget* page_ = nullptr;  // the controls, scrolled in a window smaller than they need
  QTreeWidget* chat_list_ = nullptr;
  QLabel* chat_status_ = nullptr;
  QPlainTextEdit* last_send_ = nullptr;
  QPlainTextEdit* advert_ = nullptr;
  QCheckBox* three_star_ = nullptr;
  QCheckBox* two_star_ = nullptr;
  QCheckBox* position_ = nullptr;
  QCheckBox* draw_notice_ = nullptr;
  QCheckBox* suffix_ = nullptr;
  QCheckBox* auto_send_ = nullptr;
  QComboBox* other_programs_ = nullptr;
  QLabel* other_caption_ = nullptr;
  QPushButton* add_program_ = nullptr;
  QPushButton* write_entry_ = nullptr;  // shown while KWin refuses keys for want of the entry
  // What the last addition did, shown after the line once the list has been found anew.
  QString added_note_;
  TaskHandle discovery_;
  int discovery_run_ = 0;
  // Chats dropped by a double-click while the discovery runs: its list leaves them out.
  std::set<platform::WindowHandle> dropped_;
};

}  // namespace lq::ui
