// Feeds bytes to the request routine as the wire brings them: a server on 127.0.0.1 of the
// target's own answers each connection with the next part of the input (the parts split at
// "\n#next#\n", so one input is a redirect chain: a redirect to the same server, then another
// answer), and the real HttpRequest reads them with the chart sources' limits scaled down. It
// must not crash or read freed memory, must end within its deadline, and its text must be valid
// UTF-8 no longer than the cap allows.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/text/gbk.h"
#include "core/web/http_request.h"

namespace {

constexpr std::string_view kSeparator = "\n#next#\n";
constexpr std::size_t kCap = 256u << 10;

// Answers connections on an ephemeral port of 127.0.0.1 from a list of answers, one per
// connection in turn (the last one again once they run out), then closes the connection.
class WireServer {
 public:
  WireServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  int Port() const { return port_; }
  void SetAnswers(std::vector<std::string> answers) {
    std::lock_guard lock(mutex_);
    answers_ = std::move(answers);
    next_ = 0;
  }

 private:
  void Serve() {
    for (;;) {
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      std::string answer;
      {
        std::lock_guard lock(mutex_);
        if (!answers_.empty()) answer = answers_[std::min(next_++, answers_.size() - 1)];
      }
      // The request is read up to its blank line (or until the client stops sending).
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd p{connection, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) break;
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      for (std::size_t sent = 0; sent < answer.size();) {
        const ssize_t n = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::shutdown(connection, SHUT_WR);
      ::close(connection);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> answers_;
  std::size_t next_ = 0;
};

WireServer& Server() {
  static WireServer* server = new WireServer();  // lives as long as the process
  return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> answers;
  for (std::size_t at = 0;;) {
    const std::size_t end = input.find(kSeparator, at);
    answers.emplace_back(input.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos || answers.size() == 12) break;
    at = end + kSeparator.size();
  }
  WireServer& server = Server();
  server.SetAnswers(answers);
  lq::HttpRequestOptions options;
  std::string status;
  std::string bytes;
  options.status_text = &status;
  options.response_bytes = &bytes;
  options.deadline_ms = 3000;
  options.timeout_seconds = 2;
  options.max_response_bytes = kCap;
  const auto start = std::chrono::steady_clock::now();
  const std::string text =
      lq::HttpRequest("http://127.0.0.1:" + std::to_string(server.Port()) + "/a?b", options);
  if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10))
    __builtin_trap();  // past its deadline
  if (!lq::IsValidUtf8(text)) __builtin_trap();
  if (bytes.size() > kCap) __builtin_trap();
  return 0;
}
