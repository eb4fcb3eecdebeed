#pragma once
// A program's focused object read through the desktop's accessibility bus (AT-SPI), as screen
// readers read it: GTK 3 and 4, Qt 5 and 6, Chromium and Electron with their accessibility on,
// and GTK 2 programs that load the bus's bridge module.
//
// The reads run in a process of their own, the reader lqplan-atspi-reader beside the program's
// modules (platform/atspi/atspi_read.h says why): started on the first read and kept for the
// next, asked one read at a time, each bus call of its bounded by a short time-out. A reader
// that does not answer within the read's limit (a program or a bus that hangs it) is killed
// and a fresh one started on the next read: a read costs the caller its limit, never much more,
// and the caller's thread (never the GUI thread) only waits.
// The bus's switches (org.a11y.Status: IsEnabled, ScreenReaderEnabled) are the user's and their
// screen reader's: they are read by the programs, never set here. Turned on for a send, they
// would make every running program build its accessibility tree at once and keep it; turned off
// afterwards, they would cut off a screen reader that came up meanwhile.
#include <sys/types.h>

#include <chrono>
#include <string>

#include "core/platform/chat_desktop.h"

namespace lq::platform {

// The reader's program file, among the program's modules.
inline constexpr char kFocusedInputReaderName[] = "lqplan-atspi-reader";

// A fresh reader connects to the bus before its first read: what its first answer may take
// besides the read's limit.
inline constexpr std::chrono::milliseconds kFocusedInputReaderStart{3000};

// The reader program the reads ask from now on (a reader of another program still running is
// ended). Until one is named, or when none lies there, nothing is read.
void UseFocusedInputReader(std::string program);

// What the program of process `process` shows of its focused object: the editable text with
// its contents; something else, named as the user reads the prompt it is part of (the title of
// the dialog or alert around it, else the question on a label beside it), else by its role and
// name; NotExposed when the process is not on the bus (or no bus runs, or the reader cannot be
// started) or shows no focused object; NoAnswer when it (or the bus, or the reader) did not
// answer every call within `limit`. Safe to call from any thread; one read at a time.
InputView ReadFocusedInput(pid_t process, std::chrono::milliseconds limit);

}  // namespace lq::platform
