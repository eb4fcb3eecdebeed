#include "core/files/owner_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lq {

namespace {

// `bytes` into `fd` (a file just created at `path`), flushed and closed; the file removed when
// it could not be written whole.
bool WriteWholeFile(int fd, const std::string& path, std::string_view bytes) {
  if (fd < 0) return false;
  bool ok = WriteAllBytes(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

}  // namespace

int CreateOwnerOnlyFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
  return CreateNewOwnerOnlyFile(path);
}

int CreateNewOwnerOnlyFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::fchmod(fd, 0600) != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return -1;
  }
  return fd;
}

bool WriteAllBytes(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool WriteOwnerOnlyFile(const std::string& path, const std::string& bytes) {
  return WriteWholeFile(CreateOwnerOnlyFile(path), path, bytes);
}

bool WriteNewOwnerOnlyFile(const std::string& path, std::string_view bytes) {
  return WriteWholeFile(CreateNewOwnerOnlyFile(path), path, bytes);
}

}  // namespace lq
