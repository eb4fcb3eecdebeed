#pragma once
// A private X server (Xvfb) for one test program, and the fake messenger running on it.
#include <sys/types.h>

#include <string>
#include <vector>

namespace lq::test {

class XvfbServer {
 public:
  // Starts Xvfb on a free display with one screen of this size ("WxHxDepth"); Ok() tells
  // whether it came up.
  explicit XvfbServer(const std::string& screen = "1024x768x24");
  ~XvfbServer();
  bool Ok() const { return !display_.empty(); }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class FakeMessenger {
 public:
  FakeMessenger(const std::string& display, const std::string& log_path);
  ~FakeMessenger();
  bool Ok() const { return pid_ > 0; }
  // Sends one command line (fields joined by tabs) and returns the answer line.
  std::string Command(const std::vector<std::string>& fields);
  // "create": a top-level window; returns its id (0 on failure).
  unsigned long Create(const std::string& name, const std::string& class_name, const std::string& title,
                       const std::string& layout);
  // The log's lines so far.
  std::vector<std::string> LogLines() const;

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  std::string log_path_;
  std::string buffered_;
};

}  // namespace lq::test
