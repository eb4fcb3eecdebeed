#include "core/draws/draw_sources.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "core/draws/chart_host.h"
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
  // Empties the automaton for texts of about `bytes` bytes in all; its buffers are kept.
  void Reset(std::size_t bytes) {
    for (auto* v : {&first_child_, &next_sibling_, &fail_, &entry_below_}) {
      v->clear();
      v->reserve(bytes + 1);
    }
    for (auto* v : {&byte_, &entry_, &seen_}) {
      v->clear();
      v->reserve(bytes + 1);
    }
    queue_.clear();
    state_ = 0;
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
    std::vector<int>& queue = queue_;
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
  std::vector<int> queue_;
  int state_ = 0;
};

}  // namespace

class DrawLineCollector::Automaton : public TextsAutomaton {};

namespace {

// A batch of rows of at most this many lengths is decided with rolling hashes.
constexpr std::size_t kHashedLengths = 8;

// Rolling hashes modulo the prime 2^61 - 1 with a base drawn once a process, so that no answer
// can be made to collide often (a collision only costs a comparison).
constexpr std::uint64_t kHashPrime = (std::uint64_t{1} << 61) - 1;

std::uint64_t MulMod(std::uint64_t a, std::uint64_t b) {
  __extension__ typedef unsigned __int128 Wide;
  const Wide product = static_cast<Wide>(a) * b;
  const std::uint64_t sum =
      static_cast<std::uint64_t>(product & kHashPrime) + static_cast<std::uint64_t>(product >> 61);
  return sum >= kHashPrime ? sum - kHashPrime : sum;
}

std::uint64_t AddMod(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return sum >= kHashPrime ? sum - kHashPrime : sum;
}

std::uint64_t HashBase() {
  static const std::uint64_t base = [] {
    std::random_device device;
    const std::uint64_t drawn = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    return drawn % (kHashPrime - 512) + 256;
  }();
  return base;
}

std::uint64_t HashOf(std::string_view text) {
  const std::uint64_t base = HashBase();
  std::uint64_t h = 0;
  for (const char c : text) h = AddMod(MulMod(h, base), static_cast<unsigned char>(c) + 1u);
  return h;
}

std::uint64_t PowMod(std::uint64_t base, std::size_t exponent) {
  std::uint64_t result = 1;
  while (exponent > 0) {
    if (exponent & 1u) result = MulMod(result, base);
    base = MulMod(base, base);
    exponent >>= 1;
  }
  return result;
}

}  // namespace

DrawLineCollector::DrawLineCollector(const CancelToken* cancel, std::size_t batch_bytes)
    : cancel_(cancel),
      batch_bytes_(batch_bytes == 0 ? 1 : batch_bytes),
      batch_rows_(batch_bytes == 0 ? 1 : batch_bytes) {}

DrawLineCollector::~DrawLineCollector() = default;

std::string_view DrawLineCollector::Row(std::size_t i) const {
  const std::size_t begin = i == 0 ? kept_ : ends_[i - 1];
  return std::string_view(lines_).substr(begin, ends_[i] - 2 - begin);
}

// Moves row i with its line break to the end of the lines kept (never past where it stands).
void DrawLineCollector::Keep(std::size_t i) {
  const std::size_t begin = i == 0 ? kept_ : ends_[i - 1];
  const std::size_t size = ends_[i] - begin;
  if (begin != kept_) std::memmove(lines_.data() + kept_, lines_.data() + begin, size);
  kept_ += size;
}

void DrawLineCollector::Append(std::string_view period, std::string_view number) {
  if (cancelled_) return;
  const std::size_t length = period.size() + 1 + number.size();
  const bool new_length =
      !many_lengths_ && std::find(lengths_.begin(), lengths_.end(), length) == lengths_.end();
  const std::size_t waiting = lines_.size() - kept_;
  // a row of one length too many turns a batch into one of many lengths, which stays within
  // batch_bytes_: a batch that cannot take the row so is decided first, by its few lengths
  const bool becomes_many = many_lengths_ || (new_length && lengths_.size() == kHashedLengths);
  if (!ends_.empty() && becomes_many && waiting + length + 2 > batch_bytes_) Decide();
  if (!many_lengths_ && std::find(lengths_.begin(), lengths_.end(), length) == lengths_.end()) {
    if (lengths_.size() == kHashedLengths) {
      many_lengths_ = true;
    } else {
      lengths_.push_back(length);
    }
  }
  lines_ += period;
  lines_ += ' ';
  lines_ += number;
  lines_ += "\r\n";
  ends_.push_back(lines_.size());
  if (!many_lengths_ && ends_.size() >= batch_rows_) Decide();
  if (many_lengths_ && lines_.size() - kept_ >= batch_bytes_) Decide();
}

const std::string& DrawLineCollector::Lines() {
  Decide();
  return lines_;
}

std::string DrawLineCollector::TakeLines() {
  Decide();
  if (lines_.size() < lines_.capacity() / 2) lines_.shrink_to_fit();
  kept_ = 0;
  return std::move(lines_);
}

