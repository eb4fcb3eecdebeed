#include "platform/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

#include "core/jobs/failure_report.h"
#include "core/jobs/thread_start.h"
#include "platform/x11_connection_loss.h"
#include "platform/x11_support.h"
#include "platform/x11_window_ping.h"

namespace lq::platform {

namespace {
// How long another owner may take over each answer, and over its whole text.
constexpr auto kAnswerTimeout = std::chrono::milliseconds(1000);
constexpr auto kReadTimeout = std::chrono::milliseconds(5000);
// Texts above this size go in INCR pieces of kIncrPiece bytes.
constexpr std::size_t kIncrThreshold = 256 * 1024;
constexpr std::size_t kIncrPiece = 64 * 1024;
constexpr int kPollSliceMs = 20;
// How long a chat's program must leave the clipboard alone after its fetch before its paste
// counts as done: this many times as long as its fetch took after the key, within bounds.
constexpr int kQuietFactor = 4;
constexpr std::chrono::steady_clock::duration kLeastQuiet = std::chrono::milliseconds(250);
constexpr std::chrono::steady_clock::duration kMostQuiet = std::chrono::milliseconds(800);
// The while once the program has fetched as often as it did for a paste before.
constexpr std::chrono::steady_clock::duration kKnownQuiet = std::chrono::milliseconds(40);

// Reads events until one fits `wanted`, the deadline passes or `stop` is requested; every
// other event goes to `other`.
bool WaitForEventOrStop(Display* d, std::chrono::steady_clock::time_point deadline, std::stop_token stop,
                        const std::function<bool(const XEvent&)>& wanted, XEvent* found,
                        const std::function<void(XEvent&)>& other) {
  for (;;) {
    const auto slice =
        std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(kPollSliceMs));
    if (WaitForEvent(d, slice, wanted, found, other)) return true;
    if (stop.stop_requested() || std::chrono::steady_clock::now() >= deadline) return false;
  }
}
}  // namespace

// A text going to one requestor in pieces.
struct IncrTransfer {
  Window requestor = 0;
  Atom property = None;
  Atom type = None;
  std::string text;
  std::size_t offset = 0;
  bool last_written = false;  // the empty piece that ends it has been written
  std::uint64_t serial = 0;
  std::uint64_t generation = 0;
};

// Everything the owner thread works with; only that thread touches it after start.
struct X11ClipboardOwner::State {
  Display* display = nullptr;
  Window window = 0;
  Atom clipboard = None;
  Atom targets = None;
  Atom utf8_string = None;
  Atom text = None;
  Atom mime_utf8 = None;
  Atom mime_plain = None;
  Atom incr = None;
  Atom transfer = None;   // where fetched texts arrive
  Atom timestamp = None;  // a property appended to learn the server's time
  int wake[2] = {-1, -1};
  bool owns = false;
  Time owned_since = CurrentTime;
  std::string owned_text;
  std::uint64_t owned_generation = 0;
  std::vector<IncrTransfer> transfers;
  // Pings to a chat that another process fetched for (Wine's desktop process): its answer says
  // the chat has taken the paste. Answers are kept under the owner's mutex.
  WindowPings pings;
  unsigned long last_ping = 0;
};

