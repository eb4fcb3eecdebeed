#pragma once
// A thread the program cannot do without could not start (the system has no thread to give):
// the program says so on the terminal and in a box, then ends with kThreadStartFailedExitCode.
// Threads it can do without are reported where they start, and the program runs on.
#include <QString>

namespace lq::ui {

inline constexpr int kThreadStartFailedExitCode = 71;  // sysexits' EX_OSERR: "can't fork"

// The caption of the box.
inline constexpr char kThreadStartFailedCaption[] = "无法启动线程";

// Writes `text` to stderr and shows it in a box (over no window) that waits for the user.
void TellThreadStartFailure(const QString& text);

}  // namespace lq::ui