void DrawLineCollector::Decide() {
  if (!ends_.empty() && !cancelled_) {
    const bool going = many_lengths_ ? DecideByAutomaton() : DecideByHashes();
    cancelled_ = !going;
  }
  if (cancelled_) kept_ = 0;
  lines_.resize(kept_);
  ends_.clear();
  lengths_.clear();
  many_lengths_ = false;
}

bool DrawLineCollector::DecideByHashes() {
  const std::size_t rows = ends_.size();
  std::size_t slot_count = 16;
  while (slot_count < 2 * rows) slot_count *= 2;
  const std::size_t mask = slot_count - 1;
  slots_.resize(slot_count);
  tags_.assign(slot_count, 0);
  // texts a byte apart have hashes a step apart: the slot and the tag come from the hash mixed
  const auto mixed = [](std::uint64_t hash) { return hash * 0x9E3779B97F4A7C15u; };
  const auto slot_of = [&](std::uint64_t hash) { return static_cast<std::size_t>(mixed(hash) >> 24) & mask; };
  const auto tag_of = [&](std::uint64_t hash) {
    return static_cast<unsigned char>((mixed(hash) >> 56) | 1u);
  };
  hashes_.resize(rows);
  first_alike_.resize(rows);
  seen_.assign(rows, 0);
  // one slot for each text of the batch; a row alike an earlier one shares its slot
  for (std::size_t i = 0; i < rows; ++i) {
    if (i % kRowsBetweenCancelChecks == 0 && Stopped(cancel_)) return false;
    const std::string_view row = Row(i);
    hashes_[i] = HashOf(row);
    first_alike_[i] = static_cast<std::uint32_t>(i);
    for (std::size_t s = slot_of(hashes_[i]);; s = (s + 1) & mask) {
      if (tags_[s] == 0) {
        tags_[s] = tag_of(hashes_[i]);
        slots_[s] = static_cast<std::uint32_t>(i);
        break;
      }
      const std::size_t other = slots_[s];
      if (hashes_[other] == hashes_[i] && Row(other) == row) {
        first_alike_[i] = static_cast<std::uint32_t>(other);
        break;
      }
    }
  }
  // one rolling window a length over the lines kept so far, then over each row kept in its turn
  struct Window {
    std::size_t length = 0;
    std::uint64_t hash = 0;
    std::uint64_t leaving[256] = {};  // what a byte leaving the window takes off its hash
  };
  const std::uint64_t base = HashBase();
  std::vector<Window> windows(lengths_.size());
  for (std::size_t k = 0; k < lengths_.size(); ++k) {
    windows[k].length = lengths_[k];
    const std::uint64_t power = PowMod(base, lengths_[k]);
    for (unsigned byte = 0; byte < 256; ++byte)
      windows[k].leaving[byte] = kHashPrime - MulMod(byte + 1u, power);
  }
  // each window in its turn over the new bytes (a row found is marked whichever finds it first)
  std::size_t scanned = 0;
  const auto scan_to = [&](std::size_t end) {
    const auto* text = reinterpret_cast<const unsigned char*>(lines_.data());
    const unsigned char* tags = tags_.data();
    for (Window& w : windows) {
      std::uint64_t hash = w.hash;
      for (std::size_t at = scanned; at < end; ++at) {
        if (at % kBytesBetweenCancelChecks == 0 && Stopped(cancel_)) return false;
        hash = AddMod(MulMod(hash, base), text[at] + 1u);
        if (at + 1 < w.length) continue;
        if (at >= w.length) hash = AddMod(hash, w.leaving[text[at - w.length]]);
        const unsigned char tag = tag_of(hash);
        for (std::size_t s = slot_of(hash); tags[s] != 0; s = (s + 1) & mask) {
          if (tags[s] != tag) continue;
          const std::size_t row = slots_[s];
          if (seen_[row] || hashes_[row] != hash || Row(row).size() != w.length) continue;
          if (Row(row) == std::string_view(lines_).substr(at + 1 - w.length, w.length)) seen_[row] = 1;
        }
      }
      w.hash = hash;
    }
    scanned = end;
    return true;
  };
  if (!scan_to(kept_)) return false;
  for (std::size_t i = 0; i < rows; ++i) {
    if (seen_[first_alike_[i]]) continue;
    seen_[i] = 1;  // its text is about to move: the windows never compare with it again
    Keep(i);
    if (!scan_to(kept_)) return false;
  }
  return true;
}

