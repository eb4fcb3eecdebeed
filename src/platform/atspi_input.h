#pragma once
// A program's focused object read through the desktop's accessibility bus (AT-SPI), as screen
// readers read it: GTK 3 and 4, Qt 5 and 6, Chromium and Electron with their accessibility on,
// and GTK 2 programs that load the bus's bridge module. Every read runs on a thread of this
// layer's own, each bus call bounded by a short time-out: a program that hangs costs the caller
// its limit, never more, and the caller's thread (never the GUI thread) only waits.
// The bus's switches (org.a11y.Status: IsEnabled, ScreenReaderEnabled) are the user's and their
// screen reader's: they are read by the programs, never set here. Turned on for a send, they
// would make every running program build its accessibility tree at once and keep it; turned off
// afterwards, they would cut off a screen reader that came up meanwhile.
#include <sys/types.h>

#include <chrono>

#include "core/platform/chat_desktop.h"

namespace lq::platform {

// How long one call to a program over the bus may take.
inline constexpr std::chrono::milliseconds kAtspiCallTimeout{400};

// What the program of process `process` shows of its focused object: the editable text with
// its contents; something else, named as the user reads the prompt it is part of (the title of
// the dialog or alert around it, else the question on a label beside it), else by its role and
// name; NotExposed when the process is not on the bus (or no bus runs) or shows no focused
// object; NoAnswer when it (or the bus) did not answer every call within `limit`.
InputView ReadFocusedInput(pid_t process, std::chrono::milliseconds limit);

}  // namespace lq::platform
