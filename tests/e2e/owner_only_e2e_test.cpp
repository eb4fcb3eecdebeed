// Every file the program writes, under umask 022 and 000: a copy of lqplan in a folder of its
// own runs twice on an X server of its own with a watcher loaded into it that notes each file
// and folder the program creates there and the mode it has the moment it is made. The first
// run starts without lqycq.ini (the program writes it and the settings database), saves a
// plan's settings and opens the bet calculator (its page); the second, with the test's servers
// named in that lqycq.ini, accepts an offered update (the download, the staging folder and its
// copy, the install script). Each file is 0600 and each folder 0700 from its first byte, and
// what is left in the folder afterwards still is (the install script 0700).
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lq::e2e::ModeOf;
using lq::e2e::ReadFile;
using lq::e2e::WriteFile;

std::string Octal(unsigned mode) {
  std::ostringstream out;
  out << std::oct << mode;
  return out.str();
}

struct Created {
  bool folder = false;
  unsigned mode = 0;
  std::string path;
};

class OwnerOnlyFiles : public ::testing::TestWithParam<mode_t> {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    run_ = lq::e2e::MakeProgramFolder("/tmp/lqplan_owner_only_XXXXXX", LQ_LQPLAN_PATH);  // no lqycq.ini
    ASSERT_TRUE(run_.Made());
    root_ = run_.root;
    folder_ = run_.folder;
    served_ = root_ / "served";
  }
  void TearDown() override { lq::e2e::EndProgramAndRemove(pid_, root_); }

  // Starts the program under the umask of the test with the watcher and `probe` loaded.
  void Start(const std::string& probe, std::vector<std::pair<std::string, std::string>> environment) {
    environment.emplace_back("LD_PRELOAD", probe + " " + LQ_FILE_WATCH_PATH);
    environment.emplace_back("LQ_E2E_WATCH_DIR", folder_.string());
    environment.emplace_back("LQ_E2E_WATCH_LOG", (root_ / "created").string());
    const mode_t before = ::umask(GetParam());  // the child takes the umask with it
    pid_ = lq::e2e::StartProgramUnderXvfb(folder_, environment, true);
    ::umask(before);
    ASSERT_GE(pid_, 0);
  }
  bool Ended() {
    if (pid_ <= 0) return true;
    if (::waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }

  // The probe's report (see probe.cpp) and its commands.
  std::string Report() { return ReadFile(root_ / "report"); }
  bool Reported(const std::string& line) { return Report().find(line + "\n") != std::string::npos; }
  // `report` names the process: "report" the program, "report.calculator" its calculator.
  void Command(const std::string& command, const std::string& report = "report") {
    WriteFile(root_ / (report + ".command.part"), command + "\n");
    fs::rename(root_ / (report + ".command.part"), root_ / (report + ".command"));
  }
  bool CommandTaken(const std::string& report = "report") {
    return !fs::exists(root_ / (report + ".command"));
  }
  std::string Log() { return ReadFile(folder_ / "lqplan.log"); }

  std::vector<Created> CreatedFiles() {
    std::vector<Created> created;
    std::istringstream in(ReadFile(root_ / "created"));
    std::string kind, mode;
    Created c;
    while (in >> kind >> mode && std::getline(in >> std::ws, c.path)) {
      c.folder = kind == "dir";
      c.mode = static_cast<unsigned>(std::stoul(mode, nullptr, 8));
      created.push_back(c);
    }
    return created;
  }

  // What is in the program's folder now, but for `not_the_programs` (the program itself, the
  // release's marker, its log).
  void ExpectFolderOwnerOnly(const std::vector<std::string>& not_the_programs) {
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (std::find(not_the_programs.begin(), not_the_programs.end(), name) != not_the_programs.end())
        continue;
      const unsigned expected = entry.is_directory() || name == "5update.sh" ? 0700u : 0600u;
      EXPECT_EQ(Octal(ModeOf(entry.path())), Octal(expected)) << entry.path();
    }
  }

  lq::e2e::ProgramFolder run_;
  fs::path root_, folder_, served_;
  pid_t pid_ = -1;
};

