// The update end to end: a copy of lqplan in a folder of its own, on an X server of its own,
// with lqycq.ini naming a local web server as the maker's servers and a public key of the
// test's own. The server offers the update and holds a release signed with that key; the
// release is a program that leaves a marker in its folder when it runs. A probe loaded into
// lqplan accepts the offer and every message box after it. Accepting ends lqplan; the install
// script then puts the release in lqplan's place and starts it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "files.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lq::e2e::ReadFile;
using lq::e2e::WriteFile;
using Clock = std::chrono::steady_clock;

class UpdateEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_keypair(public_key, secret_);
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    sodium_bin2hex(hex, sizeof hex, public_key, sizeof public_key);
    public_hex_ = hex;

    run_ = lq::e2e::MakeProgramFolder("/tmp/lqplan_update_XXXXXX", LQ_LQPLAN_PATH);
    ASSERT_TRUE(run_.Made());
    root_ = run_.root;
    folder_ = run_.folder;
    served_ = root_ / "served";
    WriteFile(served_ / "cq" / "gx.txt", "2018.04");
  }
  void TearDown() override { lq::e2e::EndProgramAndRemove(pid_, root_); }

  fs::path ReleasePath() const { return served_ / "down" / "蓝晴雨重庆时时彩计划软件.exe"; }

  void ServeRelease(const std::string& release, const std::string& signed_bytes) {
    WriteFile(ReleasePath(), release);
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(signed_bytes.data()), signed_bytes.size(),
                         secret_);
    WriteFile(fs::path(ReleasePath().string() + ".sig"), signature);
  }

  void StartProgram(const lq::e2e::FileServer& server) {
    lq::e2e::WriteIni(run_,
                      "[sources]\nchart_page_host=http://127.0.0.1:9\nchart_data_host=http://127.0.0.1:9\n"
                      "[maker]\nweb_server=" +
                          server.Url() + "\ndownload_server=" + server.Url() +
                          "\n[update]\npublic_key=" + public_hex_ + "\n");
    pid_ = lq::e2e::StartProgramUnderXvfb(
        folder_, {{"LQ_E2E_BOXES", (folder_ / "boxes").string()}, {"LD_PRELOAD", LQ_UPDATE_PROBE_PATH}},
        true);
    ASSERT_GE(pid_, 0);
  }

  // Polls `done` until it holds or `limit` has passed (a generous bound, not a speed target).
  static bool WaitFor(std::chrono::seconds limit, const std::function<bool()>& done) {
    return lq::e2e::Eventually(limit, done);
  }

  // Whether the program (with its X server) has ended; how it ended is kept in end_.
  bool Ended() {
    if (pid_ <= 0) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      end_ = lq::e2e::ProgramEndOf(status);
      return true;
    }
    return false;
  }

  std::string Boxes() { return ReadFile(folder_ / "boxes"); }

  unsigned char secret_[crypto_sign_SECRETKEYBYTES]{};
  std::string public_hex_;
  lq::e2e::ProgramFolder run_;
  fs::path root_, folder_, served_;
  pid_t pid_ = -1;
  lq::e2e::ProgramEnd end_;
};

TEST_F(UpdateEndToEnd, AcceptedUpdateEndsTheProgramAndTheReleaseRuns) {
  const std::string release = "#!/bin/sh\necho ran > marker\n" + std::string(1 << 20, '#') + "\n";
  ServeRelease(release, release);
  lq::e2e::FileServer server(served_);
  ASSERT_TRUE(server.Running());
  StartProgram(server);

  ASSERT_TRUE(WaitFor(60s, [&] { return Boxes().find("下载完成") != std::string::npos; })) << Boxes();
  EXPECT_NE(Boxes().find("box 发现新版本|有新版本确定更新吗？"), std::string::npos);
  // The program ends by itself once the release is verified and the install script started
  // (the script waits for it). How long after the script appeared is recorded, not judged.
  Clock::time_point script_seen{};
  ASSERT_TRUE(WaitFor(60s,
                      [&] {
                        if (script_seen == Clock::time_point{} && fs::exists(folder_ / "5update.sh"))
                          script_seen = Clock::now();
                        return Ended();
                      }))
      << "the program did not end\n"
      << Boxes();
  // It ended by itself, cleanly: no signal (a fault during the end), exit status 0.
  EXPECT_EQ(end_.signal, 0) << ReadFile(folder_ / "lqplan.log");
  EXPECT_EQ(end_.exit_code, 0) << ReadFile(folder_ / "lqplan.log");
  if (script_seen != Clock::time_point{})
    RecordProperty(
        "ended_ms_after_install_step",
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - script_seen).count()));
  ASSERT_TRUE(WaitFor(60s, [&] { return fs::exists(folder_ / "marker"); })) << Boxes();
  EXPECT_EQ(ReadFile(folder_ / "marker"), "ran\n");
  EXPECT_EQ(ReadFile(folder_ / "lqplan"), release);
  // Nothing of the install is left behind, and nobody but the owner may change the program.
  ASSERT_TRUE(WaitFor(30s, [&] { return !fs::exists(folder_ / "5update.sh"); }));
  EXPECT_FALSE(fs::exists(folder_ / "KRVTMD5.exe.tmp"));
  struct stat info {};
  ASSERT_EQ(::stat((folder_ / "lqplan").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 022, 0u);
  EXPECT_NE(info.st_mode & 0100, 0u);
}

TEST_F(UpdateEndToEnd, ReleaseSignedForOtherBytesIsRefusedAndTheProgramRunsOn) {
  const std::string release = "#!/bin/sh\necho ran > marker\n";
  ServeRelease(release, release + "tampered");
  lq::e2e::FileServer server(served_);
  ASSERT_TRUE(server.Running());
  StartProgram(server);

  ASSERT_TRUE(WaitFor(60s, [&] { return Boxes().find("更新文件校验失败，未安装。") != std::string::npos; }))
      << Boxes();
  EXPECT_FALSE(Ended());
  EXPECT_FALSE(fs::exists(folder_ / "marker"));
  EXPECT_FALSE(fs::exists(folder_ / "5update.sh"));
  EXPECT_FALSE(fs::exists(folder_ / "KRVTMD5.exe.tmp"));
  EXPECT_EQ(ReadFile(folder_ / "lqplan"), ReadFile(LQ_LQPLAN_PATH));
}

}  // namespace
