#pragma once
// A flag that long work polls to learn that it should stop. Set once, never cleared. Work that
// waits on a std::stop_token can link to it through StopToken().
#include <stop_token>

namespace lq {

class CancelToken {
 public:
  CancelToken() = default;
  CancelToken(const CancelToken&) = delete;
  CancelToken& operator=(const CancelToken&) = delete;

  bool IsCancelled() const { return source_.stop_requested(); }
  void Cancel() { source_.request_stop(); }
  std::stop_token StopToken() const { return source_.get_token(); }

 private:
  std::stop_source source_;
};

}  // namespace lq
