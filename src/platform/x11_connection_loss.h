#pragma once
// The end of the program when the X server goes away (the user logs out, the server crashes or
// is killed). Every X connection of the program, Qt's and the desktop layer's, ends up here: the
// first thread to learn of the loss says so on stderr, runs the hook that closes what must be
// closed (the settings database), and ends the process at once with kXServerGoneExitCode.
// Nothing else runs after it (no exit handlers, no destructors racing with threads still inside
// Xlib), so the end is the same whichever thread, and however many of them, meet the loss.
//
//   lq::platform::EndWhenXServerGoes([&] { database.DbClose(); });  // after QApplication
//   lq::platform::WatchXConnection(display);                          // each connection opened
#include <functional>

struct _XDisplay;

namespace lq::platform {

// sysexits' EX_UNAVAILABLE: the service the program needs is gone.
inline constexpr int kXServerGoneExitCode = 69;

// Makes the program's handler the process's X I/O error handler (replacing the one a toolkit
// set before) and keeps `before_end` to run at the end. Call again to replace the hook; an
// empty hook runs nothing.
void EndWhenXServerGoes(std::function<void()> before_end);

// Ends the program on this connection's loss even when another library has replaced the
// process's I/O error handler by one that returns.
void WatchXConnection(_XDisplay* display);

// The end itself, for a connection that is not Xlib's (Qt's own xcb connection). Never returns;
// a second caller waits for the first one's end.
[[noreturn]] void EndForLostXServer(const char* which);

}  // namespace lq::platform
