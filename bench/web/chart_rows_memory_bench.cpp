// Peak memory and time of reading a chart-data answer at the source's size cap (8 MB) whose rows
// have number cells of 5 (the real shape), 100, 1,000 or 10,000 bytes, every row's cell its own,
// and answers whose cells take many lengths (6 to 105, 6 to 1,005 and 6 to 10,005 bytes, shown
// as "~100" and so on: the rows an automaton decides).
//
//   chart_rows_memory_bench            every shape, each in a process of its own
//   chart_rows_memory_bench CELL_BYTES one shape in this process (-N: lengths 6 to N + 5)
//
// Each shape runs in a fresh process (the program starts itself once per shape), so that no
// shape's heap serves the next. `peak_growth_MB` is the process's peak resident size
// (getrusage ru_maxrss) after the parse over its peak before it, with the answer already built
// and one row of it read before (see RunShape);
// `parse_cpu_ms` is the best of three parses in CPU time (page faults included; a busy machine's
// waits not). The target: the growth stays within one answer's cap.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/draws/draw_source_parsing.h"

namespace {

constexpr std::size_t kAnswerCap = 8u << 20;
constexpr int kShapes[] = {5, 100, 1'000, 10'000, -100, -1'000, -10'000};

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

double CpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Rows until the answer reaches the cap; the cell of row k begins with k, so no two are alike.
// A negative `shape` gives the cells lengths from 6 to 5 - shape bytes, row after row.
std::string Answer(int shape, int& rows) {
  std::string text;
  text.reserve(kAnswerCap);
  std::uint32_t x = 2026;
  rows = 0;
  for (;;) {
    char head[96];
    const int head_length = std::snprintf(head, sizeof head,
                                          "<tr><td class='p' >%06d-%03d</td><td class='g'></td><td "
                                          "class='a' ><strong class='r'>",
                                          180101 + rows / 1000, rows % 1000);
    const std::size_t cell_bytes =
        shape > 0 ? static_cast<std::size_t>(shape)
                  : 6 + static_cast<std::size_t>(rows) * 7'919 % static_cast<std::size_t>(-shape);
    std::string cell = std::to_string(rows);
    if (cell.size() > cell_bytes) cell.erase(0, cell.size() - cell_bytes);
    while (cell.size() < cell_bytes) {
      x = x * 1664525u + 1013904223u;
      cell += static_cast<char>('0' + (x >> 24) % 10);
    }
    const std::string tail = "</strong></td>";
    if (text.size() + static_cast<std::size_t>(head_length) + cell.size() + tail.size() > kAnswerCap) break;
    text.append(head, static_cast<std::size_t>(head_length));
    text += cell;
    text += tail;
    ++rows;
  }
  return text;
}

int RunShape(int shape) {
  int rows = 0;
  const std::string text = Answer(shape, rows);
  // a first small answer, as a running program has read before: the code of the search and of
  // the parse is then in memory (about half a megabyte of the program's and the libraries' pages,
  // taken once a process), and the peak's growth is what this answer takes
  lq::DrawLinesFromChartData(text.substr(0, text.find("<tr>", 1)));
  const double before = PeakMegabytes();
  std::size_t out_bytes = lq::DrawLinesFromChartData(text).size();
  const double growth = PeakMegabytes() - before;
  double best_ms = 1e18;
  for (int run = 0; run < 3; ++run) {
    const double start = CpuMilliseconds();
    out_bytes = lq::DrawLinesFromChartData(text).size();
    best_ms = std::min(best_ms, CpuMilliseconds() - start);
  }
  const std::string name = shape > 0 ? std::to_string(shape) : "~" + std::to_string(-shape);
  std::printf("%10s %8d %9.2f %9.2f %15.1f %9.1f\n", name.c_str(), rows,
              static_cast<double>(text.size()) / (1 << 20), static_cast<double>(out_bytes) / (1 << 20),
              growth, best_ms);
  return growth <= static_cast<double>(kAnswerCap) / (1 << 20) ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) return RunShape(static_cast<int>(std::strtol(argv[1], nullptr, 10)));
  std::printf("%10s %8s %9s %9s %15s %9s\n", "cell_bytes", "rows", "answer_MB", "lines_MB", "peak_growth_MB",
              "parse_cpu_ms");
  std::fflush(stdout);
  int status_all = 0;
  for (const int shape : kShapes) {
    const pid_t child = fork();
    if (child == 0) {
      const std::string arg = std::to_string(shape);
      execl("/proc/self/exe", argv[0], arg.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) status_all = 1;
  }
  if (status_all != 0)
    std::printf("peak growth over one answer's cap (%zu MB) in some shape\n", kAnswerCap >> 20);
  return status_all;
}
