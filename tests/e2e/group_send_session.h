#pragma once
// The real program on a desktop of the test's own, driven as a user drives a group send: a
// copy of lqplan in a folder of its own with lqycq.ini naming the chart-site simulator as its
// draw sources and the chat programs it sends to, a probe loaded into it reporting what it
// shows and acting on the test's commands (see probe.cpp).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "e2e/files.h"
#include "e2e/probe_report.h"
#include "e2e/program_run.h"
#include "e2e/site_draws.h"
#include "fixtures/chart_site/chart_site_server.h"

namespace lq::e2e {

using namespace std::chrono_literals;

// The lines a chat that sends one message a line (as HexChat does) sends of `text`: each line
// without its trailing blanks, the empty ones left out.
inline std::vector<std::string> MessageLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  const auto end_line = [&] {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
    line.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      end_line();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  end_line();
  return lines;
}

// `text` with every line end (CR LF, CR) written as LF, as pasted on this desktop.
inline std::string WithLfLineEnds(const std::string& text) {
  std::string lf;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lf += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lf += text[i];
    }
  }
  return lf;
}

// The texts as a chat that pastes them whole gets them.
inline std::vector<std::string> Pasted(const std::vector<std::string>& texts) {
  std::vector<std::string> pasted;
  for (const std::string& text : texts) pasted.push_back(WithLfLineEnds(text));
  return pasted;
}

// The texts a send pastes of `texts`, the empty ones (not sent) left out.
inline std::vector<std::string> SentTexts(const std::vector<std::string>& texts) {
  std::vector<std::string> pasted;
  for (const std::string& text : Pasted(texts))
    if (!text.empty()) pasted.push_back(text);
  return pasted;
}

// What the status line adds after a send whose chats (`titles`, as listed, in list order)
// could not show their input boxes (no accessibility bus in the test's session, or a chat
// program that does not go on it): they were sent on the proof of their clipboard fetch alone.
inline std::string SentUnproven(const std::vector<std::string>& titles) {
  std::string names;
  for (const std::string& title : titles) names += (names.empty() ? "" : "、") + ("“" + title + "”");
  return "；" + names + " 的输入框读不到（桌面的辅助功能未开启或聊天程序不提供），只凭剪贴板确认";
}

// The advert the user types into 群发设置: two lines.
inline constexpr const char* kAdvert = "蓝晴雨计划 每期更新\n欢迎加群交流！";
// The advert on one line, for chats whose one-line input sends it as one message.
inline constexpr const char* kOneLineAdvert = "蓝晴雨计划 每期更新，欢迎加群交流！";
// Konversation's app id as a compositor lists its native window.
inline constexpr const char* kKonversationAppId = "org.kde.konversation";

class GroupSendProgram {
 public:
  // A folder with the program and its lqycq.ini: `group_send` is the [group_send] section's body.
  explicit GroupSendProgram(const std::string& group_send) {
    ok_ = site_.Running() && site_.SetDraws(SiteDraws(40));
    if (!ok_) return;
    folder_ =
        MakeProgramFolder("/tmp/lq_group_send_e2e_XXXXXX", LQ_LQPLAN_PATH,
                          "[sources]\nchart_page_host=" + site_.Host() + "\nchart_data_host=" + site_.Host() +
                              "\n[maker]\nweb_server=" + site_.Url("") +
                              "\ndownload_server=" + site_.Url("") + "\n[group_send]\n" + group_send)
            .root;
    ok_ = !folder_.empty();
  }
  ~GroupSendProgram() { EndProgramAndRemove(pid_, folder_); }
  GroupSendProgram(const GroupSendProgram&) = delete;
  GroupSendProgram& operator=(const GroupSendProgram&) = delete;

  bool Ok() const { return ok_; }
  std::filesystem::path Program() const { return folder_ / "program"; }
  long long Pid() const { return report_pid_; }

