#pragma once
// A private desktop for an end-to-end test: Xvfb with openbox on it, and what a user's tools
// (xprop, xdotool) read of it and do on it.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "command_output.h"
#include "eventually.h"
#include "groupsend/x_test_session.h"

namespace lq::e2e {

// The standard output of a shell command line run on `display`.
inline std::string RunOnDisplay(const std::string& display, const std::string& command) {
  return CommandOutput("DISPLAY=" + display + " " + command + " 2>/dev/null");
}

// The window ids a root window property lists (xprop -root), in its order.
inline std::vector<unsigned long> RootWindowList(const std::string& display, const std::string& property) {
  const std::string text = RunOnDisplay(display, "xprop -root " + property);
  std::vector<unsigned long> ids;
  const std::size_t hash = text.find('#');
  if (hash == std::string::npos) return ids;
  const std::regex hex("0x[0-9a-fA-F]+");
  const std::string listed = text.substr(hash);
  for (auto it = std::sregex_iterator(listed.begin(), listed.end(), hex); it != std::sregex_iterator(); ++it)
    ids.push_back(std::stoul(it->str(), nullptr, 16));
  return ids;
}

class DesktopSession {
 public:
  DesktopSession() : x_("1600x1200x24") {
    if (!x_.Ok()) {
      failure_ = "Xvfb did not start";
      return;
    }
    // openbox that ends before it manages the screen (it could not open the display, or died)
    // is started again, a few times, and the failure says what the X server was doing then.
    for (int attempt = 0; attempt < 3 && !managed_; ++attempt) {
      StartWindowManager();
      bool ended = false;
      managed_ = Eventually(std::chrono::seconds(60),
                            [&] {
                              ended = ended || WindowManagerEnded();
                              return ended || Managed();
                            }) &&
                 !ended && Managed();
      if (managed_) break;
      failure_ = "openbox did not manage " + Display() + (x_.Running() ? " (Xvfb running)" : " (Xvfb ended)");
      if (!ended || !x_.Running()) return;
    }
    if (managed_) failure_.clear();
  }
  ~DesktopSession() { EndWindowManager(); }
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  bool Ok() const { return x_.Ok() && managed_; }
  // Why Ok() is false.
  const std::string& Failure() const { return failure_; }
  const std::string& Display() const { return x_.Display(); }

  std::vector<unsigned long> Clients() const { return RootWindowList(Display(), "_NET_CLIENT_LIST"); }
  unsigned long Active() const {
    const std::vector<unsigned long> ids = RootWindowList(Display(), "_NET_ACTIVE_WINDOW");
    return ids.empty() ? 0 : ids.front();
  }
  std::string Run(const std::string& command) const { return RunOnDisplay(Display(), command); }

 private:
  bool Managed() const { return !RootWindowList(Display(), "_NET_SUPPORTING_WM_CHECK").empty(); }
  void StartWindowManager() {
    wm_ = ::fork();
    if (wm_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::setenv("DISPLAY", x_.Display().c_str(), 1);
      std::freopen("/dev/null", "w", stdout);
      ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  bool WindowManagerEnded() {
    if (wm_ <= 0 || ::waitpid(wm_, nullptr, WNOHANG) != wm_) return wm_ <= 0;
    wm_ = -1;
    return true;
  }
  void EndWindowManager() {
    if (wm_ <= 0) return;
    ::kill(wm_, SIGTERM);
    ::waitpid(wm_, nullptr, 0);
    wm_ = -1;
  }

  lq::test::XvfbServer x_;
  pid_t wm_ = -1;
  bool managed_ = false;
  std::string failure_;
};

}  // namespace lq::e2e
