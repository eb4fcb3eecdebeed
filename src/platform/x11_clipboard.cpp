/*
 * Runs a clipboard owner on its own X connection and thread. Start opens the display, a wake pipe
 * and a 1x1 window, then starts the thread, whose Run loop runs queued commands, dispatches X
 * events and sleeps in poll. SetText and Restore reach that thread through RunOnOwner, which
 * queues a closure, writes a byte to the pipe and blocks on changed_. Own takes CLIPBOARD with a
 * server timestamp and resets the per-text records. Dispatch answers SelectionRequest with TARGETS
 * or a kept form, sends large data as INCR through ServeForm, and records fetches and Wine intakes
 * under mutex_.
 */
#include "platform/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "core/jobs/failure_report.h"
#include "core/jobs/thread_start.h"
#include "platform/x11_clipboard_state.h"
#include "platform/x11_connection_loss.h"
#include "platform/x11_support.h"

namespace lq::platform {

std::unique_ptr<X11ClipboardOwner> X11ClipboardOwner::Start(const char* display_name, std::string* error,
                                                            std::size_t keep_limit) {
  InitX11Threads();
  auto state = std::make_unique<State>();
  state->keep_limit = keep_limit;
  state->display = XOpenDisplay(display_name);
  if (!state->display) {
    if (error) *error = "无法连接 X 显示";
    return nullptr;
  }
  WatchXConnection(state->display);
  // The pipe is non-blocking so Run can drain it until read returns nothing, without stalling. The
  // destructor and RunOnOwner write a byte to it to pull Run out of poll.
  if (pipe2(state->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    XCloseDisplay(state->display);
    if (error) *error = "剪贴板无法建立";
    return nullptr;
  }
  Display* d = state->display;
  // The setup requests below run under the trap, and a reported failure does not stop the start.
  X11ErrorTrap trap(d);
  // This window owns the selection and carries the property whose change gives Own a server
  // timestamp.
  state->window = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
  // PropertyChangeMask on our own window delivers the PropertyNotify that Own waits for as its
  // timestamp.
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
    // running_ is set before the thread exists, so a RunOnOwner call made right after Start
    // returns is queued rather than refused.
    owner->running_ = true;
    owner->thread_ = StartThread([raw = owner.get()] {
      try {
        raw->Run();
      } catch (...) {
        ReportFailure("thread", "剪贴板", std::current_exception());
      }
      // Whether Run returns or throws, running_ goes false under the lock and every waiter wakes,
      // so a RunOnOwner caller never blocks on a dead thread.
      std::lock_guard lock(raw->mutex_);
      raw->running_ = false;
      raw->changed_.notify_all();
    });
  } catch (const std::exception&) {
    // Returning nullptr destroys owner. Its destructor finds thread_ not joinable and only
    // releases the window, display and pipe.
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
    // stop_ is set under the lock and the byte below wakes poll, so Run sees stop_ on its next
    // round and breaks. The X resources go only after the join, because the thread uses the same
    // Display.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  [[maybe_unused]] auto written = write(state_->wake[1], "x", 1);
  if (thread_.joinable()) thread_.join();
  XDestroyWindow(state_->display, state_->window);
  // XSync makes the window's destruction reach the server, and any error come back, before the
  // display is forgotten and closed.
  XSync(state_->display, False);
  X11ErrorTrap::Forget(state_->display);
  XCloseDisplay(state_->display);
  close(state_->wake[0]);
  close(state_->wake[1]);
}

// The queued wrapper sets done under mutex_ and notifies, so the wait ends on done or on running_
// going false. If the thread ends with the command still queued, false is returned. Because
// command and done are captured by reference, the caller must stay in this wait.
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
  // If the pipe is full the byte is dropped, but the pipe already holds bytes, so poll still
  // wakes.
  [[maybe_unused]] auto written = write(state_->wake[1], "x", 1);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return done || !running_; });
  return done;
}

