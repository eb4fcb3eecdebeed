// One text sent to one chat of a real chat client, from the request to make the chat active to
// Enter: the group send's own routine against the reference of xdotool doing the same
// (`xdotool windowactivate --sync <window> key ctrl+v Return`) to the same HexChat windows in
// the same run. A private X server with openbox, ngircd on 127.0.0.1, HexChat with a window for
// each of two channels, and a listening client (tests/fixtures/irc_chat) are started once.
// Each iteration sends to the channel whose window is not the active one, so the activation
// always has a window to switch; the time is the wall time until the call returns (for xdotool,
// its process start included). Outside the timed part every text is waited for at the listener:
// a text that does not arrive ends the run with an error, so a fast but lost send never counts.
//
// Run it as a benchmark (never in the test suite):
//   build/bin/group_send_hexchat_bench
// It needs Xvfb, openbox, ngircd, hexchat, xdotool and python3 (scripts/setup.sh installs them).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/jobs/cancel_token.h"
#include "e2e/program_run.h"
#include "fixtures/irc_chat/irc_chat.h"
#include "orchestration/group_send.h"
#include "platform/x11_chat_desktop.h"
#include "platform/x11_clipboard.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Chat = lq::testing::RealChat;

Chat& TheChat() {
  static Chat chat("/tmp/lq_hexchat_bench_XXXXXX");
  return chat;
}

// A plan line of the kind the group send pastes, made unique by `n`.
std::string TextNumber(const char* who, long n) {
  return std::string(who) + " 第" + std::to_string(n) + "期 后三定位 【0123456789】 中";
}

// Waits until the listener has `text` as the last message of `channel`.
bool Arrived(const Chat& chat, const std::string& channel, const std::string& text) {
  return lq::e2e::Eventually(60s, [&] {
    const std::vector<std::string> texts = chat.listener->TextsIn(channel);
    return !texts.empty() && texts.back() == text;
  });
}

void BM_Xdotool(benchmark::State& state) {
  Chat& chat = TheChat();
  if (!chat.failure.empty()) {
    state.SkipWithError(chat.failure.c_str());
    return;
  }
  lq::testing::XDesktop desktop(chat.desktop->Display());
  const std::vector<lq::testing::XWindowId> windows = chat.hexchat->ChannelWindows();
  const char* channels[] = {"#alpha", "#beta"};
  long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int to = desktop.ActiveWindow() == windows[0] ? 1 : 0;
    const std::string text = TextNumber("xdotool", n++);
    auto clipboard = std::make_unique<lq::testing::ClipboardOwner>(chat.desktop->Display(), text);
    state.ResumeTiming();
    const int status = lq::testing::RunOnDisplay(
        chat.desktop->Display(),
        {"xdotool", "windowactivate", "--sync", std::to_string(windows[to]), "key", "ctrl+v", "Return"});
    state.PauseTiming();
    if (status != 0 || !Arrived(chat, channels[to], text)) {
      state.SkipWithError("a text did not arrive");
      break;
    }
    clipboard.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Xdotool)->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);

// The program's side: its X11 desktop layer and clipboard owner, made once for the run.
struct ProgramSide {
  std::unique_ptr<lq::platform::X11ChatDesktop> desktop;
  std::unique_ptr<lq::platform::X11ClipboardOwner> clipboard;
  std::string failure;
  explicit ProgramSide(const std::string& display) {
    desktop = lq::platform::X11ChatDesktop::Open(display.c_str());
    clipboard = lq::platform::X11ClipboardOwner::Start(display.c_str(), &failure);
    if (desktop == nullptr) failure = "no X11 desktop layer";
  }
};

// The send routine with one chat and one text (the suffix pass alone): the whole send, with
// keeping and giving back the user's clipboard and active window around it.
void BM_ProgramOneText(benchmark::State& state) {
  Chat& chat = TheChat();
  if (!chat.failure.empty()) {
    state.SkipWithError(chat.failure.c_str());
    return;
  }
  ProgramSide program(chat.desktop->Display());
  if (program.desktop == nullptr || program.clipboard == nullptr) {
    state.SkipWithError(program.failure.c_str());
    return;
  }
  lq::testing::XDesktop desktop(chat.desktop->Display());
  const std::vector<lq::testing::XWindowId> windows = chat.hexchat->ChannelWindows();
  const char* channels[] = {"#alpha", "#beta"};
  const lq::GroupSendSettings settings;
  long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int to = desktop.ActiveWindow() == windows[0] ? 1 : 0;
    lq::GroupSendInputs inputs;
    inputs.flags.suffix = 1;
    inputs.chat_handles = {static_cast<lq::platform::WindowHandle>(windows[to])};
    inputs.suffix_text = TextNumber("program", n++);
    const lq::CancelToken cancel;
    state.ResumeTiming();
    const lq::GroupSendReport report =
        lq::SendToChats(inputs, *program.desktop, *program.clipboard, settings, cancel);
    state.PauseTiming();
    if (report.complete != 1 || !Arrived(chat, channels[to], inputs.suffix_text)) {
      state.SkipWithError(("a text did not arrive: " + lq::SendReportText(report)).c_str());
      break;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ProgramOneText)->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);

// The send routine with both chats and all five passes: the time reported is the send's wall
// time over its ten chat-and-text pairs (the user's clipboard and window kept and given back
// once a send).
void BM_ProgramPerChatAndTextOfAWholeSend(benchmark::State& state) {
  Chat& chat = TheChat();
  if (!chat.failure.empty()) {
    state.SkipWithError(chat.failure.c_str());
    return;
  }
  ProgramSide program(chat.desktop->Display());
  if (program.desktop == nullptr || program.clipboard == nullptr) {
    state.SkipWithError(program.failure.c_str());
    return;
  }
  const std::vector<lq::testing::XWindowId> windows = chat.hexchat->ChannelWindows();
  const lq::GroupSendSettings settings;
  long n = 0;
  for (auto _ : state) {
    const long k = n++;
    lq::GroupSendInputs inputs;
    inputs.flags = {
        .auto_send = 1, .three_star = 1, .two_star = 1, .position = 1, .draw_notice = 1, .suffix = 1};
    inputs.chat_handles = {static_cast<lq::platform::WindowHandle>(windows[0]),
                           static_cast<lq::platform::WindowHandle>(windows[1])};
    inputs.three_star_text = [k] { return TextNumber("三星", k); };
    inputs.two_star_text = [k] { return TextNumber("二星", k); };
    inputs.position_text = [k] { return TextNumber("定位", k); };
    inputs.lottery_text = [] { return std::string("重庆时时彩"); };
    inputs.latest_draw = [k] { return lq::Draw{"180101" + std::to_string(k), "12345"}; };
    inputs.suffix_text = TextNumber("广告", k);
    const lq::CancelToken cancel;
    const auto start = std::chrono::steady_clock::now();
    const lq::GroupSendReport report =
        lq::SendToChats(inputs, *program.desktop, *program.clipboard, settings, cancel);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count() / 10);
    if (report.complete != 2 || !Arrived(chat, "#alpha", inputs.suffix_text) ||
        !Arrived(chat, "#beta", inputs.suffix_text)) {
      state.SkipWithError(("a text did not arrive: " + lq::SendReportText(report)).c_str());
      break;
    }
  }
}
BENCHMARK(BM_ProgramPerChatAndTextOfAWholeSend)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
