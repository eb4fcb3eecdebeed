#pragma once
// Files the program writes for itself: created afresh and owner-only, whatever the umask.
#include <cstddef>
#include <string>
#include <string_view>

namespace lq {

// Creates `path` for writing, owner-only (0600 whatever the umask) and exclusively: what was
// at that place is removed first, and the open fails if anything is put there before it
// (a link included). Returns the descriptor, -1 on failure.
int CreateOwnerOnlyFile(const std::string& path);
// Like CreateOwnerOnlyFile, but what is already at `path` stays: the open fails then.
int CreateNewOwnerOnlyFile(const std::string& path);

// Writes all of `bytes` to `fd`; false on a failed write.
bool WriteAllBytes(int fd, const char* bytes, std::size_t size);

// `bytes` into a file created by CreateOwnerOnlyFile, flushed to disk. False (and nothing
// left at `path`) when it could not be written whole.
bool WriteOwnerOnlyFile(const std::string& path, const std::string& bytes);
// The same into a file created by CreateNewOwnerOnlyFile: false, and what was there left as it
// was, when something is at `path` already.
bool WriteNewOwnerOnlyFile(const std::string& path, std::string_view bytes);

}  // namespace lq
