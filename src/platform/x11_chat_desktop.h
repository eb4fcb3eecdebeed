#pragma once
// Other programs' chat windows on X11, over a connection of the layer's own: the window
// manager's client list and active window (EWMH), activation requests as a pager makes them,
// and keys pressed through the XTEST extension. Safe to use from any thread; one call at a
// time talks to the server, and no call holds the connection while it waits.
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/platform/chat_desktop.h"
#include "platform/x11_user_input.h"

struct _XDisplay;  // Xlib's Display; Xlib's own header stays out of ours (its macros clash)

namespace lq::platform {

class X11ChatDesktop : public ChatDesktop {
 public:
  // nullptr when the display cannot be opened (nullptr name: $DISPLAY).
  static std::unique_ptr<X11ChatDesktop> Open(const char* display_name = nullptr);
  ~X11ChatDesktop() override;
  X11ChatDesktop(const X11ChatDesktop&) = delete;
  X11ChatDesktop& operator=(const X11ChatDesktop&) = delete;

  DesktopLack Lack() override;
  std::vector<ClientWindow> ClientWindows() override;
  bool IsWindow(WindowHandle window) override;
  WindowHandle ActiveWindow() override;
  bool RequestActivation(WindowHandle window) override;
  bool WaitUntilActive(WindowHandle window, std::chrono::milliseconds timeout, std::stop_token stop) override;
  bool MarkedInstead(WindowHandle window) override;
  KeyResult PressKeys(WindowHandle window, KeyChord chord,
                      std::chrono::steady_clock::time_point user_quiet_since) override;
  std::chrono::steady_clock::time_point LastUserInput() override;
  std::uint64_t UserKeys() override;
  bool KeyboardBusy() override;
  bool KeysArrive(std::stop_token stop) override;
  bool RoundTrip(WindowHandle window, std::chrono::milliseconds timeout) override;
  void LetKeysSettle(WindowHandle window, std::chrono::milliseconds timeout) override;
  InputView FocusedInput(WindowHandle window) override;

 private:
  using XId = unsigned long;  // Xlib's Window and Atom

  // Asks for the root's events of `mask` (an Xlib event mask) besides those asked for already
  // while it lives; then asks for what it asked for before and reads what came.
  class RootChangesWhileAlive {
   public:
    RootChangesWhileAlive(X11ChatDesktop& desktop, long mask);
    ~RootChangesWhileAlive();
    RootChangesWhileAlive(const RootChangesWhileAlive&) = delete;
    RootChangesWhileAlive& operator=(const RootChangesWhileAlive&) = delete;

   private:
    X11ChatDesktop& desktop_;
    long before_ = 0;
  };

  void SelectRootLocked(long mask);

  explicit X11ChatDesktop(_XDisplay* display);
  void DrainEventsLocked();
  bool IsWindowLocked(XId window);
  XId ActiveLocked();
  std::string TitleLocked(XId window);
  bool NormalLocked(XId window);
  unsigned long ServerTimeLocked();
  // Whether the window is marked as wanting the user's attention (the manager's state or
  // the program's urgency hint).
  bool MarkedLocked(XId window);
  std::string ManagerNameLocked();
  // Takes in the server's idle time: an input event later than the last key of our own is
  // the user's.
  void SampleUserInputLocked();
  // Whether the server's input focus is `window` or a window inside it.
  bool FocusInsideLocked(XId window);
  bool KeyboardGrabbedLocked();
  bool ModifierHeldLocked(const std::vector<unsigned char>& own_keys_down);
  // Whether the server's keyboard state holds Control now.
  bool ControlDownLocked();
  // What keeps a key from going into `window` now (Pressed when nothing does).
  KeyResult KeyBlockLocked(XId window, std::chrono::steady_clock::time_point user_quiet_since,
                           const std::vector<unsigned char>& own_keys_down);

  std::mutex mutex_;
  long root_mask_ = 0;  // the root's events asked for now (none but while a call waits for them)
  _XDisplay* display_;
  XId root_;
  XId own_window_;  // where the server's time is read
  XId client_list_;
  XId active_window_;
  XId wm_name_;
  XId utf8_string_;
  XId window_type_;
  XId type_normal_;
  std::vector<XId> known_types_;  // the window types the EWMH defines
  XId time_probe_;
  XId wm_protocols_;
  XId wm_ping_;
  XId wm_state_;
  XId demands_attention_;
  XId wm_check_;
  XId asked_to_activate_ = 0;       // the window of the last activation request
  bool marked_when_asked_ = false;  // whether it was marked then (by its program)
  std::set<XId> manager_marked_;    // windows the manager marked in answer to a request
  long ping_serial_ = 0;
  bool xtest_ = false;
  bool xresource_ = false;     // the X-Resource extension: which client made a window
  bool screen_saver_ = false;  // MIT-SCREEN-SAVER: the server's idle time
  // The user's input told apart from the program's own by its device (nullptr without XInput
  // 2.2: the server's idle time then, and the moment of the program's own last key).
  std::unique_ptr<X11UserInput> user_input_;
  std::chrono::steady_clock::time_point last_own_key_{};
  std::chrono::steady_clock::time_point last_user_input_{};
};

}  // namespace lq::platform