  // Starts the program on `display` (with `environment` set besides) and waits until its draw
  // list is filled and its timer runs.
  bool Start(const std::string& display, std::vector<std::pair<std::string, std::string>> environment = {}) {
    environment.emplace_back("LQ_E2E_REPORT", (Program() / "report").string());
    environment.emplace_back("LD_PRELOAD", LQ_PROBE_PATH);
    pid_ = StartProgramOnDisplay(Program(), display, std::move(environment));
    if (pid_ <= 0) return false;
    const ProbeReport report =
        WaitFor(120s, [](const ProbeReport& r) { return r.rows.size() == 40 && r.timer == 1; });
    report_pid_ = report.pid;
    return report.rows.size() == 40;
  }

  // Ticks the favourites box of one kind of each group (三星, 二星, 定位), each followed by the
  // rebuild that shows its lines: the three favourites texts are then not empty.
  bool FillFavourites() {
    const std::pair<const char*, const char*> kinds[] = {{"选择框_搜藏夹_后三定位", "编辑框_三星收藏夹"},
                                                         {"选择框_搜藏夹_后二定位", "编辑框_二星收藏夹"},
                                                         {"选择框_搜藏夹_个位定位", "编辑框_定位收藏夹"}};
    for (const auto& [box, text] : kinds) {
      Command(std::string("click ") + box);
      const std::string name = text;
      if (WaitFor(120s, [&](const ProbeReport& r) { return !r.Text(name).empty(); }).Text(name).empty())
        return false;
    }
    return true;
  }

  // Opens 群发设置 and waits until its list holds `chats` rows.
  bool OpenGroupSendWindow(int chats) {
    Command("action 群发设置");
    const ProbeReport report = WaitFor(120s, [&](const ProbeReport& r) { return r.chats == chats; });
    if (report.chats != chats)
      std::fprintf(stderr, "群发设置 lists %d chats: %s\n", report.chats,
                   report.Text("标签_会话状态").c_str());
    return report.chats == chats;
  }

  // As a user sets up the automatic send: in 群发设置 the advert typed, 自动群发 ticked, 保存设置
  // (its box answered), and 群发设置 opened again with `chats` chats listed and the advert shown.
  bool SetUpAutomaticSend(const std::string& advert, int chats) {
    if (!OpenGroupSendWindow(chats)) return false;
    std::string typed;
    for (char c : advert) typed += c == '\n' ? std::string("\\n") : std::string(1, c);
    Command("set-text 编辑框1 " + typed);
    if (!ShowsAdvert(advert)) return Failed("the advert was not taken");
    Command("click-exact 选择框_自动群发");
    Command("click-exact 按钮_保存设置");
    if (WaitFor(60s, [](const ProbeReport& r) { return !r.question.empty(); }).question.empty())
      return Failed("保存设置 showed no box");
    Command("ok");
    if (WaitFor(60s, [](const ProbeReport& r) {
          return r.question.empty() && !r.Shows("GroupSendWindow");
        }).Shows("GroupSendWindow"))
      return Failed("群发设置 stayed open after 保存设置");
    if (!OpenGroupSendWindow(chats)) return false;
    return ShowsAdvert(advert) || Failed("群发设置 did not show the saved advert");
  }
  // As a user readies a send: the program started on `display`, its favourites texts filled,
  // and the automatic send set up with `advert` and `chats` chats listed. Why not, when it could
  // not; empty when it is ready.
  std::string ReadyToSend(const std::string& display, int chats, const std::string& advert = kAdvert) {
    if (!Ok()) return "no program folder or chart site";
    if (!Start(display)) return "the program did not start\n" + Log();
    if (!FillFavourites()) return "the favourites texts stayed empty\n" + Log();
    if (!SetUpAutomaticSend(advert, chats))
      return "群发设置 did not list the chats or take the advert\n" + Log();
    return "";
  }
  bool ShowsAdvert(const std::string& advert) {
    return WaitFor(60s, [&](const ProbeReport& r) { return r.Text("编辑框1") == advert; }).Text("编辑框1") ==
           advert;
  }
  static bool Failed(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    return false;
  }

