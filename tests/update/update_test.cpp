/*
 * Tests the self-update path: the exact version-text check and URL building, the download progress
 * texts, libsodium detached-signature checks of a release file, staging of the verified bytes into
 * an owner-only folder, and the shell script that swaps the program once it ends. The helpers
 * TempDir, WriteFile, ReadFile, TestKey and ModeOf are shared by the staging and script tests.
 * Every script test first gets kStaged from StageVerifiedRelease, then passes that StagedRelease
 * to WriteAndStartUpdateScript with the pid to wait for.
 */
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
  // Only an exact match counts: a trailing CRLF, a leading space, a later version and an unpadded
  // month are all refused.
  for (const char* text : {"2018.04\r\n", "2018.05", "", " 2018.04", "2018.4"})
    EXPECT_FALSE(IsUpdateOffered(text)) << text;
  EXPECT_EQ(VersionTextUrl(""), "");
  // An empty base gives an empty URL, and a base that already ends in a slash does not get a
  // second one.
  EXPECT_EQ(VersionTextUrl("http://127.0.0.1:8080/"), "http://127.0.0.1:8080/cq/gx.txt");
  EXPECT_EQ(DownloadUrl(""), "");
  EXPECT_EQ(DownloadUrl("http://h"),
            "http://h/down/"
            "%E8%93%9D%E6%99%B4%E9%9B%A8%E9%87%8D%E5%BA%86%E6%97%B6%E6%97%B6%E5%BD%A9%E8%AE%A1%E5%88%92"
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
  // Sizes are shown in MiB (2^20 bytes) with up to three decimals and trailing zeros dropped.
  const double mb = 1048576.0;
  // Worked rows: 1234567 of 3145728 bytes is 39.2%, so the bar is 39, and 1234567 / 1048576 =
  // 1.17737 shows as 1.177. A total of 0 gives bar 0 rather than a division by zero.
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

// mkdtemp replaces the XXXXXX and creates the folder with mode 0700; the destructor removes the
// whole tree.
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
  // A missing file reads as an empty string, which the polling loops below rely on while ran.txt
  // is not yet written.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ReleaseVerification, SignedFilePassesTamperedFails) {
  // sodium_init returns 0 on the first call and 1 when already done, so only a negative result
  // fails.
  ASSERT_GE(sodium_init(), 0);
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  // Two hex characters for each key byte, plus the terminating NUL written by sodium_bin2hex.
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
  // Each of these must fail: another key, an empty key, a signature one byte short, an empty
  // signature, a missing file, and the file with one byte appended after signing.
  EXPECT_FALSE(VerifyReleaseFile(file, sig, other_hex));
  EXPECT_FALSE(VerifyReleaseFile(file, sig, ""));
  EXPECT_FALSE(VerifyReleaseFile(file, sig.substr(1), hex));
  EXPECT_FALSE(VerifyReleaseFile(file, "", hex));
  EXPECT_FALSE(VerifyReleaseFile(dir.path() + "/missing", sig, hex));
  WriteFile(file, content + "y");
  EXPECT_FALSE(VerifyReleaseFile(file, sig, hex));
}

// A key pair of the test's own, and signatures made with it.
struct TestKey {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  std::string hex;
  TestKey() {
    // EXPECT rather than ASSERT, since a fatal gtest assertion cannot be used in a constructor.
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(pk, sk);
    char text[2 * crypto_sign_PUBLICKEYBYTES + 1];
    sodium_bin2hex(text, sizeof text, pk, sizeof pk);
    hex = text;
  }
  std::string Sign(const std::string& bytes) const {
    std::string sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sk);
    return sig;
  }
};

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  // lstat reports a link's own mode rather than its target's; the mask keeps the permission,
  // setuid, setgid and sticky bits, and 0 on failure matches none of the modes expected.
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode) & 07777 : 0;
}

