#pragma once
// A private X server (Xvfb) for one test program.
#include <sys/types.h>

#include <string>

namespace lq::test {

class XvfbServer {
 public:
  // Starts Xvfb on a free display with one screen of this size ("WxHxDepth"); Ok() tells
  // whether it came up.
  explicit XvfbServer(const std::string& screen = "1024x768x24");
  ~XvfbServer();
  bool Ok() const { return !display_.empty(); }
  const std::string& Display() const { return display_; }
  // Whether the server is still running; one that ended is reaped here.
  bool Running();

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace lq::test
