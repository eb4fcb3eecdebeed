#pragma once
// Folders the program makes for itself: owner-only, whatever the umask.
#include <string>

namespace lq {

// Makes the folder `path` and each missing folder above it, every one it makes 0700 whatever
// the umask; folders already there stay as they are. Whether `path` is a folder afterwards
// (a link to a folder counts, as it would for a file written into it).
bool MakeOwnerOnlyFolders(const std::string& path);

}  // namespace lq
