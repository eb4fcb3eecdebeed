#pragma once
// The CPU time a process of the real program has used, and a wait until it comes to rest, for the
// benchmarks that time its window beside a bare X client.
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lq::bench {

// The CPU time the process has used so far, all its threads, or only its main thread.
inline std::chrono::milliseconds CpuTime(pid_t pid, bool main_thread = false) {
  const std::string process = "/proc/" + std::to_string(pid);
  std::ifstream in(main_thread ? process + "/task/" + std::to_string(pid) + "/stat" : process + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::size_t after_name = text.rfind(')');
  if (after_name == std::string::npos) return {};
  std::istringstream fields(text.substr(after_name + 2));
  std::string field;
  long long user = 0, system = 0;
  for (int k = 3; k <= 15 && fields >> field; ++k) {
    if (k == 14) user = std::atoll(field.c_str());
    if (k == 15) system = std::atoll(field.c_str());
  }
  return std::chrono::milliseconds((user + system) * 1000 / ::sysconf(_SC_CLK_TCK));
}

// Waits until the process has used under 20% of a core for two seconds in a row (bounded). At
// rest the program answers 200 pings a second and the probe's look every 200 ms, which on a
// loaded machine costs it 5-8% of a core; an update, a recompute or the browser engine's start
// takes a whole one.
inline bool WaitIdle(pid_t pid, std::chrono::seconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + limit;
  std::vector<std::pair<Clock::time_point, std::chrono::milliseconds>> samples;
  while (Clock::now() < end) {
    samples.emplace_back(Clock::now(), CpuTime(pid));
    while (samples.size() > 1 && samples.back().first - samples[1].first >= std::chrono::seconds(2))
      samples.erase(samples.begin());
    const auto span = samples.back().first - samples.front().first;
    if (span >= std::chrono::seconds(2) && (samples.back().second - samples.front().second) * 5 < span)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace lq::bench
