#pragma once
// For the benchmarks that measure how long a window of the real program leaves the X server
// waiting: a bare X client as the reference, a pinger (_NET_WM_PING every 5 ms, answered by a
// program's event loop on its main thread), and the CPU time of a process.
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace lq::bench {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The CPU time the process has used so far, all its threads, or only its main thread.
inline std::chrono::milliseconds CpuTime(pid_t pid, bool main_thread = false) {
  const std::string process = "/proc/" + std::to_string(pid);
  std::ifstream in(main_thread ? process + "/task/" + std::to_string(pid) + "/stat" : process + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::size_t after_name = text.rfind(')');
  if (after_name == std::string::npos) return {};
  std::istringstream fields(text.substr(after_name + 2));
  std::string field;
  long long user = 0, system = 0;
  for (int k = 3; k <= 15 && fields >> field; ++k) {
    if (k == 14) user = std::atoll(field.c_str());
    if (k == 15) system = std::atoll(field.c_str());
  }
  return std::chrono::milliseconds((user + system) * 1000 / ::sysconf(_SC_CLK_TCK));
}

// Waits until the process has used under 5% of a core for two seconds in a row (bounded).
inline bool WaitIdle(pid_t pid, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  std::vector<std::pair<Clock::time_point, std::chrono::milliseconds>> samples;
  while (Clock::now() < end) {
    samples.emplace_back(Clock::now(), CpuTime(pid));
    while (samples.size() > 1 && samples.back().first - samples[1].first >= 2s)
      samples.erase(samples.begin());
    const auto span = samples.back().first - samples.front().first;
    if (span >= 2s && (samples.back().second - samples.front().second) * 20 < span) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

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
    Clock::time_point sent;
  };
  Wait Longest(std::size_t k, Clock::time_point from, Clock::time_point to) const {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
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
    Clock::time_point sent;
    std::optional<Clock::time_point> answered;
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
    auto next = Clock::now();
    long sequence = 0;
    while (!stop_) {
      if (Clock::now() >= next) {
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
          pings_[k].push_back({Clock::now(), std::nullopt});
        }
        ++sequence;
        XFlush(display);
        next = std::max(next + 5ms, Clock::now());
      }
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
      pollfd fd{ConnectionNumber(display), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(std::clamp<long long>(wait.count(), 0, 5)));
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ClientMessage || event.xclient.message_type != protocols ||
            static_cast<Atom>(event.xclient.data.l[0]) != ping)
          continue;
        const auto answered = Clock::now();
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
