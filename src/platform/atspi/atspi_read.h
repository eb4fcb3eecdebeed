#pragma once
// A program's focused object read through the desktop's accessibility bus (AT-SPI) with
// libatspi, as screen readers read it: GTK 3 and 4, Qt 5 and 6, Chromium and Electron with their
// accessibility on, and GTK 2 programs that load the bus's bridge module.
//
// libatspi keeps its connections to the programs on GLib's default main context: these reads
// belong in a process that owns that context alone and iterates it between reads
// (lqplan-atspi-reader), never in one whose toolkit iterates it too. One read at a time.
// The bus's switches (org.a11y.Status: IsEnabled, ScreenReaderEnabled) are the user's and their
// screen reader's: they are read by the programs, never set here.
#include <sys/types.h>

#include <chrono>

#include "core/platform/chat_desktop.h"
#include "platform/atspi/focused_input_line.h"

namespace lq::platform {

// Connects to the session's accessibility bus, each call to a program bounded by
// kAtspiCallTimeout; false when the session has no bus (then nothing is read).
bool ConnectToAccessibilityBus();

// What process `process` shows of its focused object, as ReadFocusedInput describes it, within
// `limit` (one call under way may outlast it by its own time-out).
InputView ReadFocusedObject(pid_t process, std::chrono::milliseconds limit);

}  // namespace lq::platform
