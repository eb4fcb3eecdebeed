#include "platform/shader_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace lq::platform {

namespace {

// Makes `folder` and what is missing above it, new ones owner-only; whether it is a folder.
bool MakeFolder(const std::string& folder) {
  if (folder.empty()) return false;
  for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (at == std::string::npos) break;
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether `room` bytes can be allocated in `folder` now (a file of that size made, then removed).
bool HasRoom(const std::string& folder, std::size_t room) {
  const std::string probe = folder + "/.room-probe-" + std::to_string(::getpid());
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = ::posix_fallocate(fd, 0, static_cast<off_t>(room)) == 0;
  ::close(fd);
  ::unlink(probe.c_str());
  return ok;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ShaderCacheEnvironment(const std::string& folder,
                                                                        std::size_t room) {
  if (MakeFolder(folder) && HasRoom(folder, room)) return {{"MESA_SHADER_CACHE_DIR", folder}};
  return {{"MESA_SHADER_CACHE_DISABLE", "true"}, {"MESA_GLSL_CACHE_DISABLE", "true"}};
}

void ApplyShaderCacheEnvironment(const std::string& folder) {
  for (const char* chosen :
       {"MESA_SHADER_CACHE_DIR", "MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"}) {
    if (std::getenv(chosen) != nullptr) return;
  }
  for (const auto& [name, value] : ShaderCacheEnvironment(folder)) ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace lq::platform