// A requestor window needs its PropertyChangeMask while either an INCR transfer or a pending Wine
// intake still uses it. transfers is owner-thread state, so only intakes_ is read under the lock.
bool X11ClipboardOwner::StillWatched(unsigned long requestor) {
  const std::vector<IncrTransfer>& transfers = state_->transfers;
  if (std::any_of(transfers.begin(), transfers.end(),
                  [requestor](const IncrTransfer& t) { return t.requestor == requestor; }))
    return true;
  std::lock_guard lock(mutex_);
  return intakes_.Watches(requestor);
}

void X11ClipboardOwner::FinishServing() {
  State& s = *state_;
  // Dispatches the requests already queued at the server first, since they may start INCR
  // transfers.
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
    // Each wait ends at the earlier of the overall deadline and now plus kPollSliceMs, so stop_ is
    // checked again between slices.
    const auto slice =
        std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(kPollSliceMs));
    // A slice that ends without emptying transfers only ends the loop once the overall deadline
    // has passed.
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
  // Ping answers go to s.pings under the lock, and changed_ wakes whoever waits for them.
  if (event.type == ClientMessage) {
    std::lock_guard lock(mutex_);
    s.pings.Take(event);
    changed_.notify_all();
    return;
  }
  // Losing CLIPBOARD drops the held text and forms, so later requests are refused by the s.owns
  // test.
  if (event.type == SelectionClear && event.xselectionclear.selection == s.clipboard) {
    s.owns = false;
    s.owned_text.clear();
    s.forms.clear();
    return;
  }
  if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
    bool taken_in = false;
    {
      std::lock_guard lock(mutex_);
      // A deleted property first counts as a watched Wine intake, and that ends handling.
      // Otherwise it may be a requestor that took an INCR piece.
      taken_in = intakes_.Deleted(event.xproperty.window, event.xproperty.atom);
      if (taken_in) changed_.notify_all();
    }
    if (taken_in) {
      X11ErrorTrap trap(d);
      // The event mask is cleared only when no transfer or other pending intake still needs this
      // window.
      if (!StillWatched(event.xproperty.window)) XSelectInput(d, event.xproperty.window, NoEventMask);
      trap.Failed();
      return;
    }
    const auto it = std::find_if(s.transfers.begin(), s.transfers.end(), [&](const IncrTransfer& t) {
      return t.requestor == event.xproperty.window && t.property == event.xproperty.atom;
    });
    if (it == s.transfers.end()) return;
    X11ErrorTrap trap(d);
    // last_written means the closing zero-length piece was already put, and now it has been taken.
    // The transfer is therefore complete: it counts as a fetch and, for Wine's desktop process, as
    // text taken in.
    if (it->last_written) {
      if (it->serial != 0) Fetched(it->serial, it->generation, it->requestor);
      if (it->serial != 0 && RequestorProcess(it->requestor).wine_desktop) {
        std::lock_guard lock(mutex_);
        intakes_.Taken(it->generation, it->serial, RequestorProcess(it->requestor));
        changed_.notify_all();
      }
      const Window requestor = it->requestor;
      s.transfers.erase(it);
      if (!StillWatched(requestor)) XSelectInput(d, requestor, NoEventMask);
    } else {
      // Each piece is at most kIncrPiece bytes. Once offset reaches the end, size is 0 and the
      // empty property that ends an INCR transfer is written. For example, 10 bytes left under a
      // larger kIncrPiece gives a 10-byte piece, then a 0-byte one.
      const std::size_t size = std::min(kIncrPiece, it->text.size() - it->offset);
      PutItems(d, it->requestor, it->property, it->type, it->format, it->text.data() + it->offset, size);
      it->offset += size;
      if (size == 0) it->last_written = true;
    }
    // An X error here means the requestor window is gone. The transfer is searched for again
    // because the erase above may already have removed it.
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
  // None means refusal, unless a branch below sets the property.
  notify.xselection.property = None;
  // Following ICCCM, an obsolete client's None property means the target atom is used as the
  // property.
  const Atom property = request.property != None ? request.property : request.target;
  // A request is served when it is timed CurrentTime, when ownership has no real stamp, or when it
  // is not older than the stamp. For example, owned_since 5000 refuses a request timed 4999.
  const bool current =
      request.time == CurrentTime || s.owned_since == CurrentTime || request.time >= s.owned_since;
  const bool text_target = request.target == s.utf8_string || request.target == s.text ||
                           request.target == XA_STRING || request.target == s.mime_utf8 ||
                           request.target == s.mime_plain;
  // serial stays 0 for non-text targets. Intakes read 0 as a TARGETS answer, and Fetched is never
  // called with 0.
  std::uint64_t serial = 0;
  const unsigned long asking = RequestorClient(request.requestor);
  // Wine's desktop process takes in the list of targets of each new owner, and the text on a
  // paste: when it is done with each is watched.
  const bool wine_intake = (request.target == s.targets || text_target) && request.selection == s.clipboard &&
                           s.owns && current && RequestorProcess(request.requestor).wine_desktop;
  {
    std::lock_guard lock(mutex_);
    ++all_requests_;
    // Only text targets advance request_serial_. Every target stamps last_request_, keyed by the
    // asking client (0 when unknown).
    if (text_target) serial = ++request_serial_;
    last_request_[asking] = std::chrono::steady_clock::now();
    if (text_target) last_text_request_[asking] = serial;
    changed_.notify_all();
  }
  X11ErrorTrap trap(d);
  bool whole = false;
  if (request.selection == s.clipboard && s.owns && current && request.target == s.targets) {
    if (wine_intake) {
      std::lock_guard lock(mutex_);
      // The intake is registered before the reply goes out, so the requestor's deletion of it
      // cannot pass unseen.
      intakes_.Watch(d, request.requestor, property, s.owned_generation, 0,
                     RequestorProcess(request.requestor));
      changed_.notify_all();
    }
    std::vector<Atom> offered = {s.targets};
    // Plain text offers the five text targets, while kept forms are offered as they were kept.
    // TARGETS comes first either way.
    if (s.forms.empty())
      offered.insert(offered.end(), {s.utf8_string, XA_STRING, s.text, s.mime_utf8, s.mime_plain});
    for (const OwnedForm& f : s.forms) offered.push_back(f.target);
    // Format-32 data is passed as an array of Atom, which are long-sized, as Xlib expects.
    XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(offered.data()), static_cast<int>(offered.size()));
    notify.xselection.property = property;
  } else if (request.selection == s.clipboard && s.owns && current) {
    // The forms given back, each as it was kept (the text forms among them are fetches of the
    // text); else the text, in the text form asked for.
    Atom type = None;
    int format = 8;
    const std::string* data = nullptr;
    // With kept forms, only an exact target match is served. A text target absent from the forms
    // is refused.
    if (!s.forms.empty()) {
      const auto form = std::find_if(s.forms.begin(), s.forms.end(),
                                     [&request](const OwnedForm& f) { return f.target == request.target; });
      if (form != s.forms.end()) {
        type = form->type;
        format = form->format;
        data = &form->data;
      }
    } else if (text_target) {
      // STRING is labelled STRING, each MIME target is labelled with itself, and UTF8_STRING or
      // TEXT is labelled UTF8_STRING. Every case sends the bytes of owned_text.
      type = request.target == XA_STRING                                       ? XA_STRING
             : request.target == s.mime_utf8 || request.target == s.mime_plain ? request.target
                                                                               : s.utf8_string;
      data = &s.owned_text;
    }
    if (data) {
      if (wine_intake) {
        std::lock_guard lock(mutex_);
        intakes_.Watch(d, request.requestor, property, s.owned_generation, serial,
                       RequestorProcess(request.requestor));
      }
      // whole is false when the data went by INCR. That transfer records its fetch in the
      // PropertyNotify branch once its last piece is taken.
      whole = ServeForm(request.requestor, property, type, format, *data, serial);
      notify.xselection.property = property;
    }
  }
  // Every request gets a SelectionNotify, refused ones with property None.
  XSendEvent(d, request.requestor, False, NoEventMask, &notify);
  // A fetch is recorded only for a text request that was served whole with no X error.
  if (!trap.Failed() && whole && serial != 0) Fetched(serial, s.owned_generation, request.requestor);
}

