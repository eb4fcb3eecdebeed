#include "platform/x11_connection_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace lq::platform {

namespace {

std::mutex g_hook_mutex;
std::function<void()> g_before_end;
std::atomic<bool> g_ending{false};

void Say(const char* text) {
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

// Xlib calls it with the connection already unusable; it never returns.
int OnIoError(Display*) { EndForLostXServer("Xlib"); }

void OnIoErrorExit(Display*, void*) { EndForLostXServer("Xlib"); }

}  // namespace

void EndWhenXServerGoes(std::function<void()> before_end) {
  {
    std::lock_guard lock(g_hook_mutex);
    g_before_end = std::move(before_end);
  }
  XSetIOErrorHandler(&OnIoError);
}

void WatchXConnection(_XDisplay* display) {
  if (display) XSetIOErrorExitHandler(display, &OnIoErrorExit, nullptr);
}

void EndForLostXServer(const char* which) {
  if (g_ending.exchange(true)) {
    // Another thread is ending the program; this one waits for the process to go.
    for (;;) ::pause();
  }
  Say("lqplan: 与 X 显示服务器的连接已断开（");
  Say(which);
  Say("），程序结束\n");
  std::function<void()> hook;
  {
    std::lock_guard lock(g_hook_mutex);
    hook = g_before_end;
  }
  if (hook) hook();
  ::_exit(kXServerGoneExitCode);
}

}  // namespace lq::platform
