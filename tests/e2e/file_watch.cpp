// Loaded into the real program with LD_PRELOAD by the owner-only end-to-end test: it notes each
// file and folder the program (the process named lqplan) creates under the folder named by
// LQ_E2E_WATCH_DIR, with the mode it has the moment it is created, before a byte is written to
// it (and a file renamed into place, with its mode at that moment), one line each ("file 600
// /path" or "dir 700 /path") appended to LQ_E2E_WATCH_LOG. Every call goes on to the C library unchanged;
// other processes (the X server, the install script, the shell) only pass through.
#undef _FORTIFY_SOURCE
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using OpenAt = int (*)(int, const char*, int, ...);
OpenAt RealOpenAt() {
  static const OpenAt f = Next<OpenAt>("openat");
  return f;
}

// The watched folder (resolved) when this process is the program's; empty otherwise.
const std::string& WatchedFolder() {
  static const std::string folder = [] {
    const char* dir = getenv("LQ_E2E_WATCH_DIR");
    char exe[PATH_MAX] = {};
    if (dir == nullptr || readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return std::string();
    const char* base = strrchr(exe, '/');
    // The program, or its bet calculator's process.
    if (base == nullptr || (strcmp(base + 1, "lqplan") != 0 && strcmp(base + 1, "lqplan-calculator") != 0))
      return std::string();
    char resolved[PATH_MAX];
    return realpath(dir, resolved) != nullptr ? std::string(resolved) + "/" : std::string();
  }();
  return folder;
}

// Whether `path` (relative to `dirfd`) names nothing yet, for the program only.
bool Absent(int dirfd, const char* path) {
  if (WatchedFolder().empty() || path == nullptr) return false;
  struct stat info {};
  return fstatat(dirfd, path, &info, AT_SYMLINK_NOFOLLOW) != 0;
}

// Notes what `fd` is open on when it lies in the watched folder.
void Note(int fd) {
  const std::string& folder = WatchedFolder();
  if (fd < 0 || folder.empty()) return;
  char link[64];
  char path[PATH_MAX] = {};
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  struct stat info {};
  if (n <= 0 || fstat(fd, &info) != 0) return;
  if (std::string(path).compare(0, folder.size(), folder) != 0) return;
  char line[PATH_MAX + 32];
  const int size = snprintf(line, sizeof line, "%s %o %s\n", S_ISDIR(info.st_mode) ? "dir" : "file",
                            static_cast<unsigned>(info.st_mode & 07777), path);
  const char* log = getenv("LQ_E2E_WATCH_LOG");
  if (log == nullptr || size <= 0) return;
  const int out = RealOpenAt()(AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (out < 0) return;
  const ssize_t written = write(out, line, static_cast<size_t>(size));
  static_cast<void>(written);  // a line lost shows as a file missing from the list
  close(out);
}

// Notes the folder `path` (relative to `dirfd`) just made.
void NoteFolder(int dirfd, const char* path) {
  const int fd = RealOpenAt()(dirfd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  Note(fd);
  if (fd >= 0) close(fd);
}

mode_t ModeArgument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

// The open itself goes to openat, which is openat64 on the 64-bit systems the program runs on.
int Opened(int dirfd, const char* path, int flags, mode_t mode) {
  const bool created = (flags & O_CREAT) != 0 && Absent(dirfd, path);
  const int fd = RealOpenAt()(dirfd, path, flags, mode);
  if (created) Note(fd);
  return fd;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  return Opened(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  return Opened(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  return Opened(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  return Opened(dirfd, path, flags, mode);
}

int creat(const char* path, mode_t mode) { return open(path, O_WRONLY | O_CREAT | O_TRUNC, mode); }
int creat64(const char* path, mode_t mode) { return open64(path, O_WRONLY | O_CREAT | O_TRUNC, mode); }

FILE* fopen(const char* path, const char* how) {
  static const auto real = Next<FILE* (*)(const char*, const char*)>("fopen");
  const bool created = how != nullptr && how[0] != 'r' && Absent(AT_FDCWD, path);
  FILE* file = real(path, how);
  if (created && file != nullptr) Note(fileno(file));
  return file;
}

FILE* fopen64(const char* path, const char* how) {
  static const auto real = Next<FILE* (*)(const char*, const char*)>("fopen64");
  const bool created = how != nullptr && how[0] != 'r' && Absent(AT_FDCWD, path);
  FILE* file = real(path, how);
  if (created && file != nullptr) Note(fileno(file));
  return file;
}

int mkdir(const char* path, mode_t mode) {
  static const auto real = Next<int (*)(const char*, mode_t)>("mkdir");
  const int result = real(path, mode);
  if (result == 0 && !WatchedFolder().empty()) NoteFolder(AT_FDCWD, path);
  return result;
}

int mkdirat(int dirfd, const char* path, mode_t mode) {
  static const auto real = Next<int (*)(int, const char*, mode_t)>("mkdirat");
  const int result = real(dirfd, path, mode);
  if (result == 0 && !WatchedFolder().empty()) NoteFolder(dirfd, path);
  return result;
}

char* mkdtemp(char* pattern) {
  static const auto real = Next<char* (*)(char*)>("mkdtemp");
  char* result = real(pattern);
  if (result != nullptr && !WatchedFolder().empty()) NoteFolder(AT_FDCWD, result);
  return result;
}

int mkstemp(char* pattern) {
  static const auto real = Next<int (*)(char*)>("mkstemp");
  const int fd = real(pattern);
  if (!WatchedFolder().empty()) Note(fd);
  return fd;
}

int mkostemp(char* pattern, int flags) {
  static const auto real = Next<int (*)(char*, int)>("mkostemp");
  const int fd = real(pattern, flags);
  if (!WatchedFolder().empty()) Note(fd);
  return fd;
}

// A file written beside its place and renamed into it is noted under its new name too, with
// the mode it has the moment it is there.
int rename(const char* from, const char* to) {
  static const auto real = Next<int (*)(const char*, const char*)>("rename");
  const int result = real(from, to);
  if (result == 0 && !WatchedFolder().empty()) {
    const int fd = RealOpenAt()(AT_FDCWD, to, O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
    Note(fd);
    if (fd >= 0) close(fd);
  }
  return result;
}

}  // extern "C"
