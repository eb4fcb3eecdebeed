#include "core/files/owner_only_folder.h"

#include <sys/stat.h>

#include <cerrno>

namespace lq {

namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool MakeOwnerOnlyFolders(const std::string& path) {
  if (path.empty()) return false;
  if (IsFolder(path)) return true;
  // Each folder from the top down: those there are passed, the missing ones made.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string folder = path.substr(0, end);
    if (!folder.empty() && folder.back() != '/') {
      if (::mkdir(folder.c_str(), 0700) == 0) {
        // The umask may have taken bits away; the owner keeps all of his.
        if (::chmod(folder.c_str(), 0700) != 0) return false;
      } else if (errno != EEXIST) {
        return false;
      }
    }
    if (end == std::string::npos) break;
  }
  return IsFolder(path);
}

}  // namespace lq