  // The five texts a send takes as the program shows them now, in pass order: the three
  // favourites boxes, the draw notice built from the lottery box and the top draw, the advert.
  std::vector<std::string> PassTexts() {
    const ProbeReport r =
        WaitFor(60s, [](const ProbeReport& r) { return !r.rows.empty() && r.texts.size() >= 5; });
    const std::string notice = "\r\n" + r.Text("组合框_开奖") + r.TopPeriod() + "期 开奖号码为：【" +
                               (r.rows.empty() ? "" : r.rows.front().second) + "】";
    return {r.Text("编辑框_三星收藏夹"), r.Text("编辑框_二星收藏夹"), r.Text("编辑框_定位收藏夹"), notice,
            r.Text("编辑框1")};
  }

  // The status bar's line once a send has ended ("群发完成：…"), also kept as the bar's tool tip
  // once the message has gone; empty when none came. `earlier`: the line of an earlier send, which
  // the bar shows until this one ends.
  std::string SendStatus(const std::string& earlier = "") {
    const auto done = [&](const ProbeReport& r) {
      return r.status_tip.rfind("群发完成", 0) == 0 && r.status_tip != earlier;
    };
    const ProbeReport report = WaitFor(120s, done);
    return done(report) ? report.status_tip : std::string();
  }

  // 测试群发 (with 自动群发 ticked, as SetUpAutomaticSend leaves it).
  void StartSend() { Command("click-exact 按钮_测试发送"); }
  // A send started as StartSend starts it: its line once it has ended (SendStatus, after the
  // `earlier` send's line), and the milliseconds from the click to that line.
  std::pair<std::string, long long> TimedSend(const std::string& earlier = "") {
    const auto started = std::chrono::steady_clock::now();
    StartSend();
    std::string status = SendStatus(earlier);
    return {std::move(status),
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                .count()};
  }

  // Reads the probe's report until `done` holds; the last report either way.
  ProbeReport WaitFor(std::chrono::milliseconds limit, const std::function<bool(const ProbeReport&)>& done) {
    ProbeReport report;
    Eventually(limit, [&] {
      report = ReadProbeReport(Program() / "report");
      return done(report);
    });
    return report;
  }
  ProbeReport Report() { return ReadProbeReport(Program() / "report"); }

  // Leaves a command for the probe, once it has taken the one before.
  void Command(const std::string& command) {
    Eventually(60s, [&] { return !std::filesystem::exists(Program() / "report.command"); });
    WriteFile(Program() / "report.command.part", command + "\n");
    std::filesystem::rename(Program() / "report.command.part", Program() / "report.command");
  }

  // Closes the main window, answers Yes, and returns how long the process took to end after
  // the click (-1 ms when it did not end within a minute) and its end.
  std::pair<std::chrono::milliseconds, ProgramEnd> CloseAnsweringYes() {
    Command("close");
    ProbeReport report = WaitFor(60s, [](const ProbeReport& r) { return r.question == "您确定关闭程序？"; });
    if (report.question != "您确定关闭程序？") return {-1ms, {}};
    Command("yes");
    report = WaitFor(60s, [](const ProbeReport& r) { return r.answered_ns != 0; });
    const long long answered = report.answered_ns;
    int status = 0;
    const bool ended = Eventually(60s, [&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; });
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ended_ns = static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
    if (!ended) return {-1ms, {}};
    pid_ = -1;
    return {std::chrono::milliseconds((ended_ns - answered) / 1'000'000), ProgramEndOf(status)};
  }

  // Waits for the program's end; nullopt when it is still running after `limit`.
  std::optional<ProgramEnd> WaitForEnd(std::chrono::milliseconds limit) {
    int status = 0;
    if (pid_ <= 0 || !Eventually(limit, [&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }))
      return std::nullopt;
    pid_ = -1;
    return ProgramEndOf(status);
  }

  std::string Log() { return ReadFile(Program() / "lqplan.log"); }

 private:
  lq::testing::ChartSiteServer site_{{"--order", "oldest"}};
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  long long report_pid_ = 0;
  bool ok_ = false;
};

}  // namespace lq::e2e
