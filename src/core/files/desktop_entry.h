#pragma once
// The program's own desktop entry, for a copy that no package installed. KWin grants the Wayland
// interfaces an entry names (X-KDE-Wayland-Interfaces) only to the program its Exec line runs,
// so a copy unpacked anywhere writes the packaged entry with its own path in the Exec line into
// the user's folder of entries, under the program's app id.
#include <string>
#include <string_view>

#include "core/files/owner_only_file.h"

namespace lq {

// The app id: the entry's file name (without .desktop) and the id the windows carry.
inline constexpr char kDesktopEntryId[] = "io.github.lqplan.lqplan";

// `program` as one argument of an Exec line, written as the line's value is stored: quoted where
// it holds a reserved character, with ", `, $ and \ escaped inside the quotes, % doubled, and the
// value's own escapes (\\, \n, \t, \r) over that.
std::string DesktopExecArgument(const std::string& program);

// `packaged` (the entry as the package installs it) with its Exec line running `program` alone;
// empty when `packaged` has no Exec line or `program` is not valid UTF-8 (an entry is UTF-8).
std::string OwnDesktopEntry(std::string_view packaged, const std::string& program);

// The user's folder of entries: $XDG_DATA_HOME/applications, where XDG_DATA_HOME is set to an
// absolute path, else `home`/.local/share/applications.
std::string UserEntryFolder(const char* xdg_data_home, const std::string& home);

// What became of writing the entry.
struct DesktopEntryWrite {
  enum class Outcome {
    Written,       // the entry is there now
    AlreadyThere,  // the same bytes were there already
    Different,     // another file is there; left as it was
    Failed,        // the folder or the file could not be written (`failure` says why)
    NoEntry,       // no entry to write: the program's path cannot be written in one
  };
  Outcome outcome = Outcome::Failed;
  std::string path;  // the entry's full path
  FileWriteResult failure;
};

// `entry` as `folder`/<kDesktopEntryId>.desktop, mode 0644, in one step (the folder made where it
// is missing). A different file already there is replaced only when `replace`. An empty
// `entry` (what OwnDesktopEntry gives for a path it cannot write) writes nothing.
DesktopEntryWrite WriteDesktopEntry(const std::string& folder, const std::string& entry, bool replace);

}  // namespace lq
