#pragma once
// Files the program writes for itself: created afresh and owner-only, whatever the umask.
#include <sys/types.h>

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

// What became of writing a whole file: nothing went wrong, or the step that failed and the
// system's error number.
struct FileWriteResult {
  enum class Step { None, Create, Write, Flush, Replace };
  Step failed = Step::None;
  int error = 0;  // errno of the failed step

  bool Ok() const { return failed == Step::None; }
  explicit operator bool() const { return Ok(); }
  // Why the write failed, as a user reads it (empty when it did not).
  std::string Reason() const;
};

// `bytes` into `path`, owner-only (0600 whatever the umask) and flushed to disk. The bytes go
// into a new file beside `path` that then takes its place in one step, so `path` holds either
// what it held before or all of `bytes`, never a part; a link at `path` is replaced, never
// followed. On failure what was at `path` stays as it was and nothing else is left behind.
FileWriteResult WriteOwnerOnlyFile(const std::string& path, std::string_view bytes);
// The same with the file's mode `mode` (whatever the umask): 0644 for a file other programs read.
FileWriteResult WriteFileInOneStep(const std::string& path, std::string_view bytes, mode_t mode);
// The same into a file created by CreateNewOwnerOnlyFile: false, and what was there left as it
// was, when something is at `path` already.
bool WriteNewOwnerOnlyFile(const std::string& path, std::string_view bytes);

}  // namespace lq