// Puts the data on the requestor's property whole, or announces its size there and sends it in
// pieces, one each time the requestor deletes the property (INCR). True when it went whole.
bool X11ClipboardOwner::ServeForm(unsigned long requestor, unsigned long property, unsigned long type,
                                  int format, const std::string& data, std::uint64_t serial) {
  State& s = *state_;
  // Data above kIncrThreshold is announced as INCR: its byte count as one 32-bit item. The
  // requestor's PropertyChangeMask is selected before the announcement, so its first deletion is
  // seen.
  if (data.size() <= kIncrThreshold) {
    PutItems(s.display, requestor, property, type, format, data.data(), data.size());
    return true;
  }
  XSelectInput(s.display, requestor, PropertyChangeMask);
  long size = static_cast<long>(data.size());
  XChangeProperty(s.display, requestor, property, s.incr, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&size), 1);
  // The transfer starts at offset 0, so the first piece is written when the requestor deletes the
  // INCR property.
  s.transfers.push_back({requestor, property, type, format, data, 0, false, serial, s.owned_generation});
  return false;
}

void PutItems(Display* d, Window window, Atom property, Atom type, int format, const char* data,
              std::size_t bytes) {
  // For format 32 or 16 the bytes are repacked into longs or shorts, and a trailing partial item
  // is dropped. For example, 10 bytes at format 32 give items at 0 and 4, and a count of 10/4 = 2.
  const auto* raw = reinterpret_cast<const unsigned char*>(data);
  if (format == 32 || format == 16) {
    // Xlib takes items of 32 bits as longs and of 16 bits as shorts.
    const std::size_t unit = format == 32 ? 4 : 2;
    std::vector<long> longs;
    std::vector<short> shorts;
    for (std::size_t at = 0; at + unit <= bytes; at += unit) {
      if (format == 32) {
        std::uint32_t item = 0;
        std::memcpy(&item, data + at, unit);
        longs.push_back(static_cast<long>(item));
      } else {
        std::uint16_t item = 0;
        std::memcpy(&item, data + at, unit);
        shorts.push_back(static_cast<short>(item));
      }
    }
    raw = format == 32 ? reinterpret_cast<const unsigned char*>(longs.data())
                       : reinterpret_cast<const unsigned char*>(shorts.data());
    XChangeProperty(d, window, property, type, format, PropModeReplace, raw, static_cast<int>(bytes / unit));
    return;
  }
  XChangeProperty(d, window, property, type, 8, PropModeReplace, raw, static_cast<int>(bytes));
}

