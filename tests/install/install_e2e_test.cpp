// The installed program end to end: `cmake --install` of the build folder into a fresh root
// (DESTDIR), then the installed lqplan started twice on an X server of its own with a fresh
// HOME and XDG folders, a probe loaded into it (see tests/e2e/probe.cpp). The first start
// writes lqycq.ini and the settings database into the XDG folders, owner-only, loads its
// browser module from where it was installed for the bet calculator, whose page goes to the
// cache folder, and saves a plan's settings; the second start reads those settings and, offered
// an update, says that updates come through the package manager and fetches nothing. Nothing
// is written beside the program, nor in the folder it was started in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/desktop_session.h"
#include "e2e/files.h"
#include "e2e/probe_report.h"
#include "e2e/program_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lq::e2e::ModeOf;
using lq::e2e::ReadFile;
using lq::e2e::WriteFile;

const std::string kCombo = "组合框_期数_个位定位";

// Every file and folder under `root` with its size and modification time.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> seen;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    seen[fs::relative(entry.path(), root).string()] =
        std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
        std::to_string(info.st_mtim.tv_nsec) + " " + std::to_string(info.st_mode);
  }
  return seen;
}

int RunCommand(const std::vector<std::string>& command,
               const std::vector<std::pair<std::string, std::string>>& env) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InstalledProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lqplan_install_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    dest_ = root_ / "dest";
    ASSERT_EQ(
        RunCommand({"cmake", "--install", LQ_BINARY_DIR, "--prefix", "/usr"}, {{"DESTDIR", dest_.string()}}),
        0);
    program_ = dest_ / "usr" / "bin" / "lqplan";
    for (const char* folder : {"home", "config", "data", "cache", "work", "runtime"})
      fs::create_directories(root_ / folder);
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
  }
  void TearDown() override { lq::e2e::EndProgramAndRemove(pid_, root_); }

  fs::path Config() const { return root_ / "config" / "lqplan"; }
  fs::path Data() const { return root_ / "data" / "lqplan"; }
  fs::path Cache() const { return root_ / "cache" / "lqplan"; }

  // The installed program under xvfb-run, in the folder work/, with the browser engine.
  void Start() {
    std::fflush(stdout);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      const std::vector<std::pair<std::string, std::string>> env = {
          {"HOME", (root_ / "home").string()},
          {"XDG_CONFIG_HOME", (root_ / "config").string()},
          {"XDG_DATA_HOME", (root_ / "data").string()},
          {"XDG_CACHE_HOME", (root_ / "cache").string()},
          {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
          {"QT_QPA_PLATFORM", "xcb"},
          {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
          {"QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu"},
          {"LQ_E2E_REPORT", (root_ / "report").string()},
          {"LQ_E2E_COMBOS", kCombo},
          {"LD_PRELOAD", LQ_PROBE_PATH}};
      for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
      ::unsetenv("LQ_NO_WEB_ENGINE");
      if (::chdir((root_ / "work").c_str()) != 0) ::_exit(127);
      const std::string log = (root_ / "lqplan.log").string();
      std::freopen(log.c_str(), "a", stdout);
      std::freopen(log.c_str(), "a", stderr);
      ::execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1600x1200x24", program_.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(pid_, 0);
  }
  bool Ended() {
    if (pid_ <= 0) return true;
    if (::waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }
  lq::e2e::ProbeReport Report() { return lq::e2e::ReadProbeReport(root_ / "report"); }
  // `report` names the process: "report" the program, "report.calculator" its calculator.
  void Command(const std::string& command, const std::string& report = "report") {
    WriteFile(root_ / (report + ".command.part"), command + "\n");
    fs::rename(root_ / (report + ".command.part"), root_ / (report + ".command"));
  }
  bool CommandTaken(const std::string& report = "report") {
    return !fs::exists(root_ / (report + ".command"));
  }
  void CommandAndWait(const std::string& command, const std::string& report = "report") {
    Command(command, report);
    ASSERT_TRUE(lq::e2e::Eventually(30s, [&] { return CommandTaken(report); })) << command;
  }
  std::string Log() { return ReadFile(root_ / "lqplan.log"); }
  // 退出软件 and Yes to each question until the program has ended.
  void Quit() {
    CommandAndWait("menu-exit");
    ASSERT_TRUE(lq::e2e::Eventually(60s, [&] {
      if (Ended()) return true;
      if (CommandTaken() && !Report().question.empty()) Command("yes");
      return false;
    })) << Log();
  }

  fs::path root_, dest_, program_;
  pid_t pid_ = -1;
};

TEST_F(InstalledProgram, KeepsItsFilesInTheXdgFoldersAndLeavesUpdatesToThePackageManager) {
  // What was installed: the program, its module and reader, the menu entry, icons, metainfo, the GNOME
  // Shell extensions, and no marker of a portable copy.
  for (const char* file :
       {"usr/bin/lqplan", "usr/share/applications/io.github.lqplan.lqplan.desktop",
        "usr/share/metainfo/io.github.lqplan.lqplan.metainfo.xml",
        "usr/share/icons/hicolor/scalable/apps/io.github.lqplan.lqplan.svg",
        "usr/share/icons/hicolor/48x48/apps/io.github.lqplan.lqplan.png", "usr/share/man/man1/lqplan.1.gz",
        "usr/share/gnome-shell/extensions/lqplan@lqplan.github.io/extension.js",
        "usr/share/gnome-shell/extensions/lqplan@lqplan.github.io/metadata.json",
        "usr/share/gnome-shell/extensions/lqplan-legacy@lqplan.github.io/extension.js",
        "usr/share/gnome-shell/extensions/lqplan-legacy@lqplan.github.io/metadata.json"})
    EXPECT_TRUE(fs::is_regular_file(dest_ / file)) << file;
  const fs::path module =
      fs::weakly_canonical(program_.parent_path() / LQ_INSTALLED_MODULE_DIR / "liblqbrowser.so");
  ASSERT_TRUE(fs::is_regular_file(module)) << module;
  // The accessibility reader a send asks, among the modules, for the program to start.
  const fs::path reader = module.parent_path() / "lqplan-atspi-reader";
  EXPECT_TRUE(fs::is_regular_file(reader) && ::access(reader.c_str(), X_OK) == 0) << reader;
  EXPECT_FALSE(fs::exists(program_.parent_path() / "lqplan.portable"));
  const auto installed = Snapshot(dest_);

  // The first start: the window, the settings file and the database in the XDG folders.
  Start();
  ASSERT_TRUE(lq::e2e::Eventually(90s, [&] {
    const auto r = Report();
    // The update timer runs once the start-up steps (the database opened and read) are done.
    return r.window == "重庆时时彩计划" && r.combos.count(kCombo) != 0 && r.timer == 1;
  })) << Log();
  EXPECT_TRUE(fs::is_regular_file(Data() / "lqycq.dll"));
  // It stays in the folder it was started in.
  std::error_code error;
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(Report().pid) + "/cwd", error), root_ / "work");
  EXPECT_TRUE(fs::is_regular_file(Config() / "lqycq.ini"));
  const int saved_index = Report().combos[kCombo] == 6 ? 7 : 6;

  // The bet calculator: its page in the cache folder, shown in the calculator's own process (the
  // program installed for it) by the module installed for it; the program holds no engine.
  CommandAndWait("action 倍投工具");
  const fs::path calculator_report = root_ / "report.calculator";
  ASSERT_TRUE(lq::e2e::Eventually(90s, [&] {
    const lq::e2e::ProbeReport calculator = lq::e2e::ReadProbeReport(calculator_report);
    return fs::exists(Cache() / "倍投器.html") && calculator.Text("超文本浏览框1") == "倍投计算器" &&
           ReadFile("/proc/" + std::to_string(calculator.pid) + "/maps").find(module.string()) !=
               std::string::npos;
  })) << Log();
  const long long calculator_pid = lq::e2e::ReadProbeReport(calculator_report).pid;
  std::error_code no_link;
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(calculator_pid) + "/exe", no_link),
            fs::weakly_canonical(program_.parent_path() / LQ_INSTALLED_MODULE_DIR / "lqplan-calculator"));
  EXPECT_EQ(ReadFile("/proc/" + std::to_string(Report().pid) + "/maps").find("WebEngine"), std::string::npos);
  CommandAndWait("close-window BetCalculatorWindow", "report.calculator");
  ASSERT_TRUE(
      lq::e2e::Eventually(30s, [&] { return !fs::exists("/proc/" + std::to_string(calculator_pid)); }));

  // A plan kind's period count, saved.
  CommandAndWait("select " + kCombo + " " + std::to_string(saved_index));
  ASSERT_TRUE(lq::e2e::Eventually(30s, [&] { return Report().combos[kCombo] == saved_index; }));
  CommandAndWait("click 按钮_保存设置_个位定位");
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return Report().question == "保存成功！"; })) << Log();
  CommandAndWait("ok");
  Quit();

  // Owner-only, where the XDG variables say.
  EXPECT_EQ(ModeOf(Config()), 0700u);
  EXPECT_EQ(ModeOf(Data()), 0700u);
  EXPECT_EQ(ModeOf(Cache()), 0700u);
  EXPECT_EQ(ModeOf(Config() / "lqycq.ini"), 0600u);
  EXPECT_EQ(ModeOf(Data() / "lqycq.dll"), 0600u);
  EXPECT_EQ(ModeOf(Cache() / "倍投器.html"), 0600u);

  // The second start, with the maker's server named in the settings file the first wrote:
  // the saved settings come back, and the offered update is left to the package manager.
  const fs::path served = root_ / "served";
  WriteFile(served / "cq" / "gx.txt", "2018.04");
  WriteFile(served / "down" / "蓝晴雨重庆时时彩计划软件.exe", "#!/bin/sh\necho ran > marker\n");
  lq::e2e::FileServer server(served);
  ASSERT_TRUE(server.Running());
  std::string ini = ReadFile(Config() / "lqycq.ini");
  for (const std::string key : {"web_server=", "download_server="}) {
    const auto at = ini.find("\n" + key);
    ASSERT_NE(at, std::string::npos) << key << ini;
    ini.insert(at + 1 + key.size(), server.Url());
  }
  std::ofstream(Config() / "lqycq.ini", std::ios::binary | std::ios::trunc) << ini;
  Start();
  ASSERT_TRUE(lq::e2e::Eventually(90s, [&] { return Report().question == "有新版本确定更新吗？"; })) << Log();
  CommandAndWait("yes");
  ASSERT_TRUE(lq::e2e::Eventually(30s, [&] { return Report().Shows("UpdateDownloadWindow"); })) << Log();
  lq::e2e::ProbeReport report = Report();
  EXPECT_EQ(report.labels["标签1"], "更新请通过软件包管理器安装，");
  EXPECT_EQ(report.labels["标签2"], "本程序不自行下载更新。");
  CommandAndWait("close-window UpdateDownloadWindow");
  ASSERT_TRUE(
      lq::e2e::Eventually(60s, [&] { return Report().timer == 1 && Report().combos[kCombo] == saved_index; }))
      << "saved " << saved_index << ", shown " << Report().combos[kCombo] << "\n"
      << Log();
  Quit();

  // Nothing written beside the program or where it was started; nothing downloaded anywhere.
  EXPECT_EQ(Snapshot(dest_), installed);
  EXPECT_TRUE(fs::is_empty(root_ / "work"));
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    EXPECT_NE(entry.path().filename(), "KRVTMD5.exe.tmp") << entry.path();
    EXPECT_NE(entry.path().filename(), "5update.sh") << entry.path();
  }
}

}  // namespace

