#pragma once
// A desktop held in memory: windows, a clipboard and programs that answer messages the way
// the messenger does. Unit tests build the windows they need and read what was received.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/foreign_windows.h"
#include "core/platform/text_clipboard.h"

namespace lq::platform {

class MemoryClipboard : public TextClipboard {
 public:
  std::string Text() override;
  bool SetText(const std::string& text) override;
  // Does not wait: in memory a paste fetches the text while its message is handled.
  bool WaitUntilFetched(std::chrono::milliseconds timeout, std::stop_token stop) override;

  // What a pasting program does: takes the text and marks it fetched.
  std::string Fetch();
  // From now on SetText fails (and leaves the clipboard as it is).
  void SetFailing(bool failing);
  // The clipboard holds data of another format only: Text() gives "".
  void HoldNonText();
  bool HoldsText() const;
  int SetCount() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> text_;
  bool fetched_ = false;
  bool failing_ = false;
  int set_count_ = 0;
};

class MemoryDesktop : public ForeignWindows {
 public:
  struct Received {
    WindowHandle window;
    std::uint32_t message;
    std::uint32_t wparam;
    std::uint32_t lparam;
    bool operator==(const Received&) const = default;
  };
  struct Pasted {
    WindowHandle window;
    std::string text;
    bool operator==(const Pasted&) const = default;
  };

  // Windows that receive kWmPaste fetch the text of this clipboard (when given).
  explicit MemoryDesktop(MemoryClipboard* clipboard = nullptr);

  // A new window below its siblings (parent kNoWindow: a top-level window, enumerated after
  // those made before it). Returns its handle.
  WindowHandle AddWindow(WindowHandle parent, std::string class_name, std::string title = {});
  // The same under a handle of the caller's choosing (a handle the system gives out again).
  WindowHandle AddWindowWithHandle(WindowHandle handle, WindowHandle parent, std::string class_name,
                                   std::string title = {});
  // Makes a chain of `levels` first children under `parent` and returns the lowest one; the
  // last of them has the given class, the others "Shell DocObject View".
  WindowHandle AddChain(WindowHandle parent, int levels, const std::string& last_class);
  void Destroy(WindowHandle window);  // with its children
  void SetTitle(WindowHandle window, std::string title);
  // A browser view: answers "WM_HTML_GETOBJECT" with a document of this title, or does not
  // answer at all.
  void SetDocument(WindowHandle window, std::string title, bool answers = true);
  // Whether the window answers messages at all (default yes) and fetches the clipboard on
  // kWmPaste (default yes).
  void SetAnswers(WindowHandle window, bool answers);
  void SetFetchesOnPaste(WindowHandle window, bool fetches);
  // A held window takes its messages (they are logged as they come) but answers none until
  // it is let go, as a hung chat does: each sender waits, whatever its time-out, until the
  // window is let go or gone, or the sender is stopped (then without an answer).
  void SetHolds(WindowHandle window, bool holds);
  // How many senders wait on held windows now.
  int WaitingSenders() const;
  // Waits until at least `count` senders wait on held windows, or `limit` has passed; whether
  // they do.
  bool WaitForWaitingSenders(int count, std::chrono::milliseconds limit) const;
  bool IsShown(WindowHandle window) const;

  std::vector<Received> Messages() const;
  std::vector<Pasted> Pastes() const;
  void ClearLogs();
  // Runs after each message a live window received (outside the desktop's lock).
  void SetMessageHook(std::function<void(const Received&)> hook);

  std::vector<WindowHandle> TopLevelWindows() override;
  std::string WindowTitle(WindowHandle window) override;
  std::string ClassName(WindowHandle window) override;
  WindowHandle FirstChild(WindowHandle window) override;
  WindowHandle NextSibling(WindowHandle window) override;
  bool IsWindow(WindowHandle window) override;
  WindowHandle FindTopLevel(std::string_view class_name, std::string_view title) override;
  void ShowWindow(WindowHandle window, bool show) override;
  MessageReply SendMessage(WindowHandle window, std::uint32_t message, std::uint32_t wparam,
                           std::uint32_t lparam, std::chrono::milliseconds timeout,
                           std::stop_token stop) override;
  std::uint32_t RegisterMessage(std::string_view name) override;
  std::optional<HtmlDocument> ObjectFromResult(WindowHandle window, std::uint32_t result) override;

 private:
  struct Window {
    WindowHandle parent = kNoWindow;
    std::string class_name;
    std::string title;
    std::vector<WindowHandle> children;  // first child first
    std::optional<std::string> document;
    bool answers = true;
    bool fetches_on_paste = true;
    bool holds = false;
    bool shown = true;
  };
  std::vector<WindowHandle>& SiblingsOf(const Window& window);
  const Window* Find(WindowHandle window) const;
  std::uint32_t RegisteredLocked(std::string_view name);

  MemoryClipboard* clipboard_;
  mutable std::mutex mutex_;
  std::map<WindowHandle, Window> windows_;
  std::vector<WindowHandle> top_level_;
  WindowHandle next_handle_ = 0x1000;
  std::map<std::string, std::uint32_t, std::less<>> registered_;
  std::vector<Received> messages_;
  std::vector<Pasted> pastes_;
  std::function<void(const Received&)> hook_;
  std::condition_variable_any released_;
  mutable std::condition_variable_any senders_changed_;
  int waiting_senders_ = 0;
};

}  // namespace lq::platform
