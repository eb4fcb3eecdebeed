#include "core/draws/draw_sources.h"

#include <string.h>

#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

#include "core/draws/draw_source_parsing.h"
#include "core/text/byte_text.h"
#include "core/web/http_request.h"
#include "core/web/regex_matcher.h"

namespace lq {

namespace {

struct PatternLine {
  int tabs;
  int blanks;
  std::string_view text;
};

constexpr std::string_view kDigitCell = R"(<td><i class="t_c_d10000">(.*?)</i></td>)";
constexpr PatternLine kChartPageLines[] = {
    {7, 3, R"(<td class="c_fbf5e3 bd_rt_a ">)"},
    {7, 3, "(.*?)</td>"},
    {7, 2, kDigitCell},
    {4, 15, kDigitCell},
    {4, 15, kDigitCell},
    {4, 15, kDigitCell},
    {4, 15, kDigitCell},
};

}  // namespace

const std::string& ChartPagePattern() {
  static const std::string pattern = [] {
    std::string p;
    for (const PatternLine& line : kChartPageLines) {
      if (!p.empty()) p += "\r\n";
      p.append(static_cast<std::size_t>(line.tabs), '\t');
      p.append(static_cast<std::size_t>(line.blanks), ' ');
      p.append(line.text);
    }
    return p;
  }();
  return pattern;
}

const std::string& ChartDataPattern() {
  static const std::string pattern =
      "<tr><td class='(.*?)' >(.*?)-(.*?)</td><td class='(.*?)'></td><td class='(.*?)' >"
      "<strong class='(.*?)'>(.*?)</strong></td>";
  return pattern;
}

void AppendDrawLine(std::string* lines, std::string_view period, std::string_view number) {
  std::string candidate(period);
  candidate += ' ';
  candidate += number;
  if (lines->find(candidate) != std::string::npos) return;
  *lines += candidate;
  *lines += "\r\n";
}

namespace {

// Rows read or decided, and bytes or automaton nodes gone through, between two looks at the
// cancel token: each batch takes well under a millisecond.
constexpr std::size_t kRowsBetweenCancelChecks = 4096;
constexpr std::size_t kBytesBetweenCancelChecks = 64 * 1024;

bool Stopped(const CancelToken* cancel) { return cancel != nullptr && cancel->IsCancelled(); }

// An Aho-Corasick automaton of a set of texts: fed a text piece by piece, it marks each of its
// texts as seen once the text fed so far holds it. Node 0 is the root; a node's children are a
// list (first child, next sibling), so memory stays a few words a node.
class TextsAutomaton {
 public:
  explicit TextsAutomaton(std::size_t bytes) {
    for (auto* v : {&first_child_, &next_sibling_, &fail_, &entry_below_}) v->reserve(bytes + 1);
    for (auto* v : {&byte_, &entry_, &seen_}) v->reserve(bytes + 1);
    AddNode(0, 0);
  }

  // Adds a text that is not empty; its entry.
  int Add(std::string_view text) {
    int node = 0;
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      int child = Child(node, byte);
      if (child < 0) child = AddNode(node, byte);
      node = child;
    }
    entry_[static_cast<std::size_t>(node)] = 1;
    return node;
  }

  // After the last Add: the failure links, breadth first. False when cancelled.
  bool Link(const CancelToken* cancel) {
    std::vector<int> queue;
    queue.reserve(first_child_.size());
    for (int c = first_child_[0]; c >= 0; c = next_sibling_[At(c)]) queue.push_back(c);
    for (std::size_t q = 0; q < queue.size(); ++q) {
      if (q % kBytesBetweenCancelChecks == 0 && Stopped(cancel)) return false;
      const int node = queue[q];
      for (int c = first_child_[At(node)]; c >= 0; c = next_sibling_[At(c)]) {
        const int fail = node == 0 ? 0 : Next(fail_[At(node)], byte_[At(c)]);
        fail_[At(c)] = fail;
        entry_below_[At(c)] = entry_[At(fail)] ? fail : entry_below_[At(fail)];
        queue.push_back(c);
      }
    }
    return true;
  }