// As a user meets it: the installed copy started from its menu entry's Exec line by an ordinary
// (non-root) user on a desktop with a window manager, with no chart site set. The window says
// why no draw comes and where to set the sites; while it starts, no window but the main window
// is mapped (the manager's client list, watched with xprop -spy).
TEST_F(InstalledProgram, FromTheMenuEntryAsAUserTheWindowSaysWhyNoDrawComes) {
  if (::geteuid() != 0) GTEST_SKIP() << "switching to another user needs root";
  lq::e2e::DesktopSession desktop;
  ASSERT_TRUE(desktop.Ok());
  // The user: nobody, with folders of its own.
  const fs::path user = root_ / "user";
  for (const char* folder : {"home", "config", "data", "cache", "runtime"})
    fs::create_directories(user / folder);
  fs::permissions(user / "runtime", fs::perms::owner_all);
  ASSERT_EQ(RunCommand({"chown", "-R", "nobody:nogroup", user.string()}, {}), 0);
  ASSERT_EQ(RunCommand({"chmod", "755", root_.string()}, {}), 0);
  // The probe, in a folder the user can read: the build tree may lie in a folder only its owner
  // enters (a clone in root's home), where the user cannot load it.
  const fs::path probe = root_ / "probe" / fs::path(LQ_PROBE_PATH).filename();
  fs::create_directories(probe.parent_path());
  fs::copy_file(LQ_PROBE_PATH, probe, fs::copy_options::overwrite_existing);
  fs::permissions(probe.parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(
      probe, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

  // The Exec line of the installed menu entry, run as the menu runs it.
  const std::string entry = ReadFile(dest_ / "usr/share/applications/io.github.lqplan.lqplan.desktop");
  const std::size_t exec_at = entry.find("\nExec=");
  ASSERT_NE(exec_at, std::string::npos);
  const std::string exec = entry.substr(exec_at + 6, entry.find('\n', exec_at + 6) - exec_at - 6);
  // The installed program by its full path: KWin grants the entry's Wayland interfaces to the
  // program at that path only. Run from the root the package went into.
  ASSERT_EQ(exec, "/usr/bin/lqplan");
  ASSERT_TRUE(entry.find("\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n") != std::string::npos)
      << entry;
  const std::string command = (dest_ / exec.substr(1)).string();

  // Every change of the manager's client list from before the start until the window shows
  // (once the manager has set the list: xprop gives up on a property that is not there).
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] {
    return desktop.Run("xprop -root _NET_CLIENT_LIST").find("no such atom") == std::string::npos;
  }));
  const fs::path clients = root_ / "clients.log";
  pid_t spy = ::fork();
  if (spy == 0) {
    ::setenv("DISPLAY", desktop.Display().c_str(), 1);
    std::freopen(clients.c_str(), "w", stdout);
    ::execlp("xprop", "xprop", "-root", "-spy", "_NET_CLIENT_LIST", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_TRUE(lq::e2e::Eventually(30s, [&] { return !ReadFile(clients).empty(); }));

  std::fflush(stdout);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setsid();
    ::clearenv();
    const std::vector<std::pair<std::string, std::string>> env = {
        {"PATH", (dest_ / "usr/bin").string() + ":/usr/bin:/bin"},
        {"HOME", (user / "home").string()},
        {"XDG_CONFIG_HOME", (user / "config").string()},
        {"XDG_DATA_HOME", (user / "data").string()},
        {"XDG_CACHE_HOME", (user / "cache").string()},
        {"XDG_RUNTIME_DIR", (user / "runtime").string()},
        {"LANG", "zh_CN.UTF-8"},
        {"DISPLAY", desktop.Display()},
        {"QT_QPA_PLATFORM", "xcb"},
        {"LQ_NO_WEB_ENGINE", "1"},  // the browser engine's own early window is another matter
        {"LQ_E2E_REPORT", (user / "report").string()},
        {"LD_PRELOAD", probe.string()}};
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    const std::string log = (user / "lqplan.log").string();
    std::freopen(log.c_str(), "w", stdout);
    std::freopen(log.c_str(), "a", stderr);
    ::execlp("setpriv", "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", "sh", "-c",
             command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid_, 0);
  const lq::e2e::ProbeReport report =
      lq::e2e::WaitForReport(user / "report", 60s, [](const lq::e2e::ProbeReport& r) {
        return r.winid != 0 && r.Text("状态条1_数据源").find("未设置开奖网站") != std::string::npos;
      });
  ASSERT_NE(report.winid, 0u) << ReadFile(user / "lqplan.log");
  EXPECT_NE(report.Text("状态条1_数据源").find("号码管理 → 数据源设置"), std::string::npos)
      << report.Text("状态条1_数据源");
  EXPECT_EQ(report.row_count, 0);
  // It runs as the user, its files in the user's folders.
  struct stat ini {};
  ASSERT_EQ(::stat((user / "config/lqplan/lqycq.ini").c_str(), &ini), 0) << ReadFile(user / "lqplan.log");
  EXPECT_NE(ini.st_uid, 0u);
  EXPECT_EQ(ModeOf(user / "config/lqplan/lqycq.ini"), 0600);

  // Every window the manager listed during the start-up is the main window (which the watch
  // sees once the manager has listed it).
  char main_id[32];
  std::snprintf(main_id, sizeof main_id, "0x%lx", report.winid);
  EXPECT_TRUE(lq::e2e::Eventually(60s, [&] { return ReadFile(clients).find(main_id) != std::string::npos; }))
      << ReadFile(clients);
  ::kill(spy, SIGTERM);
  ::waitpid(spy, nullptr, 0);
  const std::string listed = ReadFile(clients);
  std::istringstream lines(listed);
  for (std::string line; std::getline(lines, line);) {
    for (std::size_t at = line.find("0x"); at != std::string::npos; at = line.find("0x", at + 2)) {
      const unsigned long id = std::stoul(line.substr(at), nullptr, 16);
      EXPECT_EQ(id, report.winid) << "a window besides the main window was mapped: " << line;
    }
  }
}