// Each round runs the commands queued so far outside the lock, dispatches the events Xlib already
// holds, then sleeps in poll on the X socket and the wake pipe.
void X11ClipboardOwner::Run() {
  State& s = *state_;
  for (;;) {
    std::deque<std::function<void()>> commands;
    {
      std::lock_guard lock(mutex_);
      // stop_ is checked before each batch, so commands queued after it are never run. Their
      // callers wake when running_ goes false.
      if (stop_) break;
      commands.swap(commands_);
    }
    for (auto& command : commands) command();
    // Events that Xlib has already buffered are invisible to poll, so they are all dispatched
    // before sleeping.
    while (XPending(s.display) > 0) {
      XEvent event;
      XNextEvent(s.display, &event);
      Dispatch(&event);
    }
    pollfd fds[2] = {{ConnectionNumber(s.display), POLLIN, 0}, {s.wake[0], POLLIN, 0}};
    poll(fds, 2, -1);
    char drain[64];
    // Draining the pipe lets the next poll block again.
    while (read(s.wake[0], drain, sizeof drain) > 0) {
    }
  }
}

bool X11ClipboardOwner::SetText(const std::string& text) {
  bool owned = false;
  // Passing no forms means Own serves the text in the default text targets. The result is false if
  // the thread has ended or ownership was refused.
  RunOnOwner([this, &text, &owned] { owned = Own(text, {}); });
  return owned;
}

