/*
 * Records, over two X connections, the KeyPress events the server delivers to the client that made
 * one window. The constructor builds a RECORD context on the control connection, enables it on the
 * data connection and starts a thread whose Run loop feeds replies through Intercept to Take. Take
 * sets recording_ or ended_ and appends each press's window under mutex_, waking the constructor's
 * wait on started_. The destructor disables the context and writes the stop pipe so the thread
 * ends, then joins it before freeing anything.
 */
#include "e2e/keys_delivered.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace lq::e2e {

namespace {

// The extension's callback: `self` is the KeysDelivered given to XRecordEnableContextAsync, so
// each reply reaches Take on the recording thread.
void Intercept(XPointer self, XRecordInterceptData* intercepted) {
  reinterpret_cast<KeysDelivered*>(self)->Take(intercepted);
}

}  // namespace

KeysDelivered::KeysDelivered(const std::string& display, unsigned long window) {
  control_ = XOpenDisplay(display.c_str());
  data_ = XOpenDisplay(display.c_str());
  int major = 0, minor = 0;
  if (control_ == nullptr || data_ == nullptr || !XRecordQueryVersion(control_, &major, &minor)) return;
  XRecordRange* range = XRecordAllocRange();
  if (range == nullptr) return;
  range->delivered_events.first = KeyPress;
  range->delivered_events.last = KeyPress;
  // A window's ID as client spec makes the server record the client that created that window.
  XRecordClientSpec client = window;
  context_ = XRecordCreateContext(control_, 0, &client, 1, &range, 1);
  XFree(range);
  if (context_ == 0 || ::pipe(stop_pipe_) != 0) return;
  // The control connection's requests reach the server before the data connection uses them.
  XSync(control_, False);
  if (!XRecordEnableContextAsync(data_, context_, &Intercept, reinterpret_cast<XPointer>(this))) return;
  thread_ = std::thread([this] { Run(); });
  // Recording once the server has said it started (its first reply).
  std::unique_lock lock(mutex_);
  // ok_ stays false when the thread ends before the start-of-data reply or 60 seconds pass without
  // it.
  ok_ = started_.wait_for(lock, std::chrono::seconds(60), [this] { return recording_ || ended_; }) &&
        recording_;
}

KeysDelivered::~KeysDelivered() {
  if (thread_.joinable()) {
    XRecordDisableContext(control_, context_);
    XFlush(control_);
    const char stop = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(stop_pipe_[1], &stop, 1);
    thread_.join();
  }
  if (context_ != 0) XRecordFreeContext(control_, context_);
  for (int fd : stop_pipe_)
    if (fd >= 0) ::close(fd);
  if (data_) XCloseDisplay(data_);
  if (control_) XCloseDisplay(control_);
}

std::vector<unsigned long> KeysDelivered::Windows() const {
  std::lock_guard lock(mutex_);
  return windows_;
}

void KeysDelivered::Run() {
  pollfd fds[2] = {{ConnectionNumber(data_), POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
  for (;;) {
    XRecordProcessReplies(data_);
    {
      std::lock_guard lock(mutex_);
      if (ended_) break;
    }
    // Blocks until the data connection has replies or the destructor writes the stop byte; a poll
    // error also ends the loop.
    if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) break;
  }
  std::lock_guard lock(mutex_);
  ended_ = true;
  started_.notify_all();
}

void KeysDelivered::Take(void* data) {
  auto* intercepted = static_cast<XRecordInterceptData*>(data);
  {
    std::lock_guard lock(mutex_);
    if (intercepted->category == XRecordStartOfData) recording_ = true;
    if (intercepted->category == XRecordEndOfData) ended_ = true;
    if (intercepted->category == XRecordFromServer && intercepted->data_len > 0) {
      const auto* event = reinterpret_cast<const xEvent*>(intercepted->data);
      // Masking with 0x7f drops the high bit set on events sent through SendEvent, so those
      // presses count too.
      if ((event->u.u.type & 0x7f) == KeyPress) windows_.push_back(event->u.keyButtonPointer.event);
    }
  }
  started_.notify_all();
  XRecordFreeData(intercepted);
}

}  // namespace lq::e2e
