#include "x_test_session.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace lq::test {

namespace {
// Reads one line from fd, waiting at most `seconds`.
bool ReadLine(int fd, std::string* buffered, std::string* line, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const auto end = buffered->find('\n');
    if (end != std::string::npos) {
      *line = buffered->substr(0, end);
      buffered->erase(0, end + 1);
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) return false;
    buffered->append(chunk, static_cast<std::size_t>(got));
  }
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}
}  // namespace

XvfbServer::XvfbServer(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const std::string fd_text = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string buffered, line;
  if (pid_ > 0 && ReadLine(fds[0], &buffered, &line, 20) && !line.empty()) display_ = ":" + line;
  close(fds[0]);
}

XvfbServer::~XvfbServer() { Stop(pid_); }

FakeMessenger::FakeMessenger(const std::string& display, const std::string& log_path) : log_path_(log_path) {
  std::remove(log_path.c_str());
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execl(LQ_FAKE_MESSENGER, LQ_FAKE_MESSENGER, "--display", display.c_str(), "--log", log_path.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  to_child_ = in[1];
  from_child_ = out[0];
  std::string line;
  if (pid > 0 && ReadLine(from_child_, &buffered_, &line, 20) && line == "ready") pid_ = pid;
}

FakeMessenger::~FakeMessenger() {
  if (to_child_ >= 0) {
    [[maybe_unused]] auto written = write(to_child_, "quit\n", 5);
    close(to_child_);
  }
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (from_child_ >= 0) close(from_child_);
}

std::string FakeMessenger::Command(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
  line += "\n";
  if (write(to_child_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "err\twrite";
  std::string answer;
  if (!ReadLine(from_child_, &buffered_, &answer, 20)) return "err\tno answer";
  return answer;
}

unsigned long FakeMessenger::Create(const std::string& name, const std::string& class_name,
                                    const std::string& title, const std::string& layout) {
  const std::string answer = Command({"create", name, class_name, title, layout});
  if (answer.rfind("ok\t", 0) != 0) return 0;
  return std::stoul(answer.substr(3));
}

std::vector<std::string> FakeMessenger::LogLines() const {
  std::vector<std::string> lines;
  std::ifstream in(log_path_);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace lq::test
