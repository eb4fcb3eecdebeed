#pragma once
// Where the GL driver (Mesa, loaded with the browser engine) keeps its shader cache. Mesa maps
// its cache index as a file; on a full file system a write into it ends the process with
// SIGBUS. So the program points the cache at its own cache folder when that folder has room,
// and turns the cache off otherwise. Set in the process's environment before any GL use, so
// the engine and every process it starts inherit it.
//
//   lq::platform::ApplyShaderCacheEnvironment(cache_folder + "/mesa_shader_cache");
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace lq::platform {

// The room the cache needs: its index and a first few shaders.
inline constexpr std::size_t kShaderCacheRoom = 8u << 20;

// The variables to set for a cache in `folder`: MESA_SHADER_CACHE_DIR=folder when the folder
// can be made (owner-only) and `room` bytes can be allocated in it; otherwise
// MESA_SHADER_CACHE_DISABLE=true (and the older name of the same switch).
std::vector<std::pair<std::string, std::string>> ShaderCacheEnvironment(const std::string& folder,
                                                                        std::size_t room = kShaderCacheRoom);

// Sets ShaderCacheEnvironment(folder) in the environment, unless the user has chosen a cache
// folder or turned the cache off already.
void ApplyShaderCacheEnvironment(const std::string& folder);

}  // namespace lq::platform
