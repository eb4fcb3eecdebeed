#pragma once
// Where the X server delivered key presses: every KeyPress it sends to one client (the
// program that made a given window), with the window each went to, as the RECORD extension
// reports them. What a program's windows were sent, told by the server, not by the program.
#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;

namespace lq::e2e {

class KeysDelivered {
 public:
  // Records from now on the key presses delivered to the client that made `window`.
  KeysDelivered(const std::string& display, unsigned long window);
  ~KeysDelivered();
  KeysDelivered(const KeysDelivered&) = delete;
  KeysDelivered& operator=(const KeysDelivered&) = delete;
  // Whether the server records (it has the extension and took the context).
  bool Ok() const { return ok_; }
  // The windows the key presses so far went to, in order.
  std::vector<unsigned long> Windows() const;
  // What the extension hands over (an XRecordInterceptData), taken in on the recording thread.
  void Take(void* intercepted);

 private:
  void Run();

  ::_XDisplay* control_ = nullptr;
  ::_XDisplay* data_ = nullptr;
  unsigned long context_ = 0;
  bool ok_ = false;
  int stop_pipe_[2] = {-1, -1};
  mutable std::mutex mutex_;
  std::condition_variable started_;
  bool recording_ = false;
  bool ended_ = false;
  std::vector<unsigned long> windows_;
  std::thread thread_;
};

}  // namespace lq::e2e
