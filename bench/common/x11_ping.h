#pragma once
// How long a window leaves the X server waiting: a thread that pings windows with _NET_WM_PING
// every 5 ms (answered by a toolkit's event loop on its main thread) and notes when each ping
// was answered, and a bare X client in a process of its own that answers its pings at once, as
// the reference for what the X server and the machine's load cost.
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace lq::bench {

using PingClock = std::chrono::steady_clock;

inline int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// A bare X client in a process of its own: a window whose pings are answered at once, the way
// the toolkit answers them (the message sent back to the root window).
class BareClient {
 public:
  BareClient() {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::close(out[0]);
      Serve(out[1]);
      ::_exit(0);
    }
    ::close(out[1]);
    unsigned long window = 0;
    if (pid_ > 0 && ::read(out[0], &window, sizeof window) == sizeof window) window_ = window;
    ::close(out[0]);
  }
  ~BareClient() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  unsigned long Window() const { return window_; }

 private:
  static void Serve(int out) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    XSetErrorHandler(IgnoreXError);
    const ::Window root = DefaultRootWindow(display);
    const ::Window window = XCreateSimpleWindow(display, root, 0, 0, 100, 100, 0, 0, 0);
    Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    XSetWMProtocols(display, window, &ping, 1);
    XMapWindow(display, window);
    XSync(display, False);
    const unsigned long id = window;
    if (::write(out, &id, sizeof id) != sizeof id) return;
    ::close(out);
    for (;;) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != ClientMessage || event.xclient.message_type != protocols ||
          static_cast<Atom>(event.xclient.data.l[0]) != ping || event.xclient.window == root)
        continue;
      event.xclient.window = root;
      XSendEvent(display, root, False, StructureNotifyMask | SubstructureRedirectMask, &event);
      XFlush(display);
    }
  }

  pid_t pid_ = -1;
  unsigned long window_ = 0;
};

// Pings windows every 5 ms from a thread of its own and notes when each ping was sent and
// answered. An answer comes back as a message to the root window, which this client watches.
class Pinger {
 public:
  explicit Pinger(std::vector<unsigned long> windows)
      : windows_(std::move(windows)), pings_(windows_.size()) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Pinger() {
    stop_ = true;
    thread_.join();
  }
  bool Failed() const { return failed_; }

  // The longest time a ping to window `k` sent within [from, to] waited for its answer (a ping
  // still unanswered counts until now), and when that ping was sent.
  struct Wait {
    double ms = 0;
    PingClock::time_point sent;
  };
  Wait Longest(std::size_t k, PingClock::time_point from, PingClock::time_point to) const {
    std::lock_guard lock(mutex_);
    const auto now = PingClock::now();
    Wait longest{0, from};
    for (const Ping& ping : pings_[k]) {
      if (ping.sent < from || ping.sent > to) continue;
      const double ms =
          std::chrono::duration<double, std::milli>(ping.answered.value_or(now) - ping.sent).count();
      if (ms > longest.ms) longest = {ms, ping.sent};
    }
    return longest;
  }

 private:
  struct Ping {
    PingClock::time_point sent;
    std::optional<PingClock::time_point> answered;
  };

  void Run() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      failed_ = true;
      return;
    }
    XSetErrorHandler(IgnoreXError);
    const ::Window root = DefaultRootWindow(display);
    XSelectInput(display, root, StructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    auto next = PingClock::now();
    long sequence = 0;
    while (!stop_) {
      if (PingClock::now() >= next) {
        std::lock_guard lock(mutex_);
        for (std::size_t k = 0; k < windows_.size(); ++k) {
          XEvent event{};
          event.xclient.type = ClientMessage;
          event.xclient.window = windows_[k];
          event.xclient.message_type = protocols;
          event.xclient.format = 32;
          event.xclient.data.l[0] = static_cast<long>(ping);
          event.xclient.data.l[1] = sequence;
          event.xclient.data.l[2] = static_cast<long>(windows_[k]);
          XSendEvent(display, windows_[k], False, NoEventMask, &event);
          pings_[k].push_back({PingClock::now(), std::nullopt});
        }
        ++sequence;
        XFlush(display);
        next = std::max(next + std::chrono::milliseconds(5), PingClock::now());
      }
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - PingClock::now());
      pollfd fd{ConnectionNumber(display), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(std::clamp<long long>(wait.count(), 0, 5)));
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ClientMessage || event.xclient.message_type != protocols ||
            static_cast<Atom>(event.xclient.data.l[0]) != ping)
          continue;
        const auto answered = PingClock::now();
        const long k_sequence = event.xclient.data.l[1];
        std::lock_guard lock(mutex_);
        for (std::size_t k = 0; k < windows_.size(); ++k) {
          if (static_cast<unsigned long>(event.xclient.data.l[2]) != windows_[k]) continue;
          if (k_sequence >= 0 && k_sequence < static_cast<long>(pings_[k].size()) &&
              !pings_[k][k_sequence].answered)
            pings_[k][k_sequence].answered = answered;
        }
      }
    }
    XCloseDisplay(display);
  }

  const std::vector<unsigned long> windows_;
  mutable std::mutex mutex_;
  std::vector<std::vector<Ping>> pings_;  // by window, then by sequence number
  std::atomic<bool> stop_{false};
  std::atomic<bool> failed_{false};
  std::thread thread_;
};

}  // namespace lq::bench
