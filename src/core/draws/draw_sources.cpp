#include "core/draws/draw_sources.h"

#include <ctime>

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

std::string CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::to_string(local.tm_year + 1900);
}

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

bool PlainPart(std::string_view part) { return part.find_first_of(" \r\n") == std::string_view::npos; }

}  // namespace

void DrawLineCollector::Append(std::string_view period, std::string_view number) {
  const bool plain = PlainPart(period) && PlainPart(number);
  if (lines_.empty()) {
    period_length_ = period.size();
    number_length_ = number.size();
  }
  const bool same_shape = plain && period.size() == period_length_ && number.size() == number_length_;
  std::string candidate(period);
  candidate += ' ';
  candidate += number;
  if (uniform_ && same_shape) {
    if (!seen_.insert(candidate).second) return;
  } else {
    if (lines_.find(candidate) != std::string::npos) return;
    uniform_ = false;
    seen_.clear();
  }
  lines_ += candidate;
  lines_ += "\r\n";
}

std::string DrawLinesFromChartPage(std::string_view page, std::string_view year) {
  RegexMatcher matcher;
  matcher.CreateOverText(ChartPagePattern(), page);
  DrawLineCollector result;
  for (int i = 1; i <= matcher.MatchCount(); ++i) {
    const std::string period = TextRight(std::string(year) + matcher.SubMatchText(i, 1), 9);
    std::string number;
    for (int group = 2; group <= 6; ++group) number += matcher.SubMatchText(i, group);
    result.Append(period, number);
  }
  return result.TakeLines();
}

std::string DrawLinesFromChartData(std::string_view text) {
  RegexMatcher matcher;
  matcher.CreateOverText(ChartDataPattern(), text);
  DrawLineCollector result;
  for (int i = 1; i <= matcher.MatchCount(); ++i) {
    result.Append(matcher.SubMatchText(i, 2) + matcher.SubMatchText(i, 3), matcher.SubMatchText(i, 7));
  }
  return result.TakeLines();
}

namespace {

std::string FetchChartAnswer(const std::string& host, std::string_view path, const CancelToken* cancel) {
  HttpRequestOptions options;
  options.SetLimits(kChartPageHttpLimits);
  options.cancel = cancel;
  return HttpRequest("http://" + host + std::string(path), options);
}

}  // namespace

std::string FetchDrawsFromChartPage(const std::string& host, const CancelToken* cancel) {
  if (host.empty()) return {};
  const std::string page = FetchChartAnswer(host, kChartPagePath, cancel);
  return DrawLinesFromChartPage(page, CurrentYear());
}

std::string FetchDrawsFromChartData(const std::string& host, const CancelToken* cancel) {
  if (host.empty()) return {};
  const std::string text = FetchChartAnswer(host, kChartDataPath, cancel);
  return DrawLinesFromChartData(text);
}

}  // namespace lq
