#include "platform/atspi_input.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>

#include "platform/atspi/focused_input_line.h"

extern char** environ;

namespace lq::platform {

namespace {

using Clock = std::chrono::steady_clock;

// The reader process, asked over one socket that is its standard input and output (a socket,
// so that a request to a reader gone raises no SIGPIPE in the program).
class Reader {
 public:
  void Use(std::string program) {
    std::lock_guard lock(mutex_);
    if (program == program_) return;
    End();
    program_ = std::move(program);
  }

  InputView Read(pid_t process, std::chrono::milliseconds limit) {
    std::lock_guard lock(mutex_);
    if (process <= 0 || program_.empty()) return {};
    // A reader that ended between reads (killed from outside) is replaced at once.
    if (pid_ > 0 && Ended()) End();
    Clock::duration allowance = limit + kAtspiCallTimeout;
    if (pid_ <= 0) {
      if (!Start()) return {};
      allowance += kFocusedInputReaderStart;
    }
    const std::string request = RequestLine({process, limit}) + '\n';
    std::optional<InputView> view;
    if (SendAll(request)) view = Answer(Clock::now() + allowance);
    if (view) return *view;
    // No answer in time, or the reader gone: the next read starts a fresh one.
    End();
    return {InputView::Kind::NoAnswer, {}};
  }

 private:
  bool Start() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    // The reader starts with no signal blocked, whatever the asking thread blocks.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    char* argv[] = {program_.data(), nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program_.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (failed != 0) {
      ::close(ends[0]);
      return false;
    }
    pid_ = pid;
    socket_ = ends[0];
    return true;
  }

  // Whether the reader has ended (and is reaped).
  bool Ended() {
    int status = 0;
    pid_t got;
    do got = ::waitpid(pid_, &status, WNOHANG);
    while (got < 0 && errno == EINTR);
    if (got == 0) return false;
    pid_ = -1;  // reaped, or not ours to wait for any more
    return true;
  }

  // Kills the reader (when it runs), reaps it, and forgets it.
  void End() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    pid_ = -1;
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    pending_.clear();
  }

  bool SendAll(const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t sent = ::send(socket_, text.data() + done, text.size() - done, MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent <= 0) return false;
      done += static_cast<std::size_t>(sent);
    }
    return true;
  }

  // The reader's answer line; nullopt when it did not come by `deadline`, the reader ended, or
  // what it wrote is no answer.
  std::optional<InputView> Answer(Clock::time_point deadline) {
    for (;;) {
      if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
        std::optional<InputView> view = ParseAnswerLine(std::string_view(pending_).substr(0, end));
        pending_.erase(0, end + 1);
        return view;
      }
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd watch{socket_, POLLIN, 0};
      const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return std::nullopt;
      char buffer[4096];
      const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return std::nullopt;
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  std::mutex mutex_;
  std::string program_;
  pid_t pid_ = -1;
  int socket_ = -1;
  std::string pending_;  // what the reader wrote past its last whole line
};

// Never destroyed: a read may be under way on another thread when the process ends. The reader
// sees its standard input end with the program and ends too.
Reader& TheReader() {
  static Reader* const reader = new Reader;
  return *reader;
}

}  // namespace

void UseFocusedInputReader(std::string program) { TheReader().Use(std::move(program)); }

InputView ReadFocusedInput(pid_t process, std::chrono::milliseconds limit) {
  return TheReader().Read(process, limit);
}

}  // namespace lq::platform