// Every form is offered again as it was kept; a clipboard that held nothing is let go, so that
// it holds nothing again.
bool X11ClipboardOwner::Restore(const ClipboardContents& contents) {
  bool owned = false;
  RunOnOwner([this, &contents, &owned] {
    State& s = *state_;
    // For empty contents, serving is finished first, and CLIPBOARD is released only if this window
    // still owns it, leaving any other owner alone.
    if (!contents.owned) {
      FinishServing();
      if (XGetSelectionOwner(s.display, s.clipboard) == s.window)
        XSetSelectionOwner(s.display, s.clipboard, None, CurrentTime);
      XSync(s.display, False);  // let go before the caller goes on
      std::lock_guard lock(mutex_);
      s.owns = false;
      s.owned_text.clear();
      s.forms.clear();
      owned = true;
      return;
    }
    std::vector<OwnedForm> forms;
    for (const ClipboardTarget& target : contents.targets) {
      // Only formats 8, 16 and 32 fit in a property, so other forms are dropped.
      if (target.format != 8 && target.format != 16 && target.format != 32) continue;
      forms.push_back({XInternAtom(s.display, target.name.c_str(), False),
                       XInternAtom(s.display, target.type.c_str(), False), target.format, target.data});
    }
    // An owner may give its text without listing it: the text is offered all the same.
    const bool text_listed = std::any_of(forms.begin(), forms.end(), [&s](const OwnedForm& f) {
      return f.target == s.utf8_string || f.target == XA_STRING;
    });
    // If the kept forms lack UTF8_STRING and STRING, a nonempty text is added as UTF8_STRING. With
    // no forms at all, Dispatch serves the text in the default text targets instead.
    if (!forms.empty() && !text_listed && !contents.text.empty())
      forms.push_back({s.utf8_string, s.utf8_string, 8, contents.text});
    owned = Own(contents.text, std::move(forms));
  });
  return owned;
}

bool X11ClipboardOwner::Own(const std::string& text, std::vector<OwnedForm> forms) {
  State& s = *state_;
  // A paste of the text before still being served gets that text, whole, first.
  FinishServing();
  // A real server time stamp for the ownership: append nothing to a property and read
  // the time of its change.
  XChangeProperty(s.display, s.window, s.timestamp, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
  // Events that arrive while waiting for the stamp are passed to Dispatch, so requests that come
  // in meanwhile are still answered.
  XFlush(s.display);
  XEvent changed;
  const auto is_stamp = [&s](const XEvent& e) {
    return e.type == PropertyNotify && e.xproperty.window == s.window && e.xproperty.atom == s.timestamp;
  };
  // If the stamp does not come within kAnswerTimeout, ownership is taken at CurrentTime, and
  // Dispatch's currency test then accepts every request.
  Time now = CurrentTime;
  if (WaitForEvent(s.display, std::chrono::steady_clock::now() + kAnswerTimeout, is_stamp, &changed,
                   [this](XEvent& e) { Dispatch(&e); }))
    now = changed.xproperty.time;
  XSetSelectionOwner(s.display, s.clipboard, s.window, now);
  // Another client can hold the selection after the set, so ownership is confirmed by reading it
  // back.
  if (XGetSelectionOwner(s.display, s.clipboard) != s.window) return false;
  std::lock_guard lock(mutex_);
  s.owns = true;
  s.owned_since = now;
  s.owned_text = text;
  s.forms = std::move(forms);
  // Each successful Own starts a new generation, and fetches, intakes and requestor caches are per
  // generation. Intake windows that still carry an INCR transfer keep their mask.
  s.owned_generation = ++generation_;
  fetches_.clear();
  intakes_.Clear(s.display, [&s](unsigned long w) {
    return std::any_of(s.transfers.begin(), s.transfers.end(),
                       [w](const IncrTransfer& t) { return t.requestor == w; });
  });
  requestor_clients_.clear();  // window ids are used again once their windows are gone
  requestor_processes_.clear();
  return true;
}

void X11ClipboardOwner::TakeInRequests() {
  State& s = *state_;
  // XSync makes the server deliver every event caused so far, so requests it already held are
  // dispatched before returning.
  XSync(s.display, False);
  while (XPending(s.display) > 0) {
    XEvent event;
    XNextEvent(s.display, &event);
    Dispatch(&event);
  }
}

}  // namespace lq::platform
