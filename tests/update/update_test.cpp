#include "core/update/update.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace lq {
namespace {

namespace fs = std::filesystem;

TEST(UpdateOffer, OnlyTheExactVersionText) {
  EXPECT_TRUE(IsUpdateOffered("2018.04"));
  for (const char* text : {"2018.04\r\n", "2018.05", "", " 2018.04", "2018.4"}) EXPECT_FALSE(IsUpdateOffered(text)) << text;
  EXPECT_EQ(VersionTextUrl(""), "");
  EXPECT_EQ(VersionTextUrl("http://127.0.0.1:8080/"), "http://127.0.0.1:8080/cq/gx.txt");
  EXPECT_EQ(DownloadUrl(""), "");
  EXPECT_EQ(DownloadUrl("http://h"),
            "http://h/down/%E8%93%9D%E6%99%B4%E9%9B%A8%E9%87%8D%E5%BA%86%E6%97%B6%E6%97%B6%E5%BD%A9%E8%AE%A1%E5%88%92"
            "%E8%BD%AF%E4%BB%B6.exe");
}

TEST(DownloadProgressTexts, BarLabelsAndCounter) {
  struct Case {
    double done, total;
    long long counter;
    int bar;
    const char* label1;
    const char* label2;
  };
  const double mb = 1048576.0;
  const Case cases[] = {
      {0, 0, 1, 0, "软件大小:0MB/ 已下载：0MB", "已耗时：1 / 秒"},
      {0.5 * mb, 0, 2, 0, "软件大小:0MB/ 已下载：0.5MB", "已耗时：2 / 秒"},
      {1.5 * mb, 2 * mb, 3, 75, "软件大小:2MB/ 已下载：1.5MB", "已耗时：3 / 秒"},
      {99996, 100000, 4, 100, "软件大小:0.095MB/ 已下载：0.095MB", "已耗时：4 / 秒"},  // 99.996 -> 100.00
      {33334.9, 100000, 5, 33, "软件大小:0.095MB/ 已下载：0.032MB", "已耗时：5 / 秒"},
      {2 * mb, 2 * mb, 6, 100, "软件大小:2MB/ 已下载：2MB", "已耗时：6 / 秒"},
      {1234567, 3 * mb, 7, 39, "软件大小:3MB/ 已下载：1.177MB", "已耗时：7 / 秒"},
  };
  for (const auto& c : cases) {
    const auto p = FormatDownloadProgress(c.done, c.total, c.counter);
    EXPECT_EQ(p.bar, c.bar) << c.done;
    EXPECT_EQ(p.label1, c.label1);
    EXPECT_EQ(p.label2, c.label2);
  }
}

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/lqupdateXXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ReleaseVerification, SignedFilePassesTamperedFails) {
  ASSERT_GE(sodium_init(), 0);
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
  sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
  TempDir dir;
  const std::string file = dir.path() + "/KRVTMD5.exe.tmp";
  const std::string content(200000, 'x');
  WriteFile(file, content);
  std::string sig(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(content.data()), content.size(), sk);
  EXPECT_TRUE(VerifyReleaseFile(file, sig, hex));

  unsigned char other_pk[crypto_sign_PUBLICKEYBYTES], other_sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(other_pk, other_sk);
  char other_hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
  sodium_bin2hex(other_hex, sizeof other_hex, other_pk, sizeof other_pk);
  EXPECT_FALSE(VerifyReleaseFile(file, sig, other_hex));
  EXPECT_FALSE(VerifyReleaseFile(file, sig, ""));
  EXPECT_FALSE(VerifyReleaseFile(file, sig.substr(1), hex));
  EXPECT_FALSE(VerifyReleaseFile(file, "", hex));
  EXPECT_FALSE(VerifyReleaseFile(dir.path() + "/missing", sig, hex));
  WriteFile(file, content + "y");
  EXPECT_FALSE(VerifyReleaseFile(file, sig, hex));
}

TEST(UpdateScript, QuotesEveryPath) {
  EXPECT_EQ(ShellQuote("a b"), "'a b'");
  EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
  const std::string script = UpdateScriptText("x$(id)", 42);
  EXPECT_NE(script.find("kill -0 42"), std::string::npos);
  EXPECT_NE(script.find("'x$(id)'"), std::string::npos);
}

// The script waits for the running program to end, replaces it keeping its mode, starts the
// new one and removes itself; a hostile program name changes nothing of that.
TEST(UpdateScript, ReplacesTheProgramAfterItEnds) {
  TempDir dir;
  const std::string name = "my prog $(touch PWNED) 'q';x";
  const std::string program = dir.path() + "/" + name;
  WriteFile(program, "#!/bin/sh\necho old > ran.txt\n");
  ::chmod(program.c_str(), 0751);
  const std::string fresh = "#!/bin/sh\necho new > ran.txt\n";
  WriteFile(dir.path() + "/KRVTMD5.exe.tmp", fresh);

  const pid_t running = fork();
  ASSERT_GE(running, 0);
  if (running == 0) {
    ::pause();
    _exit(0);
  }
  ASSERT_TRUE(WriteAndStartUpdateScript(dir.path(), name, running));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(ReadFile(program), "#!/bin/sh\necho old > ran.txt\n") << "replaced while the program still runs";
  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline &&
         (ReadFile(dir.path() + "/ran.txt") != "new\n" || fs::exists(dir.path() + "/5update.sh")))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadFile(dir.path() + "/ran.txt"), "new\n");
  EXPECT_EQ(ReadFile(program), fresh);
  struct stat st {};
  ASSERT_EQ(::stat(program.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_FALSE(fs::exists(dir.path() + "/KRVTMD5.exe.tmp"));
  EXPECT_FALSE(fs::exists(dir.path() + "/5update.sh"));
  EXPECT_FALSE(fs::exists(dir.path() + "/PWNED"));
  EXPECT_FALSE(fs::exists("PWNED"));
}

}  // namespace
}  // namespace lq