TEST(UpdateScript, QuotesEveryPath) {
  EXPECT_EQ(ShellQuote("a b"), "'a b'");
  // An embedded quote closes the quoted run, adds an escaped quote and reopens it.
  EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
  const std::string script = UpdateScriptText("x$(id)", 42, ".lqupdate-a'b", ".lqupdate-a'b/f", "00ff");
  // The script must poll the given pid with kill -0 and put each argument inside single quotes, so
  // the $(id) stays literal.
  EXPECT_NE(script.find("kill -0 42"), std::string::npos);
  EXPECT_NE(script.find("'x$(id)'"), std::string::npos);
  EXPECT_NE(script.find("'.lqupdate-a'\\''b/f'"), std::string::npos);
  EXPECT_NE(script.find("'00ff'"), std::string::npos);
}

// The download is verified as read, and exactly those bytes are staged where only the owner
// can reach them; whatever the outcome the download is gone. A download another user could
// have written, or a link in its place, is not taken.
TEST(StageVerifiedRelease, StagesOnlyTheVerifiedBytesOwnerOnly) {
  const TestKey key;
  TempDir dir;
  const std::string download = dir.path() + "/KRVTMD5.exe.tmp";
  const std::string release = "#!/bin/sh\necho new\n" + std::string(100000, '#');
  const std::string signature = key.Sign(release);

  struct Case {
    const char* name;
    std::string bytes;
    unsigned mode;
    std::string signature;
    StageResult expected;
  };
  const Case cases[] = {
      {"signed", release, 0600, signature, StageResult::kStaged},
      {"tampered", release + "x", 0600, signature, StageResult::kNotAuthentic},
      {"no signature", release, 0600, "", StageResult::kNotAuthentic},
      {"writable by others", release, 0666, signature, StageResult::kNotAuthentic},
  };
  for (const Case& c : cases) {
    WriteFile(download, c.bytes);
    ASSERT_EQ(::chmod(download.c_str(), c.mode), 0);
    StagedRelease staged;
    EXPECT_EQ(StageVerifiedRelease(download, c.signature, key.hex, dir.path(), 0751, &staged), c.expected)
        << c.name;
    // The download is removed whatever the outcome, so the next case writes it afresh.
    EXPECT_FALSE(fs::exists(download)) << c.name;
    if (c.expected != StageResult::kStaged) continue;
    EXPECT_EQ(ReadFile(staged.file), release);
    // The folder is owner-only, while the file takes the mode passed in (0751 here); the digest is
    // 32 bytes as 64 hex characters.
    EXPECT_EQ(ModeOf(staged.folder), 0700u);
    EXPECT_EQ(ModeOf(staged.file), 0751u);
    EXPECT_EQ(staged.sha256_hex.size(), 64u);
    DiscardStagedRelease(staged);
    EXPECT_FALSE(fs::exists(staged.folder));
  }

  // A link in the download's place is not followed.
  WriteFile(dir.path() + "/target", release);
  ::chmod((dir.path() + "/target").c_str(), 0600);
  // The link points at a correctly signed 0600 file, so only the link itself can cause the
  // refusal.
  fs::create_symlink(dir.path() + "/target", download);
  StagedRelease staged;
  EXPECT_EQ(StageVerifiedRelease(download, signature, key.hex, dir.path(), 0700, &staged),
            StageResult::kNotAuthentic);

  // A program folder that cannot be written to: told, nothing left behind.
  const std::string locked = dir.path() + "/locked";
  fs::create_directory(locked);
  WriteFile(download, release);
  ::chmod(download.c_str(), 0600);
  ::chmod(locked.c_str(), 0500);
  // The folder is made read-only before this check so the write must fail, and the check is
  // skipped when the process can still write there.
  if (::access(locked.c_str(), W_OK) != 0) {  // root may write anyway
    EXPECT_EQ(StageVerifiedRelease(download, signature, key.hex, locked, 0700, &staged),
              StageResult::kWriteFailed);
    // The StagedRelease left by a failed staging must not yield a script either. After this check
    // the folder is set back to 0700 so TempDir can remove it.
    EXPECT_FALSE(WriteAndStartUpdateScript(locked, "prog", 1, staged));
  }
  ::chmod(locked.c_str(), 0700);
}

