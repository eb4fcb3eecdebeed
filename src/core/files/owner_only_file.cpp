/*
 * Writes files owner-only or with a given mode, whatever the umask. WriteFileInOneStep writes a
 * scratch file beside the target, flushes it and renames it over the target, reporting the failing
 * step and errno in a FileWriteResult whose Reason turns them into user text.
 * CreateNewOwnerOnlyFile opens exclusively without following links, and WriteNewOwnerOnlyFile
 * writes through it, removing the file on a partial write.
 */
#include "core/files/owner_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lq {

namespace {

// `bytes` into `fd` (a file just created at `path`), flushed and closed; the file removed when
// it could not be written whole.
bool WriteWholeFile(int fd, const std::string& path, std::string_view bytes) {
  // A failed exclusive create gives -1 here and removes nothing, so whatever occupied `path`
  // stays.
  if (fd < 0) return false;
  bool ok = WriteAllBytes(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  // The close runs even after a failed write or sync, so the descriptor is never leaked.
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
  // The open's 0600 is masked by the umask; fchmod sets the mode exactly.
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
    // A write of zero bytes is taken as failure rather than retried forever.
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::string FileWriteResult::Reason() const {
  const char* step = "";
  switch (failed) {
    case Step::None:
      return {};
    case Step::Create:
      step = "无法在文件夹中创建文件";
      break;
    case Step::Write:
      step = "写入文件失败";
      break;
    case Step::Flush:
      step = "文件未能存入磁盘";
      break;
    case Step::Replace:
      step = "无法替换原有文件";
      break;
  }
  const char* why = nullptr;
  switch (error) {
    case EACCES:
    case EPERM:
      why = "没有写入权限";
      break;
    case EROFS:
      why = "文件系统只读";
      break;
    case ENOSPC:
      why = "磁盘空间不足";
      break;
    case EDQUOT:
      why = "超出磁盘配额";
      break;
    case ENOENT:
    case ENOTDIR:
      why = "文件夹不存在";
      break;
    case EISDIR:
      why = "同名的文件夹已存在";
      break;
    case EFBIG:
      why = "文件过大";
      break;
    case EIO:
      why = "磁盘读写错误";
      break;
    default:
      break;
  }
  std::string reason = std::string(step) + "：";
  if (why != nullptr) return reason + why;
  // An errno without its own text falls back to the system's message and the number.
  return reason + std::strerror(error) + " (" + std::to_string(error) + ")";
}

FileWriteResult WriteOwnerOnlyFile(const std::string& path, std::string_view bytes) {
  return WriteFileInOneStep(path, bytes, 0600);
}

FileWriteResult WriteFileInOneStep(const std::string& path, std::string_view bytes, mode_t mode) {
  using Step = FileWriteResult::Step;
  // The new file beside the old one: on the same file system, so the rename is one step.
  const std::size_t slash = path.rfind('/');
  // For "/a/b/f" the folder is "/a/b/" and the scratch "/a/b/.f.XXXXXX"; without a slash the
  // scratch lies in the working folder and "." serves only for the folder sync.
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string scratch = (slash == std::string::npos ? std::string() : folder) + "." + name + ".XXXXXX";
  const int fd = ::mkostemp(scratch.data(), O_CLOEXEC);
  if (fd < 0) return {Step::Create, errno};
  auto fail = [&](Step step, int error) {
    ::unlink(scratch.c_str());
    return FileWriteResult{step, error};
  };
  if (::fchmod(fd, mode) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(Step::Create, error);
  }
  // A zero-byte write leaves errno untouched, so it is cleared first and an unset errno is
  // reported as EIO.
  errno = 0;
  if (!WriteAllBytes(fd, bytes.data(), bytes.size())) {
    const int error = errno != 0 ? errno : EIO;
    ::close(fd);
    return fail(Step::Write, error);
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(Step::Flush, error);
  }
  // Close can report a delayed write error, counted as a failed flush.
  if (::close(fd) != 0) return fail(Step::Flush, errno);
  // rename replaces a link at `path` itself and leaves its target alone.
  if (::rename(scratch.c_str(), path.c_str()) != 0) return fail(Step::Replace, errno);
  // The folder's entry to disk too; a file system that cannot sync a folder keeps the file.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

bool WriteNewOwnerOnlyFile(const std::string& path, std::string_view bytes) {
  return WriteWholeFile(CreateNewOwnerOnlyFile(path), path, bytes);
}

}  // namespace lq
