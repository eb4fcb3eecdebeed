#include "app/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <utility>

namespace lq::app {

namespace {

int g_end_pipe[2] = {-1, -1};

// Async-signal-safe: one write, errno kept for the code the signal interrupted.
void OnEndSignal(int signal_number) {
  const int saved = errno;
  const char byte = static_cast<char>(signal_number);
  [[maybe_unused]] const ssize_t ignored = ::write(g_end_pipe[1], &byte, 1);
  errno = saved;
}

// The window system's own request to quit (the session manager's "die" at the session's end):
// the orderly end, instead of closing each window with its question.
class SystemQuitFilter final : public QObject {
 public:
  SystemQuitFilter(QObject* parent, std::function<void()> end) : QObject(parent), end_(std::move(end)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != parent() || event->type() != QEvent::Quit || !event->spontaneous()) return false;
    if (end_) end_();
    return true;
  }

 private:
  std::function<void()> end_;
};

}  // namespace

void EndInOrderOnSignals(QGuiApplication& app, std::function<void()> end, std::function<void()> save) {
  if (save) {
    // Asked before the session ends: keep what the exit keeps; the session's end then comes as
    // the manager's own request or as SIGTERM. Nothing is asked of the user here.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [save](QSessionManager&) { save(); });
  }
  app.installEventFilter(new SystemQuitFilter(&app, end));
  if (g_end_pipe[0] >= 0 || ::pipe2(g_end_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(g_end_pipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [end = std::move(end)] {
    char bytes[64];
    while (::read(g_end_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (end) end();
  });
  struct sigaction action {};
  action.sa_handler = &OnEndSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    // One the program was started to ignore (nohup, a background job) stays ignored.
    struct sigaction before {};
    if (::sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace lq::app
