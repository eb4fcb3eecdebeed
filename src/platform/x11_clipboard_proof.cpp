// The paste proof: which program fetched which text and when, so a chat's own paste can be
// told from a clipboard manager's fetch, and what each program's paste takes.
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <algorithm>

#include "platform/x11_clipboard.h"
#include "platform/x11_clipboard_state.h"

namespace lq::platform {

namespace {
// How long a chat's program must leave the clipboard alone after its fetch before its paste
// counts as done: this many times as long as its fetch took after the key, within bounds.
constexpr int kQuietFactor = 4;
constexpr std::chrono::steady_clock::duration kLeastQuiet = std::chrono::milliseconds(250);
constexpr std::chrono::steady_clock::duration kMostQuiet = std::chrono::milliseconds(800);
// The while once the program has fetched as often as it did for a paste before.
constexpr std::chrono::steady_clock::duration kKnownQuiet = std::chrono::milliseconds(40);

}  // namespace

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
// machine waits longer. How often a program fetched for one paste is remembered for its run (process and
// start): once it has fetched that often, a short while suffices.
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
  // (a program whose process the server does not name has no habit kept)
  const ProcessRun run = RunOf(chat_process);
  const auto known = run.pid == 0 ? fetches_per_paste_.end() : fetches_per_paste_.find(run);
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
  if (run.pid == 0) return true;
  int& most = fetches_per_paste_[run];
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