std::unique_ptr<X11ClipboardOwner> X11ClipboardOwner::Start(const char* display_name, std::string* error) {
  InitX11Threads();
  auto state = std::make_unique<State>();
  state->display = XOpenDisplay(display_name);
  if (!state->display) {
    if (error) *error = "无法连接 X 显示";
    return nullptr;
  }
  WatchXConnection(state->display);
  if (pipe2(state->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    XCloseDisplay(state->display);
    if (error) *error = "剪贴板无法建立";
    return nullptr;
  }
  Display* d = state->display;
  X11ErrorTrap trap(d);
  state->window = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(d, state->window, PropertyChangeMask);
  // A program's answer to a ping comes to the root window (for its watchers, or its children's).
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask | StructureNotifyMask);
  state->clipboard = XInternAtom(d, "CLIPBOARD", False);
  state->targets = XInternAtom(d, "TARGETS", False);
  state->utf8_string = XInternAtom(d, "UTF8_STRING", False);
  state->text = XInternAtom(d, "TEXT", False);
  state->mime_utf8 = XInternAtom(d, "text/plain;charset=utf-8", False);
  state->mime_plain = XInternAtom(d, "text/plain", False);
  state->incr = XInternAtom(d, "INCR", False);
  state->transfer = XInternAtom(d, "_LQ_CLIPBOARD_TRANSFER", False);
  state->timestamp = XInternAtom(d, "_LQ_CLIPBOARD_TIMESTAMP", False);
  trap.Failed();
  std::unique_ptr<X11ClipboardOwner> owner(new X11ClipboardOwner(std::move(state)));
  try {
    owner->running_ = true;
    owner->thread_ = StartThread([raw = owner.get()] {
      try {
        raw->Run();
      } catch (...) {
        ReportFailure("thread", "剪贴板", std::current_exception());
      }
      std::lock_guard lock(raw->mutex_);
      raw->running_ = false;
      raw->changed_.notify_all();
    });
  } catch (const std::exception&) {
    ReportFailure("thread", "剪贴板", std::current_exception());
    owner->running_ = false;
    if (error) *error = "剪贴板的线程无法启动";
    return nullptr;
  }
  return owner;
}

X11ClipboardOwner::X11ClipboardOwner(std::unique_ptr<State> state) : state_(std::move(state)) {}

X11ClipboardOwner::~X11ClipboardOwner() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  [[maybe_unused]] auto written = write(state_->wake[1], "x", 1);
  if (thread_.joinable()) thread_.join();
  XDestroyWindow(state_->display, state_->window);
  XSync(state_->display, False);
  X11ErrorTrap::Forget(state_->display);
  XCloseDisplay(state_->display);
  close(state_->wake[0]);
  close(state_->wake[1]);
}

bool X11ClipboardOwner::RunOnOwner(const std::function<void()>& command) {
  bool done = false;
  {
    std::lock_guard lock(mutex_);
    if (!running_) return false;
    commands_.push_back([&] {
      command();
      std::lock_guard inner(mutex_);
      done = true;
      changed_.notify_all();
    });
  }
  [[maybe_unused]] auto written = write(state_->wake[1], "x", 1);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return done || !running_; });
  return done;
}

void X11ClipboardOwner::Fetched(std::uint64_t serial, std::uint64_t generation, unsigned long requestor) {
  const unsigned long client = RequestorClient(requestor);
  const ProcessFacts process = RequestorProcess(requestor);
  std::lock_guard lock(mutex_);
  if (generation != generation_) return;
  fetches_.push_back({serial, generation, client, process, std::chrono::steady_clock::now()});
  changed_.notify_all();
}

const ProcessFacts& X11ClipboardOwner::RequestorProcess(unsigned long requestor) {
  const auto known = requestor_processes_.find(requestor);
  if (known != requestor_processes_.end()) return known->second;
  return requestor_processes_[requestor] = ReadProcessFacts(ClientProcess(state_->display, requestor));
}

bool X11ClipboardOwner::StillWatched(unsigned long requestor) {
  const std::vector<IncrTransfer>& transfers = state_->transfers;
  if (std::any_of(transfers.begin(), transfers.end(),
                  [requestor](const IncrTransfer& t) { return t.requestor == requestor; }))
    return true;
  std::lock_guard lock(mutex_);
  return intakes_.Watches(requestor);
}

unsigned long X11ClipboardOwner::RequestorClient(unsigned long requestor) {
  const auto known = requestor_clients_.find(requestor);
  if (known != requestor_clients_.end()) return known->second;
  const unsigned long client = ClientOf(requestor);
  requestor_clients_[requestor] = client;
  return client;
}

