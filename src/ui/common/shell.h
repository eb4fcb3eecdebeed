#pragma once
// Opening an address in the default browser and starting another program, through one
// place that tests can watch instead of launching anything.
#include <QString>
#include <functional>

namespace lq::ui {

// Opens `url` in the default browser. An empty address opens nothing. Reports nothing.
void OpenInBrowser(const QString& url);
// Starts `command` (a program, optionally with arguments) detached. Returns whether it started:
// false for an empty command and for a program that cannot start (not found, not executable).
bool StartProgram(const QString& command);

// Test seam: while a recorder is set, the two calls above only report to it.
struct ShellSeam {
  enum class Action { OpenUrl, StartProgram };
  using Recorder = std::function<void(Action, const QString&)>;
  static void SetRecorder(Recorder recorder);  // empty recorder: launch for real again
};

}  // namespace lq::ui
