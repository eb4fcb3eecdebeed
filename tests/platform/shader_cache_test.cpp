// The shader cache's environment: a folder with room gets the cache, a full file system (a
// small tmpfs of the test's own, filled) and a folder that cannot be made turn it off; what is
// set reaches a child process.
#include "platform/shader_cache.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace lq::platform {
namespace {

namespace fs = std::filesystem;
using Environment = std::vector<std::pair<std::string, std::string>>;

const Environment kOff = {{"MESA_SHADER_CACHE_DISABLE", "true"}, {"MESA_GLSL_CACHE_DISABLE", "true"}};

class ShaderCache : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lq_shader_cache_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root_;
};

TEST_F(ShaderCache, AFolderWithRoomGetsTheCacheAndIsMadeOwnerOnly) {
  const std::string folder = (root_ / "cache" / "lqplan" / "mesa_shader_cache").string();
  EXPECT_EQ(ShaderCacheEnvironment(folder), (Environment{{"MESA_SHADER_CACHE_DIR", folder}}));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(folder));  // the room probe is gone
}

TEST_F(ShaderCache, AFolderThatCannotBeMadeTurnsTheCacheOff) {
  std::ofstream(root_ / "file") << "a file where the folder would go";
  EXPECT_EQ(ShaderCacheEnvironment((root_ / "file" / "cache").string()), kOff);
  EXPECT_EQ(ShaderCacheEnvironment(""), kOff);
}

// A tmpfs of 4 MB in a mount namespace of a child of its own, filled to the last byte: no room
// for the cache. Needs the right to make a mount namespace (root, or user namespaces).
TEST_F(ShaderCache, AFullFileSystemTurnsTheCacheOff) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", root_.c_str(), "tmpfs", 0, "size=4m,mode=0700") != 0)
      ::_exit(77);
    const std::string folder = (root_ / "cache").string();
    // room for 4 MB now: a cache of 1 MB fits
    if (ShaderCacheEnvironment(folder, 1u << 20) != Environment{{"MESA_SHADER_CACHE_DIR", folder}})
      ::_exit(1);
    {
      std::ofstream fill(root_ / "fill", std::ios::binary);
      const std::string block(64 * 1024, 'x');
      while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
    }
    std::ofstream(root_ / "fill", std::ios::app) << 'x';  // the last bytes
    if (ShaderCacheEnvironment(folder, 1u << 20) != kOff) ::_exit(2);
    if (ShaderCacheEnvironment(folder, 4096) != kOff) ::_exit(3);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no cache with room; 2, 3: a cache on the full file system";
}

// What is applied is in the environment a child process starts with; a user's own choice stays.
TEST_F(ShaderCache, TheChoiceReachesChildProcessesAndTheUsersOwnStays) {
  const std::string folder = (root_ / "mesa").string();
  const auto child_sees = [&] {
    std::string seen;
    if (FILE* pipe =
            ::popen("printf '%s|%s' \"$MESA_SHADER_CACHE_DIR\" \"$MESA_SHADER_CACHE_DISABLE\"", "r")) {
      char buffer[512];
      while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) seen.append(buffer, got);
      ::pclose(pipe);
    }
    return seen;
  };
  for (const char* name : {"MESA_SHADER_CACHE_DIR", "MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"})
    ::unsetenv(name);
  ApplyShaderCacheEnvironment(folder);
  EXPECT_EQ(child_sees(), folder + "|");
  ::unsetenv("MESA_SHADER_CACHE_DIR");
  ::setenv("MESA_SHADER_CACHE_DISABLE", "false", 1);  // the user's own
  ApplyShaderCacheEnvironment(folder);
  EXPECT_EQ(child_sees(), "|false");
  ::unsetenv("MESA_SHADER_CACHE_DISABLE");
}

}  // namespace
}  // namespace lq::platform
