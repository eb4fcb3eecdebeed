#pragma once
// Opening an address in the default browser and starting another program, through one
// place that tests can watch instead of launching anything.
#include <QString>
#include <functional>

namespace lq::ui {

// Opens `url` in the default browser. An empty address opens nothing. Reports nothing.
void OpenInBrowser(const QString& url);
// Opens `url` in the user's browser through the desktop's opener (xdg-open), and calls
// `no_browser` on the main thread when no browser could start (the opener missing, or ending
// with a failure). The opener is not waited for.
void OpenInBrowser(const QString& url, std::function<void()> no_browser);
// Starts `command` (a program, optionally with arguments) detached. Returns whether it started:
// false for an empty command and for a program that cannot start (not found, not executable).
bool StartProgram(const QString& command);

// Test seam: while a recorder is set, the calls above only report to it.
struct ShellSeam {
  enum class Action { OpenUrl, StartProgram };
  using Recorder = std::function<void(Action, const QString&)>;
  static void SetRecorder(Recorder recorder);  // empty recorder: launch for real again
};

}  // namespace lq::ui
