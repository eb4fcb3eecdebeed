#pragma once
// Which X clients count as a chat program's own when it fetches the clipboard. A program may
// talk to the X server over more than one connection (Electron and Chromium do, and every Wine
// program leaves the clipboard to its desktop process, explorer.exe, which serves and fetches
// it over an X connection of its own for every program of the same Wine server). The server
// tells each client's process (X-Resource's client ids); the process tells the rest (/proc).
#include <sys/types.h>

#include <compare>
#include <string>

struct _XDisplay;

namespace lq::platform {

// What a process is, as far as the clipboard rule asks.
struct ProcessFacts {
  pid_t pid = 0;  // 0: unknown
  // When it started, in clock ticks after the system's boot (/proc/PID/stat, field 22): the
  // kernel gives a process id again once its process is gone, never with the same start.
  unsigned long long start_time = 0;
  uid_t uid = static_cast<uid_t>(-1);
  bool wine = false;          // a process of Wine (its loader, or a Windows program's command line)
  bool wine_desktop = false;  // Wine's desktop process, explorer.exe, which holds the clipboard
  std::string wine_prefix;    // WINEPREFIX as it resolves ($HOME/.wine when unset); "" for no Wine
  bool operator==(const ProcessFacts&) const = default;
};

// One run of a program: its process and that process's start. What is learned of a program
// is kept for its run: an X client id, and in time a process id, goes to another program later.
struct ProcessRun {
  pid_t pid = 0;
  unsigned long long start_time = 0;
  auto operator<=>(const ProcessRun&) const = default;
};
inline ProcessRun RunOf(const ProcessFacts& facts) { return {facts.pid, facts.start_time}; }

// The process of the X client that made `xid` (any of its windows or other resources), by
// X-Resource 1.2; 0 when the server cannot tell (a remote client, no such client, no extension).
pid_t ClientProcess(_XDisplay* display, unsigned long xid);

// The facts of process `pid` read from `proc` (the /proc file system, or a copy of its layout);
// pid 0 when the process cannot be read.
ProcessFacts ReadProcessFacts(pid_t pid, const std::string& proc = "/proc");

// Whether a fetch by a client of process `fetcher` is a fetch of the chat whose window belongs
// to process `chat`: the same process, or the Wine desktop process of the chat's own Wine
// server (the same user and prefix).
bool FetchesForChat(const ProcessFacts& fetcher, const ProcessFacts& chat);

}  // namespace lq::platform
