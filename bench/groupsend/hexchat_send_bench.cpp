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
#include <string>
#include <vector>

#include "e2e/eventually.h"
#include "fixtures/irc_chat/irc_chat.h"
#include "group_send_bench.h"

namespace {

using namespace std::chrono_literals;
using lq::bench::TextNumber;

using Chat = lq::testing::RealChat;

Chat& TheChat() {
  static Chat chat("/tmp/lq_hexchat_bench_XXXXXX");
  return chat;
}

const char* const kChannels[] = {"#alpha", "#beta"};

// Waits until the listener has `text` as the last message of `channel`.
bool Arrived(const Chat& chat, const std::string& channel, const std::string& text) {
  return lq::e2e::Eventually(60s, [&] {
    const std::vector<std::string> texts = chat.listener->TextsIn(channel);
    return !texts.empty() && texts.back() == text;
  });
}

void BM_Xdotool(benchmark::State& state) {
  Chat& chat = TheChat();
  if (!lq::bench::ChatsUp(state, chat.failure)) return;
  const std::vector<lq::testing::XWindowId> windows = chat.hexchat->ChannelWindows();
  lq::bench::XdotoolSends(
      state, chat.desktop->Display(), {windows[0], windows[1]},
      [&](int to, const std::string& text) { return Arrived(chat, kChannels[to], text); }, true);
}
BENCHMARK(BM_Xdotool)->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);

// The send routine with one chat and one text (the suffix pass alone): the whole send, with
// keeping and giving back the user's clipboard and active window around it.
void BM_ProgramOneText(benchmark::State& state) {
  Chat& chat = TheChat();
  if (!lq::bench::ChatsUp(state, chat.failure)) return;
  const lq::bench::ProgramSide program(chat.desktop->Display());
  if (!program.Up(state)) return;
  lq::testing::XDesktop desktop(chat.desktop->Display());
  const std::vector<lq::testing::XWindowId> windows = chat.hexchat->ChannelWindows();
  const lq::GroupSendSettings settings;
  long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int to = desktop.ActiveWindow() == windows[0] ? 1 : 0;
    lq::GroupSendInputs inputs;
    inputs.flags.suffix = 1;
    inputs.chat_handles = {static_cast<lq::platform::WindowHandle>(windows[to])};
    inputs.suffix_text = TextNumber("program", n++);
    state.ResumeTiming();
    const lq::GroupSendReport report = program.Send(inputs, settings);
    state.PauseTiming();
    if (report.complete != 1 || !Arrived(chat, kChannels[to], inputs.suffix_text)) {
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
  if (!lq::bench::ChatsUp(state, chat.failure)) return;
  const lq::bench::ProgramSide program(chat.desktop->Display());
  if (!program.Up(state)) return;
  const std::vector<lq::testing::XWindowId> windows = chat.hexchat->ChannelWindows();
  const lq::GroupSendSettings settings;
  long n = 0;
  for (auto _ : state) {
    const lq::GroupSendInputs inputs = lq::bench::WholeSend(n++, {windows[0], windows[1]});
    const lq::GroupSendReport report = lq::bench::TimedSend(state, program, inputs, settings);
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