  // Feeds the next bytes of the text; false when cancelled.
  bool Feed(std::string_view text, const CancelToken* cancel = nullptr) {
    for (std::size_t k = 0; k < text.size(); ++k) {
      if (k % kBytesBetweenCancelChecks == kBytesBetweenCancelChecks - 1 && Stopped(cancel)) return false;
      state_ = Next(state_, static_cast<unsigned char>(text[k]));
      // every entry ending here: the state's own and those down its chain of entries; a
      // seen one has had its chain marked already
      int e = entry_[At(state_)] ? state_ : entry_below_[At(state_)];
      while (e >= 0 && !seen_[At(e)]) {
        seen_[At(e)] = 1;
        e = entry_below_[At(e)];
      }
    }
    return true;
  }

  bool Seen(int entry) const { return seen_[At(entry)] != 0; }

 private:
  static std::size_t At(int node) { return static_cast<std::size_t>(node); }

  int AddNode(int parent, unsigned char byte) {
    const int node = static_cast<int>(first_child_.size());
    first_child_.push_back(-1);
    next_sibling_.push_back(node == 0 ? -1 : first_child_[At(parent)]);
    fail_.push_back(0);
    entry_below_.push_back(-1);
    byte_.push_back(byte);
    entry_.push_back(0);
    seen_.push_back(0);
    if (node != 0) first_child_[At(parent)] = node;
    return node;
  }

  int Child(int node, unsigned char byte) const {
    int c = first_child_[At(node)];
    while (c >= 0 && byte_[At(c)] != byte) c = next_sibling_[At(c)];
    return c;
  }

  // The node after `node` on `byte`: the longest text of the trie that ends the text so far.
  int Next(int node, unsigned char byte) const {
    for (;;) {
      const int c = Child(node, byte);
      if (c >= 0) return c;
      if (node == 0) return 0;
      node = fail_[At(node)];
    }
  }

  std::vector<int> first_child_;
  std::vector<int> next_sibling_;
  std::vector<int> fail_;
  std::vector<int> entry_below_;  // the nearest entry down the failure chain, -1 when none
  std::vector<unsigned char> byte_;
  std::vector<unsigned char> entry_;  // a text ends at this node
  std::vector<unsigned char> seen_;
  int state_ = 0;
};

}  // namespace

void DrawLineCollector::Append(std::string_view period, std::string_view number) {
  // a batch never grows past its size, but for a row longer than that, which is a batch alone
  if (!ends_.empty() && rows_.size() + period.size() + 1 + number.size() > batch_bytes_) Decide();
  rows_ += period;
  rows_ += ' ';
  rows_ += number;
  ends_.push_back(rows_.size());
  if (rows_.size() >= batch_bytes_) Decide();
}

const std::string& DrawLineCollector::Lines() {
  Decide();
  return lines_;
}

std::string DrawLineCollector::TakeLines() {
  Decide();
  return std::move(lines_);
}

void DrawLineCollector::Decide() {
  if (ends_.empty() || cancelled_) {
    rows_.clear();
    ends_.clear();
    return;
  }
  if (ends_.size() == 1) {
    // one row: a plain search of the lines (memmem takes linear time whatever the texts)
    cancelled_ = Stopped(cancel_);
    if (!cancelled_ && memmem(lines_.data(), lines_.size(), rows_.data(), rows_.size()) == nullptr) {
      lines_ += rows_;
      lines_ += "\r\n";
    }
    rows_.clear();
    ends_.clear();
    return;
  }
  // every row of the batch is an entry of one automaton; the lines kept so far are fed to it
  // first, then each row that has not been seen yet is kept and fed in its turn
  TextsAutomaton automaton(rows_.size());
  std::vector<int> entries(ends_.size());
  std::size_t begin = 0;
  for (std::size_t i = 0; i < ends_.size(); ++i) {
    entries[i] = automaton.Add(std::string_view(rows_).substr(begin, ends_[i] - begin));
    begin = ends_[i];
  }
  bool going = automaton.Link(cancel_) && automaton.Feed(lines_, cancel_);
  begin = 0;
  for (std::size_t i = 0; going && i < ends_.size(); ++i) {
    if (i % kRowsBetweenCancelChecks == 0 && Stopped(cancel_)) going = false;
    const std::string_view row = std::string_view(rows_).substr(begin, ends_[i] - begin);
    begin = ends_[i];
    if (!going || automaton.Seen(entries[i])) continue;
    lines_ += row;
    lines_ += "\r\n";
    automaton.Feed(row);
    automaton.Feed("\r\n");
  }
  cancelled_ = !going;
  rows_.clear();
  ends_.clear();
}

