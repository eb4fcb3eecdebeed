#pragma once
// A program that takes the CLIPBOARD selection and never answers a request for it, as a hung
// program does: a reader waits for it until its own time-out.
#include <string>

class SilentClipboardOwner {
 public:
  explicit SilentClipboardOwner(const std::string& display_name = {});
  ~SilentClipboardOwner();
  SilentClipboardOwner(const SilentClipboardOwner&) = delete;
  SilentClipboardOwner& operator=(const SilentClipboardOwner&) = delete;
  // Whether it holds the clipboard.
  bool Owns() const;

 private:
  void* display_ = nullptr;
  unsigned long window_ = 0;
};