bool DrawLineCollector::DecideByAutomaton() {
  if (!automaton_) automaton_ = std::make_unique<Automaton>();
  Automaton& automaton = *automaton_;
  const std::size_t rows = ends_.size();
  automaton.Reset(lines_.size() - kept_);
  first_alike_.resize(rows);
  for (std::size_t i = 0; i < rows; ++i) first_alike_[i] = static_cast<std::uint32_t>(automaton.Add(Row(i)));
  if (!automaton.Link(cancel_) || !automaton.Feed(std::string_view(lines_).substr(0, kept_), cancel_)) {
    return false;
  }
  for (std::size_t i = 0; i < rows; ++i) {
    if (i % kRowsBetweenCancelChecks == 0 && Stopped(cancel_)) return false;
    if (automaton.Seen(static_cast<int>(first_alike_[i]))) continue;
    const std::size_t from = kept_;
    Keep(i);
    automaton.Feed(std::string_view(lines_).substr(from, kept_ - from));
  }
  return true;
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
  DrawLineCollector result(cancel);
  result.Reserve(page.size());  // a row's line is shorter than its markup
  std::string number;
  const bool read = matcher.ForEachMatch(ChartPagePattern(), page, [&](const RegexMatcher::Found& row) {
    const std::string_view cell = row.Group(1);
    const std::string period = TextRight(year_of(cell) + std::string(cell), 9);
    number.clear();
    for (int group = 2; group <= 6; ++group) number += row.Group(group);
    result.Append(period, number);
  });
  std::string lines = result.TakeLines();
  // a search given up on or cancelled reads no row at all
  if (!read || result.Cancelled() || Stopped(cancel)) return {};
  return lines;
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
  DrawLineCollector result(cancel);
  result.Reserve(text.size());  // a row's line is shorter than its markup
  std::string period;
  const bool read = matcher.ForEachMatch(ChartDataPattern(), text, [&](const RegexMatcher::Found& row) {
    period.assign(row.Group(2));
    period += row.Group(3);
    result.Append(period, row.Group(7));
  });
  std::string lines = result.TakeLines();
  // a search given up on or cancelled reads no row at all
  if (!read || result.Cancelled() || Stopped(cancel)) return {};
  return lines;
}

namespace {

// Asks `host` for `path`; fills `report` with what became of the request, except the draws read.
std::string FetchChartAnswer(const std::string& host, std::string_view path, const CancelToken* cancel,
                             SourceReport& report) {
  report = SourceReport();
  report.host = host;
  if (host.empty()) return {};
  if (std::string problem = ChartHostProblem(host); !problem.empty()) {
    report.state = SourceState::BadHost;
    report.detail = std::move(problem);
    return {};
  }
  HttpRequestOptions options;
  options.SetLimits(kChartPageHttpLimits);
  options.cancel = cancel;
  std::string status;
  HttpFailure failure = HttpFailure::None;
  HttpStop stop = HttpStop::None;
  options.status_text = &status;
  options.failure = &failure;
  options.stopped_by = &stop;
  std::string answer = HttpRequest("http://" + host + std::string(path), options);
  if (stop == HttpStop::Cancelled) {
    report.state = SourceState::Stopped;
    return {};
  }
  switch (failure) {
    case HttpFailure::None:
      break;
    case HttpFailure::Refused:
      report.state = SourceState::Refused;
      return {};
    case HttpFailure::HostNotFound:
      report.state = SourceState::HostNotFound;
      return {};
    default:
      report.state = SourceState::NoAnswer;
      return {};
  }
  // An answer: a status line "200 OK", or one of the request's own failure texts.
  const int code = status.size() >= 3 && status[0] >= '1' && status[0] <= '9' ? std::atoi(status.c_str()) : 0;
  if (code < 200 || code >= 300 || status.rfind("7", 0) == 0) {
    if (code >= 300 && code < 600 && status.find('!') == std::string::npos) {
      report.state = SourceState::HttpError;
      report.detail = status;
    } else {
      report.state = SourceState::NoAnswer;
    }
    return {};
  }
  report.state = SourceState::NotChartPage;  // until rows are read from it
  return answer;
}

// The draws read from an answer: Answered with their count when there are any.
void CountDraws(const std::string& lines, SourceReport& report) {
  if (report.state != SourceState::NotChartPage || lines.empty()) return;
  report.state = SourceState::Answered;
  report.draws = static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
}

}  // namespace

std::string FetchDrawsFromChartPage(const std::string& host, const CancelToken* cancel,
                                    const std::function<std::time_t()>& clock, SourceReport* report) {
  SourceReport own;
  SourceReport& r = report ? *report : own;
  const std::string page = FetchChartAnswer(host, kChartPagePath, cancel, r);
  if (r.state != SourceState::NotChartPage) return {};
  std::string lines = DrawLinesFromChartPage(page, clock ? clock() : std::time(nullptr), cancel);
  if (Stopped(cancel)) r.state = SourceState::Stopped;
  CountDraws(lines, r);
  return lines;
}

std::string FetchDrawsFromChartData(const std::string& host, const CancelToken* cancel,
                                    SourceReport* report) {
  SourceReport own;
  SourceReport& r = report ? *report : own;
  const std::string text = FetchChartAnswer(host, kChartDataPath, cancel, r);
  if (r.state != SourceState::NotChartPage) return {};
  std::string lines = DrawLinesFromChartData(text, cancel);
  if (Stopped(cancel)) r.state = SourceState::Stopped;
  CountDraws(lines, r);
  return lines;
}

}  // namespace lq
