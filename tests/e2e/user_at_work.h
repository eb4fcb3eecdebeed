#pragma once
// A user at work in a window of their own, over an X connection of their own: a click into the
// window and a line typed there (a word and Return) through XTEST, the word only once the click
// has given the window the input focus, as a user types once the caret is there. Armed, the
// user types their next line the moment a program asks the window manager to make one of the
// watched windows active (an EWMH _NET_ACTIVE_WINDOW request, which reaches every client that
// watches the root's children): their pause ends as the send moves on, at the worst moment.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace lq::e2e {

class UserAtWork {
 public:
  // `window`: the user's own window (it must be on top where it is clicked: 20,20 inside it);
  // `watched`: the windows whose activation ends an armed pause.
  UserAtWork(const std::string& display, unsigned long window, std::vector<unsigned long> watched);
  ~UserAtWork();
  UserAtWork(const UserAtWork&) = delete;
  UserAtWork& operator=(const UserAtWork&) = delete;

  bool Ok() const { return ok_; }
  // Types a line now.
  void TypeNow() { now_ = true; }
  // Types a line at the next request to make a watched window active.
  void Arm() { armed_ = true; }
  void Disarm() { armed_ = false; }
  // Lines typed so far, and lines that could not be (the window never got the focus).
  int Typed() const { return typed_; }
  int Failed() const { return failed_; }

 private:
  void Run(const std::string& display);

  unsigned long window_;
  std::vector<unsigned long> watched_;
  std::atomic<bool> ok_{false}, now_{false}, armed_{false}, quit_{false};
  std::atomic<int> typed_{0}, failed_{0};
  std::atomic<bool> started_{false};
  std::thread thread_;
};

}  // namespace lq::e2e
