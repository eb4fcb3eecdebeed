#include "platform/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "core/jobs/failure_report.h"
#include "platform/x11_support.h"

namespace lq::platform {

namespace {
constexpr auto kFetchTimeout = std::chrono::milliseconds(1000);
}

// Everything the owner thread works with; only that thread touches it after start.
struct X11ClipboardOwner::State {
  Display* display = nullptr;
  Window window = 0;
  Atom clipboard = None;
  Atom targets = None;
  Atom utf8_string = None;
  Atom text = None;
  Atom incr = None;
  Atom transfer = None;   // where fetched texts arrive
  Atom timestamp = None;  // a property appended to learn the server's time
  int wake[2] = {-1, -1};
  bool owns = false;
  Time owned_since = CurrentTime;
  std::string owned_text;
  std::function<void(XEvent&)> dispatch;  // handles events met while waiting for another
};

std::unique_ptr<X11ClipboardOwner> X11ClipboardOwner::Start(const char* display_name) {
  InitX11Threads();
  auto state = std::make_unique<State>();
  state->display = XOpenDisplay(display_name);
  if (!state->display) return nullptr;
  if (pipe2(state->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    XCloseDisplay(state->display);
    return nullptr;
  }
  Display* d = state->display;
  X11ErrorTrap trap(d);
  state->window = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(d, state->window, PropertyChangeMask);
  state->clipboard = XInternAtom(d, "CLIPBOARD", False);
  state->targets = XInternAtom(d, "TARGETS", False);
  state->utf8_string = XInternAtom(d, "UTF8_STRING", False);
  state->text = XInternAtom(d, "TEXT", False);
  state->incr = XInternAtom(d, "INCR", False);
  state->transfer = XInternAtom(d, "_LQ_CLIPBOARD_TRANSFER", False);
  state->timestamp = XInternAtom(d, "_LQ_CLIPBOARD_TIMESTAMP", False);
  trap.Failed();
  return std::unique_ptr<X11ClipboardOwner>(new X11ClipboardOwner(std::move(state)));
}

X11ClipboardOwner::X11ClipboardOwner(std::unique_ptr<State> state) : state_(std::move(state)) {
  thread_ = std::thread([this] {
    try {
      Run();
    } catch (...) {
      ReportFailure("thread", "剪贴板", std::current_exception());  // the clipboard goes quiet
    }
  });
}

X11ClipboardOwner::~X11ClipboardOwner() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  [[maybe_unused]] auto written = write(state_->wake[1], "x", 1);
  thread_.join();
  XDestroyWindow(state_->display, state_->window);
  XSync(state_->display, False);
  X11ErrorTrap::Forget(state_->display);
  XCloseDisplay(state_->display);
  close(state_->wake[0]);
  close(state_->wake[1]);
}

void X11ClipboardOwner::RunOnOwner(const std::function<void()>& command) {
  bool done = false;
  {
    std::lock_guard lock(mutex_);
    commands_.push_back([&] {
      command();
      std::lock_guard inner(mutex_);
      done = true;
      changed_.notify_all();
    });
  }
  [[maybe_unused]] auto written = write(state_->wake[1], "x", 1);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return done; });
}

namespace {

// Answers another program's request for the clipboard; true when it took the text.
bool Serve(Display* d, const XSelectionRequestEvent& request, bool owns, Time owned_since,
           const std::string& text, Atom clipboard, Atom targets, Atom utf8_string, Atom text_atom) {
  XEvent notify{};
  notify.xselection.type = SelectionNotify;
  notify.xselection.requestor = request.requestor;
  notify.xselection.selection = request.selection;
  notify.xselection.target = request.target;
  notify.xselection.time = request.time;
  notify.xselection.property = None;
  const Atom property = request.property != None ? request.property : request.target;
  const bool current =
      request.time == CurrentTime || owned_since == CurrentTime || request.time >= owned_since;
  long max_units = XExtendedMaxRequestSize(d);
  if (max_units == 0) max_units = XMaxRequestSize(d);
  const auto max_bytes = static_cast<std::size_t>(max_units) * 4 - 256;
  bool fetched = false;
  X11ErrorTrap trap(d);
  if (request.selection == clipboard && owns && current) {
    if (request.target == targets) {
      Atom offered[] = {targets, utf8_string, XA_STRING, text_atom};
      XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(offered), 4);
      notify.xselection.property = property;
    } else if ((request.target == utf8_string || request.target == text_atom ||
                request.target == XA_STRING) &&
               text.size() <= max_bytes) {
      const Atom type = request.target == XA_STRING ? XA_STRING : utf8_string;
      XChangeProperty(d, request.requestor, property, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
      notify.xselection.property = property;
      fetched = true;
    }
  }
  XSendEvent(d, request.requestor, False, NoEventMask, &notify);
  return !trap.Failed() && fetched;
}

}  // namespace