// The script waits for the running program to end, replaces it with the staged copy (keeping
// the mode it was staged with), starts the new one and removes itself; a hostile program name
// changes nothing of that.
TEST(UpdateScript, ReplacesTheProgramAfterItEnds) {
  const TestKey key;
  TempDir dir;
  // Spaces, a command substitution, quotes and a semicolon: any of them left unquoted would break
  // or extend the script.
  const std::string name = "my prog $(touch PWNED) 'q';x";
  const std::string program = dir.path() + "/" + name;
  WriteFile(program, "#!/bin/sh\necho old > ran.txt\n");
  ::chmod(program.c_str(), 0751);
  const std::string fresh = "#!/bin/sh\necho new > ran.txt\n";
  WriteFile(dir.path() + "/KRVTMD5.exe.tmp", fresh);
  ::chmod((dir.path() + "/KRVTMD5.exe.tmp").c_str(), 0600);
  StagedRelease staged;
  ASSERT_EQ(StageVerifiedRelease(dir.path() + "/KRVTMD5.exe.tmp", key.Sign(fresh), key.hex, dir.path(),
                                 InstalledProgramMode(program), &staged),
            StageResult::kStaged);

  const pid_t running = fork();
  ASSERT_GE(running, 0);
  // The child waits in pause until it is killed; its pid is the one the script must wait on.
  if (running == 0) {
    ::pause();
    _exit(0);
  }
  ASSERT_TRUE(WriteAndStartUpdateScript(dir.path(), name, running, staged));
  EXPECT_EQ(ModeOf(dir.path() + "/5update.sh"), 0700u);
  // The program must still be the old one after 400 ms while that pid is alive.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(ReadFile(program), "#!/bin/sh\necho old > ran.txt\n") << "replaced while the program still runs";
  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);

  // Polls for up to 60 s until the new program has written ran.txt in the folder and the script
  // has deleted itself.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline &&
         (ReadFile(dir.path() + "/ran.txt") != "new\n" || fs::exists(dir.path() + "/5update.sh")))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadFile(dir.path() + "/ran.txt"), "new\n");
  EXPECT_EQ(ReadFile(program), fresh);
  EXPECT_EQ(ModeOf(program), 0751u);
  EXPECT_FALSE(fs::exists(dir.path() + "/KRVTMD5.exe.tmp"));
  EXPECT_FALSE(fs::exists(staged.folder));
  EXPECT_FALSE(fs::exists(dir.path() + "/5update.sh"));
  EXPECT_FALSE(fs::exists(dir.path() + "/PWNED"));
  // The marker file must not appear either in the folder or in the test's own working directory.
  EXPECT_FALSE(fs::exists("PWNED"));
}

// A staged copy changed after it was verified is not installed: the program stays as it was.
TEST(UpdateScript, StagedCopyChangedAfterVerificationIsNotInstalled) {
  const TestKey key;
  TempDir dir;
  const std::string program = dir.path() + "/prog";
  WriteFile(program, "#!/bin/sh\necho old > ran.txt\n");
  ::chmod(program.c_str(), 0700);
  const std::string fresh = "#!/bin/sh\necho new > ran.txt\n";
  WriteFile(dir.path() + "/KRVTMD5.exe.tmp", fresh);
  ::chmod((dir.path() + "/KRVTMD5.exe.tmp").c_str(), 0600);
  StagedRelease staged;
  ASSERT_EQ(StageVerifiedRelease(dir.path() + "/KRVTMD5.exe.tmp", key.Sign(fresh), key.hex, dir.path(), 0700,
                                 &staged),
            StageResult::kStaged);
  // The staged bytes are changed after verification; the script must notice and install nothing.
  WriteFile(staged.file, "#!/bin/sh\necho evil > ran.txt\n");

  const pid_t ended = fork();
  ASSERT_GE(ended, 0);
  // The child exits at once and is reaped, so the script finds no process to wait for.
  if (ended == 0) _exit(0);
  ::waitpid(ended, nullptr, 0);
  ASSERT_TRUE(WriteAndStartUpdateScript(dir.path(), "prog", ended, staged));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline && fs::exists(dir.path() + "/5update.sh"))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fs::exists(dir.path() + "/5update.sh"));
  EXPECT_EQ(ReadFile(program), "#!/bin/sh\necho old > ran.txt\n");
  EXPECT_FALSE(fs::exists(staged.folder));
  // No ran.txt means neither the old program nor the changed copy was started.
  EXPECT_FALSE(fs::exists(dir.path() + "/ran.txt"));
}

}  // namespace
}  // namespace lq