TEST_P(OwnerOnlyFiles, EveryFileTheProgramWritesIsOwnerOnlyFromItsFirstByte) {
  // The first run: the program writes its settings file and database, a save, the page.
  Start(LQ_PROBE_PATH, {{"LQ_E2E_REPORT", (root_ / "report").string()}});
  ASSERT_TRUE(lq::e2e::Eventually(
      60s, [&] { return Reported("window 重庆时时彩计划") && fs::exists(folder_ / "lqycq.dll"); }))
      << Report() << Log();
  Command("click 按钮_保存设置_");
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return Reported("question 保存成功！"); })) << Report() << Log();
  Command("ok");
  ASSERT_TRUE(lq::e2e::Eventually(30s, [&] { return CommandTaken() && !Reported("question 保存成功！"); }));
  Command("action 倍投工具");
  ASSERT_TRUE(lq::e2e::Eventually(30s, [&] { return fs::exists(folder_ / "倍投器.html"); })) << Log();
  // The calculator closed, then 退出软件 and Yes to each question until the program has ended.
  ASSERT_TRUE(lq::e2e::Eventually(30s, [&] { return CommandTaken(); }));
  // The calculator's window is its own process's.
  ASSERT_TRUE(lq::e2e::Eventually(30s, [&] {
    return ReadFile(root_ / "report.calculator").find("shown BetCalculatorWindow\n") != std::string::npos;
  })) << Log();
  Command("close-window BetCalculatorWindow", "report.calculator");
  ASSERT_TRUE(lq::e2e::Eventually(30s, [&] { return CommandTaken("report.calculator"); }));
  Command("menu-exit");
  ASSERT_TRUE(lq::e2e::Eventually(60s,
                                  [&] {
                                    if (Ended()) return true;
                                    if (CommandTaken() && Report().find("\nquestion ") != std::string::npos)
                                      Command("yes");
                                    return false;
                                  }))
      << Report() << Log();
  ExpectFolderOwnerOnly(
      {"lqplan", "lqplan-calculator", "lqplan-atspi-reader", "lqplan.portable", "lqplan.log"});

  // The second run, with the servers named in the settings file (changed in place, so it keeps
  // the program's mode): an update is offered, accepted, downloaded and installed.
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(public_key, secret);
  char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
  sodium_bin2hex(hex, sizeof hex, public_key, sizeof public_key);
  const std::string release = "#!/bin/sh\necho ran > marker\n";
  std::string signature(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(release.data()), release.size(), secret);
  WriteFile(served_ / "cq" / "gx.txt", "2018.04");
  WriteFile(served_ / "down" / "蓝晴雨重庆时时彩计划软件.exe", release);
  WriteFile(served_ / "down" / "蓝晴雨重庆时时彩计划软件.exe.sig", signature);
  lq::e2e::FileServer server(served_);
  ASSERT_TRUE(server.Running());
  std::string ini = ReadFile(run_.Ini());
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"web_server=", server.Url()}, {"download_server=", server.Url()}, {"public_key=", hex}}) {
    const auto at = ini.find("\n" + key);
    ASSERT_NE(at, std::string::npos) << key << ini;
    ini.insert(at + 1 + key.size(), value);
  }
  lq::e2e::WriteIni(run_, ini);
  Start(LQ_UPDATE_PROBE_PATH, {{"LQ_E2E_BOXES", (root_ / "boxes").string()}});
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return Ended(); })) << ReadFile(root_ / "boxes") << Log();
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return fs::exists(folder_ / "marker"); }))
      << ReadFile(root_ / "boxes") << Log();
  ASSERT_TRUE(lq::e2e::Eventually(30s, [&] { return !fs::exists(folder_ / "5update.sh"); }));
  ExpectFolderOwnerOnly(
      {"lqplan", "lqplan-calculator", "lqplan-atspi-reader", "lqplan.portable", "lqplan.log", "marker"});

  // Every file and folder the program made, as it was when made.
  const std::vector<Created> created = CreatedFiles();
  std::map<std::string, int> seen;
  for (const Created& c : created) {
    const std::string name = fs::path(c.path).filename().string();
    EXPECT_EQ(Octal(c.mode), Octal(c.folder ? 0700u : 0600u)) << c.path;
    const std::string key = name.rfind(".lqupdate-", 0) == 0 ? ".lqupdate-" : name;
    ++seen[key];
    RecordProperty("created_" + std::to_string(&c - created.data()),
                   (c.folder ? "dir " : "file ") + Octal(c.mode) + " " + c.path);
  }
  for (const char* name :
       {"lqycq.ini", "lqycq.dll.new", "倍投器.html", "KRVTMD5.exe.tmp", ".lqupdate-", "5update.sh"})
    EXPECT_GT(seen[name], 0) << name << " was not seen made";
}

INSTANTIATE_TEST_SUITE_P(Umask, OwnerOnlyFiles, ::testing::Values(mode_t{022}, mode_t{0}),
                         [](const ::testing::TestParamInfo<mode_t>& info) {
                           return info.param == 0 ? std::string("000") : "0" + Octal(info.param);
                         });

}  // namespace