void X11ClipboardOwner::Run() {
  State& s = *state_;
  const auto dispatch = [this, &s](XEvent& event) {
    if (event.type == SelectionRequest) {
      if (Serve(s.display, event.xselectionrequest, s.owns, s.owned_since, s.owned_text, s.clipboard,
                s.targets, s.utf8_string, s.text)) {
        std::lock_guard lock(mutex_);
        fetched_generation_ = generation_;
        changed_.notify_all();
      }
    } else if (event.type == SelectionClear && event.xselectionclear.selection == s.clipboard) {
      s.owns = false;
      s.owned_text.clear();
    }
  };
  s.dispatch = dispatch;
  for (;;) {
    std::deque<std::function<void()>> commands;
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
      commands.swap(commands_);
    }
    for (auto& command : commands) command();
    while (XPending(s.display) > 0) {
      XEvent event;
      XNextEvent(s.display, &event);
      dispatch(event);
    }
    pollfd fds[2] = {{ConnectionNumber(s.display), POLLIN, 0}, {s.wake[0], POLLIN, 0}};
    poll(fds, 2, -1);
    char drain[64];
    while (read(s.wake[0], drain, sizeof drain) > 0) {
    }
  }
}

std::string X11ClipboardOwner::Text() {
  std::string result;
  RunOnOwner([this, &result] {
    State& s = *state_;
    const Window owner = XGetSelectionOwner(s.display, s.clipboard);
    if (owner == s.window) {
      result = s.owns ? s.owned_text : std::string();
      return;
    }
    if (owner == None) return;
    for (Atom target : {s.utf8_string, static_cast<Atom>(XA_STRING)}) {
      XDeleteProperty(s.display, s.window, s.transfer);
      XConvertSelection(s.display, s.clipboard, target, s.transfer, s.window, CurrentTime);
      XFlush(s.display);
      XEvent answer;
      const auto is_answer = [&s](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.requestor == s.window &&
               e.xselection.selection == s.clipboard;
      };
      if (!WaitForEvent(s.display, std::chrono::steady_clock::now() + kFetchTimeout, is_answer, &answer,
                        s.dispatch)) {
        return;  // the owner does not answer
      }
      if (answer.xselection.property == None) continue;
      Atom type = None;
      auto value = ReadProperty(s.display, s.window, s.transfer, AnyPropertyType, &type, true);
      if (!value) continue;
      if (type == s.incr) {
        // The text comes in pieces, each announced by a new value of the property.
        value->clear();
        for (;;) {
          const auto is_piece = [&s](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.window == s.window &&
                   e.xproperty.atom == s.transfer && e.xproperty.state == PropertyNewValue;
          };
          if (!WaitForEvent(s.display, std::chrono::steady_clock::now() + kFetchTimeout, is_piece, nullptr,
                            s.dispatch)) {
            return;
          }
          auto piece = ReadProperty(s.display, s.window, s.transfer, AnyPropertyType, nullptr, true);
          if (!piece || piece->empty()) break;
          value->append(*piece);
        }
      }
      result = target == XA_STRING ? Latin1ToUtf8(*value) : *value;
      return;
    }
  });
  return result;
}

bool X11ClipboardOwner::SetText(const std::string& text) {
  bool owned = false;
  RunOnOwner([this, &text, &owned] {
    State& s = *state_;
    // A real server time stamp for the ownership: append nothing to a property and read
    // the time of its change.
    XChangeProperty(s.display, s.window, s.timestamp, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    XFlush(s.display);
    XEvent changed;
    const auto is_stamp = [&s](const XEvent& e) {
      return e.type == PropertyNotify && e.xproperty.window == s.window && e.xproperty.atom == s.timestamp;
    };
    Time now = CurrentTime;
    if (WaitForEvent(s.display, std::chrono::steady_clock::now() + kFetchTimeout, is_stamp, &changed,
                     s.dispatch)) {
      now = changed.xproperty.time;
    }
    XSetSelectionOwner(s.display, s.clipboard, s.window, now);
    owned = XGetSelectionOwner(s.display, s.clipboard) == s.window;
    if (!owned) return;
    s.owns = true;
    s.owned_since = now;
    s.owned_text = text;
    std::lock_guard lock(mutex_);
    ++generation_;
  });
  return owned;
}

bool X11ClipboardOwner::WaitUntilFetched(std::chrono::milliseconds timeout, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, stop, timeout,
                           [this] { return generation_ != 0 && fetched_generation_ == generation_; });
}

}  // namespace lq::platform
