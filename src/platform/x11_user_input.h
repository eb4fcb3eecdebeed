#pragma once
// The user's input as the X server tells it apart from the program's own: the raw events of
// every input device (XInput 2), read on a connection and a thread of their own. An event of a
// real device (a keyboard, a mouse, a touch pad) is always the user's. One of an XTEST device
// (xdotool, a remote desktop, an on-screen keyboard, or this program) is the user's unless it
// came between the two marks the program sets around its own keys while it holds the server
// grab: no other client's request is served then, so no other program's XTEST input can be
// among them. No time window decides, so a wait for the server however long never turns the
// user's input into the program's.
//
//   auto input = X11UserInput::Start(display_name);
//   XGrabServer(d); input->MarkOwn(d, true); input->CatchUp(d, 1s); ...keys...;
//   input->MarkOwn(d, false); XUngrabServer(d);
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

struct _XDisplay;

namespace lq::platform {

class X11UserInput {
 public:
  // nullptr when the display cannot be opened or has no XInput 2.2, or no thread can be had for
  // its reader.
  static std::unique_ptr<X11UserInput> Start(const std::string& display_name);
  ~X11UserInput();
  X11UserInput(const X11UserInput&) = delete;
  X11UserInput& operator=(const X11UserInput&) = delete;

  // Marks, over the caller's connection `display`, the start (`own` true) or the end of the
  // program's own XTEST input. Call both under the caller's server grab.
  void MarkOwn(_XDisplay* display, bool own);
  // Waits until every input event the server handled before this call has been read and told
  // apart (a mark of the caller's connection comes back through the reader); false after
  // `timeout`. Works under the caller's server grab: the server still writes events out then.
  bool CatchUp(_XDisplay* display, std::chrono::milliseconds timeout);

  // When the reader last read an event of the user's (a key, a button, a motion or a touch);
  // a time long past when none came since the start.
  std::chrono::steady_clock::time_point LastUserInput() const;
  // How many keys the user has pressed since the start.
  std::uint64_t UserKeys() const;

 private:
  X11UserInput(_XDisplay* display, int opcode);
  void Read();
  void ReadDevices();
  void Take(_XDisplay* display, void* event);

  _XDisplay* display_;  // the reader's own connection
  int opcode_;          // XInputExtension's major opcode
  unsigned long mark_window_ = 0;
  unsigned long own_begin_ = 0;  // the atoms of the marks
  unsigned long own_end_ = 0;
  unsigned long catch_up_ = 0;
  int wake_[2] = {-1, -1};  // a pipe that ends the reader's wait
  std::set<int> xtest_devices_;

  mutable std::mutex mutex_;
  std::condition_variable caught_up_;
  int own_depth_ = 0;                  // marks of own input open now
  std::uint64_t catch_ups_asked_ = 0;  // marks asked for by CatchUp
  std::uint64_t catch_ups_seen_ = 0;   // and read back
  std::chrono::steady_clock::time_point last_user_{};
  std::uint64_t user_keys_ = 0;
  bool stop_ = false;
  std::thread reader_;
};

// The marks around the program's own keys, closed however the code inside ends (no marks
// without a reader).
class OwnInputMarks {
 public:
  OwnInputMarks(X11UserInput* input, _XDisplay* display) : input_(input), display_(display) {
    if (input_) input_->MarkOwn(display_, true);
  }
  ~OwnInputMarks() {
    if (input_) input_->MarkOwn(display_, false);
  }
  OwnInputMarks(const OwnInputMarks&) = delete;
  OwnInputMarks& operator=(const OwnInputMarks&) = delete;

 private:
  X11UserInput* input_;
  _XDisplay* display_;
};

}  // namespace lq::platform