// The server gives each client a range of ids: a base and a mask of the bits the client
// chooses; every window a client makes has an id in its range.
unsigned long X11ClipboardOwner::ClientOf(unsigned long xid) {
  Display* d = state_->display;
  int event_base = 0;
  int error_base = 0;
  if (xid == 0 || !XResQueryExtension(d, &event_base, &error_base)) return 0;
  int count = 0;
  XResClient* clients = nullptr;
  if (!XResQueryClients(d, &count, &clients)) return 0;
  unsigned long base = 0;
  for (int i = 0; i < count && base == 0; ++i)
    if ((xid & ~clients[i].resource_mask) == clients[i].resource_base) base = clients[i].resource_base;
  XFree(clients);
  return base;
}

void X11ClipboardOwner::FinishServing() {
  State& s = *state_;
  TakeInRequests();
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
  const auto served = [this, &s](const XEvent& e) {
    XEvent event = e;
    Dispatch(&event);
    return s.transfers.empty();
  };
  while (!s.transfers.empty()) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    const auto slice =
        std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(kPollSliceMs));
    if (!WaitForEvent(s.display, slice, served, nullptr) && std::chrono::steady_clock::now() >= deadline)
      return;  // a requestor that stopped taking its pieces keeps no new text waiting
  }
}

// Answers another program's request for the clipboard, and writes the next INCR piece when a
// requestor has taken the one before.
void X11ClipboardOwner::Dispatch(void* raw_event) {
  State& s = *state_;
  XEvent& event = *static_cast<XEvent*>(raw_event);
  Display* d = s.display;
  if (event.type == ClientMessage) {
    std::lock_guard lock(mutex_);
    s.pings.Take(event);
    changed_.notify_all();
    return;
  }
  if (event.type == SelectionClear && event.xselectionclear.selection == s.clipboard) {
    s.owns = false;
    s.owned_text.clear();
    return;
  }
  if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
    bool taken_in = false;
    {
      std::lock_guard lock(mutex_);
      taken_in = intakes_.Deleted(event.xproperty.window, event.xproperty.atom);
      if (taken_in) changed_.notify_all();
    }
    if (taken_in) {
      X11ErrorTrap trap(d);
      if (!StillWatched(event.xproperty.window)) XSelectInput(d, event.xproperty.window, NoEventMask);
      trap.Failed();
      return;
    }
    const auto it = std::find_if(s.transfers.begin(), s.transfers.end(), [&](const IncrTransfer& t) {
      return t.requestor == event.xproperty.window && t.property == event.xproperty.atom;
    });
    if (it == s.transfers.end()) return;
    X11ErrorTrap trap(d);
    if (it->last_written) {
      Fetched(it->serial, it->generation, it->requestor);
      if (RequestorProcess(it->requestor).wine_desktop) {
        std::lock_guard lock(mutex_);
        intakes_.Taken(it->generation, it->serial, RequestorProcess(it->requestor));
        changed_.notify_all();
      }
      const Window requestor = it->requestor;
      s.transfers.erase(it);
      if (!StillWatched(requestor)) XSelectInput(d, requestor, NoEventMask);
    } else {
      const std::size_t size = std::min(kIncrPiece, it->text.size() - it->offset);
      XChangeProperty(d, it->requestor, it->property, it->type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(it->text.data() + it->offset),
                      static_cast<int>(size));
      it->offset += size;
      if (size == 0) it->last_written = true;
    }
    if (trap.Failed()) {
      const auto gone = std::find_if(s.transfers.begin(), s.transfers.end(), [&](const IncrTransfer& t) {
        return t.requestor == event.xproperty.window && t.property == event.xproperty.atom;
      });
      if (gone != s.transfers.end()) s.transfers.erase(gone);  // the requestor went away
    }
    return;
  }
  if (event.type != SelectionRequest) return;
  const XSelectionRequestEvent& request = event.xselectionrequest;
  XEvent notify{};
  notify.xselection.type = SelectionNotify;
  notify.xselection.requestor = request.requestor;
  notify.xselection.selection = request.selection;
  notify.xselection.target = request.target;
  notify.xselection.time = request.time;
  notify.xselection.property = None;
  const Atom property = request.property != None ? request.property : request.target;
  const bool current =
      request.time == CurrentTime || s.owned_since == CurrentTime || request.time >= s.owned_since;
  const bool text_target = request.target == s.utf8_string || request.target == s.text ||
                           request.target == XA_STRING || request.target == s.mime_utf8 ||
                           request.target == s.mime_plain;
  std::uint64_t serial = 0;
  const unsigned long asking = RequestorClient(request.requestor);
  // Wine's desktop process takes in the list of targets of each new owner, and the text on a
  // paste: when it is done with each is watched.
  const bool wine_intake = (request.target == s.targets || text_target) && request.selection == s.clipboard &&
                           s.owns && current && RequestorProcess(request.requestor).wine_desktop;
  {
    std::lock_guard lock(mutex_);
    ++all_requests_;
    if (text_target) serial = ++request_serial_;
    last_request_[asking] = std::chrono::steady_clock::now();
    if (text_target) last_text_request_[asking] = serial;
    changed_.notify_all();
  }
  X11ErrorTrap trap(d);
  bool whole = false;
  if (request.selection == s.clipboard && s.owns && current) {
    const Atom type = request.target == XA_STRING                                       ? XA_STRING
                      : request.target == s.mime_utf8 || request.target == s.mime_plain ? request.target
                                                                                        : s.utf8_string;
    if (request.target == s.targets) {
      if (wine_intake) {
        std::lock_guard lock(mutex_);
        intakes_.Watch(d, request.requestor, property, s.owned_generation, 0,
                       RequestorProcess(request.requestor));
        changed_.notify_all();
      }
      Atom offered[] = {s.targets, s.utf8_string, XA_STRING, s.text, s.mime_utf8, s.mime_plain};
      XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(offered), 6);
      notify.xselection.property = property;
    } else if (text_target && s.owned_text.size() <= kIncrThreshold) {
      if (wine_intake) {
        std::lock_guard lock(mutex_);
        intakes_.Watch(d, request.requestor, property, s.owned_generation, serial,
                       RequestorProcess(request.requestor));
      }
      XChangeProperty(d, request.requestor, property, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(s.owned_text.data()),
                      static_cast<int>(s.owned_text.size()));
      notify.xselection.property = property;
      whole = true;
    } else if (text_target) {
      // Announce the size, then a piece each time the requestor deletes the property.
      XSelectInput(d, request.requestor, PropertyChangeMask);
      long size = static_cast<long>(s.owned_text.size());
      XChangeProperty(d, request.requestor, property, s.incr, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&size), 1);
      s.transfers.push_back(
          {request.requestor, property, type, s.owned_text, 0, false, serial, s.owned_generation});
      notify.xselection.property = property;
    }
  }
  XSendEvent(d, request.requestor, False, NoEventMask, &notify);
  if (!trap.Failed() && whole) Fetched(serial, s.owned_generation, request.requestor);
}