std::string PeriodCellYear(std::string_view cell, const std::tm& today) {
  int year = today.tm_year + 1900;
  const auto digit = [&](std::size_t k) { return cell[k] >= '0' && cell[k] <= '9' ? cell[k] - '0' : -1; };
  if (cell.size() == 7 && digit(0) >= 0 && digit(1) >= 0 && digit(2) >= 0 && digit(3) >= 0) {
    static constexpr int kLongestMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int month = digit(0) * 10 + digit(1);
    const int day = digit(2) * 10 + digit(3);
    if (month >= 1 && month <= 12 && day >= 1 && day <= kLongestMonth[month - 1]) {
      const int this_month = today.tm_mon + 1;
      if (month > this_month || (month == this_month && day > today.tm_mday)) --year;
      const auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
      if (month == 2 && day == 29) {
        while (!leap(year)) --year;
      }
    }
  }
  return std::to_string(year);
}

namespace {

// The rows of the chart page, the year of each period cell given by `year_of`.
template <typename YearOf>
std::string ChartPageLines(std::string_view page, const YearOf& year_of, const CancelToken* cancel) {
  RegexMatcher matcher;
  matcher.SetCancel(cancel);
  matcher.CreateOverText(ChartPagePattern(), page);
  DrawLineCollector result(cancel);
  for (int i = 1; i <= matcher.MatchCount(); ++i) {
    if (static_cast<std::size_t>(i) % kRowsBetweenCancelChecks == 0 && Stopped(cancel)) return {};
    const std::string cell = matcher.SubMatchText(i, 1);
    const std::string period = TextRight(year_of(cell) + cell, 9);
    std::string number;
    for (int group = 2; group <= 6; ++group) number += matcher.SubMatchText(i, group);
    result.Append(period, number);
  }
  std::string lines = result.TakeLines();
  return result.Cancelled() ? std::string() : lines;
}

}  // namespace

std::string DrawLinesFromChartPage(std::string_view page, std::time_t now, const CancelToken* cancel) {
  std::tm today{};
  localtime_r(&now, &today);
  return ChartPageLines(
      page, [&](std::string_view cell) { return PeriodCellYear(cell, today); }, cancel);
}

std::string DrawLinesFromChartPage(std::string_view page, std::string_view year) {
  return ChartPageLines(
      page, [&](std::string_view) { return std::string(year); }, nullptr);
}

std::string DrawLinesFromChartData(std::string_view text, const CancelToken* cancel) {
  RegexMatcher matcher;
  matcher.SetCancel(cancel);
  matcher.CreateOverText(ChartDataPattern(), text);
  DrawLineCollector result(cancel);
  for (int i = 1; i <= matcher.MatchCount(); ++i) {
    if (static_cast<std::size_t>(i) % kRowsBetweenCancelChecks == 0 && Stopped(cancel)) return {};
    result.Append(matcher.SubMatchText(i, 2) + matcher.SubMatchText(i, 3), matcher.SubMatchText(i, 7));
  }
  std::string lines = result.TakeLines();
  return result.Cancelled() ? std::string() : lines;
}

namespace {

std::string FetchChartAnswer(const std::string& host, std::string_view path, const CancelToken* cancel) {
  HttpRequestOptions options;
  options.SetLimits(kChartPageHttpLimits);
  options.cancel = cancel;
  return HttpRequest("http://" + host + std::string(path), options);
}

}  // namespace

std::string FetchDrawsFromChartPage(const std::string& host, const CancelToken* cancel,
                                    const std::function<std::time_t()>& clock) {
  if (host.empty()) return {};
  const std::string page = FetchChartAnswer(host, kChartPagePath, cancel);
  return DrawLinesFromChartPage(page, clock ? clock() : std::time(nullptr), cancel);
}

std::string FetchDrawsFromChartData(const std::string& host, const CancelToken* cancel) {
  if (host.empty()) return {};
  const std::string text = FetchChartAnswer(host, kChartDataPath, cancel);
  return DrawLinesFromChartData(text, cancel);
}

}  // namespace lq