void X11ClipboardOwner::Run() {
  State& s = *state_;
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
      Dispatch(&event);
    }
    pollfd fds[2] = {{ConnectionNumber(s.display), POLLIN, 0}, {s.wake[0], POLLIN, 0}};
    poll(fds, 2, -1);
    char drain[64];
    while (read(s.wake[0], drain, sizeof drain) > 0) {
    }
  }
}

std::optional<std::string> X11ClipboardOwner::Text(std::stop_token stop) {
  std::optional<std::string> result;
  RunOnOwner([this, &result, &stop] {
    State& s = *state_;
    const Window owner = XGetSelectionOwner(s.display, s.clipboard);
    if (owner == s.window) {
      result = s.owns ? s.owned_text : std::string();
      return;
    }
    result = std::string();  // no owner, or one that has no text: the clipboard holds none
    if (owner == None) return;
    const auto other = [this](XEvent& e) { Dispatch(&e); };
    const auto read_deadline = std::chrono::steady_clock::now() + kReadTimeout;
    for (Atom target : {s.utf8_string, static_cast<Atom>(XA_STRING)}) {
      XDeleteProperty(s.display, s.window, s.transfer);
      XConvertSelection(s.display, s.clipboard, target, s.transfer, s.window, CurrentTime);
      XFlush(s.display);
      XEvent answer;
      const auto is_answer = [&s](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.requestor == s.window &&
               e.xselection.selection == s.clipboard;
      };
      // An owner may take the whole read's time over its answer (a busy program does).
      if (!WaitForEventOrStop(s.display, read_deadline, stop, is_answer, &answer, other)) {
        result.reset();  // the owner does not answer, or the read was stopped
        return;
      }
      if (answer.xselection.property == None) continue;
      Atom type = None;
      auto value = ReadProperty(s.display, s.window, s.transfer, AnyPropertyType, &type, true);
      if (!value) continue;
      if (type == s.incr) {
        // The text comes in pieces, each announced by a new value of the property; the read
        // ends with the empty piece, at the whole read's deadline, or when it is stopped.
        value->clear();
        for (;;) {
          const auto is_piece = [&s](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.window == s.window &&
                   e.xproperty.atom == s.transfer && e.xproperty.state == PropertyNewValue;
          };
          if (!WaitForEventOrStop(s.display, read_deadline, stop, is_piece, nullptr, other)) {
            result.reset();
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
    // A paste of the text before still being served gets that text, whole, first.
    FinishServing();
    // A real server time stamp for the ownership: append nothing to a property and read
    // the time of its change.
    XChangeProperty(s.display, s.window, s.timestamp, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    XFlush(s.display);
    XEvent changed;
    const auto is_stamp = [&s](const XEvent& e) {
      return e.type == PropertyNotify && e.xproperty.window == s.window && e.xproperty.atom == s.timestamp;
    };
    Time now = CurrentTime;
    if (WaitForEvent(s.display, std::chrono::steady_clock::now() + kAnswerTimeout, is_stamp, &changed,
                     [this](XEvent& e) { Dispatch(&e); }))
      now = changed.xproperty.time;
    XSetSelectionOwner(s.display, s.clipboard, s.window, now);
    owned = XGetSelectionOwner(s.display, s.clipboard) == s.window;
    if (!owned) return;
    std::lock_guard lock(mutex_);
    s.owns = true;
    s.owned_since = now;
    s.owned_text = text;
    s.owned_generation = ++generation_;
    fetches_.clear();
    intakes_.Clear(s.display, [&s](unsigned long w) {
      return std::any_of(s.transfers.begin(), s.transfers.end(),
                         [w](const IncrTransfer& t) { return t.requestor == w; });
    });
    requestor_clients_.clear();  // window ids are used again once their windows are gone
    requestor_processes_.clear();
  });
  return owned;
}

void X11ClipboardOwner::TakeInRequests() {
  State& s = *state_;
  XSync(s.display, False);
  while (XPending(s.display) > 0) {
    XEvent event;
    XNextEvent(s.display, &event);
    Dispatch(&event);
  }
}

// Requests already at the server are taken in first, so a fetch that was asked for before
// the mark is counted before it.
std::uint64_t X11ClipboardOwner::FetchMark() {
  std::uint64_t mark = 0;
  RunOnOwner([this, &mark] {
    TakeInRequests();
    std::lock_guard lock(mutex_);
    mark = request_serial_;
    mark_time_ = std::chrono::steady_clock::now();
  });
  return mark;
}

std::uint64_t X11ClipboardOwner::Requests() {
  std::uint64_t count = 0;
  RunOnOwner([this, &count] {
    TakeInRequests();
    std::lock_guard lock(mutex_);
    count = all_requests_;
  });
  return count;
}

// A Wine chat pastes what its Wine server's desktop process holds of the clipboard; that process
// drops the copy it kept once it has taken in the new owner's list of targets. Any other chat
// fetches from the owner itself.
bool X11ClipboardOwner::WaitUntilTakenIn(WindowHandle chat, std::chrono::milliseconds timeout,
                                         std::stop_token stop) {
  ProcessFacts chat_process;
  RunOnOwner([this, chat, &chat_process] {
    TakeInRequests();
    chat_process = ReadProcessFacts(ClientProcess(state_->display, chat));
  });
  if (!chat_process.wine) return true;
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, stop, timeout, [&] { return intakes_.TakenIn(generation_, chat_process); });
}

// The program that made the chat's window: its fetches are the chat's pastes. A clipboard
// manager or another reader fetching at the same moment is another client.
unsigned long X11ClipboardOwner::ChatClientOf(WindowHandle chat) { return ClientOf(chat); }

// A fetch is the chat's paste when a text (not the list of targets) was asked for after the
// mark by the chat's own X client (ChatClientOf), by another connection of its process, or by
// the desktop process of its Wine server, which hands the text on to it. A clipboard manager or
// another reader fetching at the same moment is not. Wine's desktop process drops what it held
// of the clipboard when the owner changes (see WaitUntilTakenIn) and asks for the text when a
// program of its server pastes: the chat has it once that process has taken the answer in (and
// the chat then answers a ping). When the chat's own client fetched, the paste is taken once that client has
// left the clipboard alone for a while after it: a program may fetch the text more than once
// for one paste (Chromium reads it as the key comes and again when its page pastes, tens to
// hundreds of milliseconds later), and a text changed before its last read is not pasted
// whole. The while grows with how long the program took over its first fetch, so a loaded
// machine waits longer. How often a program fetched for one paste is remembered: once it has
// fetched that often, a short while suffices.
bool X11ClipboardOwner::WaitUntilFetchedAfter(std::uint64_t mark, WindowHandle chat,
                                              std::chrono::milliseconds timeout, std::stop_token stop) {
  const auto began = std::chrono::steady_clock::now();
  unsigned long chat_client = 0;
  ProcessFacts chat_process;
  RunOnOwner([this, chat, &chat_client, &chat_process] {
    chat_client = ChatClientOf(chat);
    chat_process = ReadProcessFacts(ClientProcess(state_->display, chat));
  });
  if (chat_client == 0) return false;
  std::unique_lock lock(mutex_);
  std::chrono::steady_clock::time_point fetched{};
  int count = 0;
  const auto chat_fetches = [&] {
    count = 0;
    for (const Fetch& f : fetches_) {
      if (f.generation != generation_ || f.serial <= mark || f.client != chat_client) continue;
      if (count++ == 0) fetched = f.done;
    }
    return count;
  };
  // Another program of the chat's Wine server may have had the desktop process fetch this text
  // before the key (a clipboard viewer): the paste then takes what it holds without asking, and
  // what proves it is the chat's answer to a ping sent after the key, so any fetch of this text
  // by it counts.
  const auto fetched_for_chat = [&] {
    return std::any_of(fetches_.begin(), fetches_.end(), [&](const Fetch& f) {
      if (f.generation != generation_) return false;
      if (f.client == chat_client) return f.serial > mark;
      if (!FetchesForChat(f.process, chat_process)) return false;
      // Another connection of the chat's own process pastes only after the key, as its own
      // client does: a read before it (on the owner's change) is none.
      return f.process.wine_desktop || f.serial > mark;
    });
  };
  if (!changed_.wait_for(lock, stop, timeout, fetched_for_chat)) return false;
  if (chat_fetches() == 0) {
    // Wine's desktop process asked for the text on the paste (it dropped what it held of it when
    // the owner changed): the chat has it once that process has taken it in.
    const auto asked = std::find_if(fetches_.begin(), fetches_.end(), [&](const Fetch& f) {
      return f.generation == generation_ && f.serial > mark && f.process.wine_desktop &&
             FetchesForChat(f.process, chat_process);
    });
    const bool asked_on_paste = asked != fetches_.end();
    // From that request on the paste is under way, not in doubt: the rest of it (the process
    // taking the text in and handing it on, the chat answering) gets the whole limit again, so a
    // loaded machine that took long to come this far still sees it through.
    const auto deadline = asked_on_paste ? std::max(began + timeout, asked->done + timeout) : began + timeout;
    if (asked_on_paste && !changed_.wait_until(lock, stop, deadline, [&] {
          return intakes_.TextTakenIn(generation_, mark, chat_process);
        }))
      return false;
    lock.unlock();
    // The pasting chat waits for the desktop process to hand the text on, and meanwhile answers
    // pings but leaves its keys unread. The process hears of a new owner only once back in its
    // event loop, after it has handed the text on: its request for the targets of the same text
    // offered anew shows when. Its taking them in is no sign here: while the chat still holds
    // the Windows clipboard open the process cannot import them, and the deletion of the answer
    // then stays in its connection's output buffer until some later event wakes it.
    if (asked_on_paste && !ReofferedTargetsAsked(chat_process, deadline, stop)) return false;
    return PingAnswered(chat, deadline, stop);
  }
  const auto took = std::max(std::chrono::steady_clock::duration::zero(), fetched - mark_time_);
  const auto quiet =
      std::clamp<std::chrono::steady_clock::duration>(took * kQuietFactor, kLeastQuiet, kMostQuiet);
  const auto known = fetches_per_paste_.find(chat_client);
  const int expected = known == fetches_per_paste_.end() ? 0 : known->second;
  // A program that never leaves the clipboard alone has had its paste by the time limit.
  const auto give_up = std::max(began + timeout, fetched + kMostQuiet);
  for (;;) {
    const auto last = std::max(fetched, last_request_[chat_client]);
    // A program known to fetch more than once for a paste is waited for until it has fetched
    // as often (at most until the limit): on a loaded machine its later read may come long after
    // the first.
    const bool short_of_known = expected > 0 && chat_fetches() < expected;
    const auto wait = expected > 0 ? kKnownQuiet : quiet;
    const auto until = short_of_known ? give_up : std::min(last + wait, give_up);
    if (std::chrono::steady_clock::now() >= until) {
      // Its page has not read the text for the paste yet: a Return now would go before it.
      if (short_of_known) return false;
      break;
    }
    changed_.wait_until(lock, stop, until, [&] { return last_request_[chat_client] > last; });
    if (stop.stop_requested()) return false;
  }
  int& most = fetches_per_paste_[chat_client];
  most = std::max(most, chat_fetches());
  return true;
}

bool X11ClipboardOwner::ReofferedTargetsAsked(const ProcessFacts& chat_process,
                                              std::chrono::steady_clock::time_point deadline,
                                              std::stop_token stop) {
  std::string again;
  bool owns = false;
  RunOnOwner([this, &again, &owns] {
    owns = state_->owns;
    again = state_->owned_text;
  });
  if (!owns || std::chrono::steady_clock::now() >= deadline || !SetText(again)) return false;
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, stop, deadline,
                             [&] { return intakes_.TargetsAsked(generation_, chat_process); });
}

bool X11ClipboardOwner::AskedSince(std::uint64_t mark, WindowHandle chat) {
  unsigned long chat_client = 0;
  RunOnOwner([this, chat, &chat_client] {
    TakeInRequests();
    chat_client = ChatClientOf(chat);
  });
  std::lock_guard lock(mutex_);
  const auto asked = last_text_request_.find(chat_client);
  return chat_client != 0 && asked != last_text_request_.end() && asked->second > mark;
}

// Asks the chat's program for a _NET_WM_PING answer and waits for it; true too for a program
// that takes no pings (the fetch is all there is to see).
bool X11ClipboardOwner::PingAnswered(WindowHandle chat, std::chrono::steady_clock::time_point deadline,
                                     std::stop_token stop) {
  bool pinged = false;
  unsigned long stamp = 0;
  RunOnOwner([this, chat, &pinged, &stamp] {
    State& s = *state_;
    if (!s.pings.Pingable(s.display, chat)) return;
    stamp = ++s.last_ping;
    pinged = s.pings.Send(s.display, chat, stamp);
    XFlush(s.display);
  });
  if (!pinged) return true;
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, stop, deadline, [&] { return state_->pings.Answered(chat, stamp); });
}

}  // namespace lq::platform
