// The draw sources' reading of an answer: the row patterns, the year of a period cell, and the
// draw lines of a chart page or a chart-data answer.
#include "core/draws/draw_source_parsing.h"

#include <string>
#include <string_view>

#include "core/text/byte_text.h"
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

// The draw lines of the rows of `text` that `pattern` finds, each row handed to `append` with the
// collector to append its line to.
template <typename AppendRow>
std::string DrawLinesOf(const std::string& pattern, std::string_view text, const CancelToken* cancel,
                        const AppendRow& append) {
  RegexMatcher matcher;
  matcher.SetCancel(cancel);
  DrawLineCollector result(cancel);
  result.Reserve(text.size());  // a row's line is shorter than its markup
  const bool read =
      matcher.ForEachMatch(pattern, text, [&](const RegexMatcher::Found& row) { append(row, result); });
  std::string lines = result.TakeLines();
  // a search given up on or cancelled reads no row at all
  if (!read || result.Cancelled() || Stopped(cancel)) return {};
  return lines;
}

// The rows of the chart page, the year of each period cell given by `year_of`.
template <typename YearOf>
std::string ChartPageLines(std::string_view page, const YearOf& year_of, const CancelToken* cancel) {
  std::string number;
  return DrawLinesOf(ChartPagePattern(), page, cancel,
                     [&](const RegexMatcher::Found& row, DrawLineCollector& result) {
                       const std::string_view cell = row.Group(1);
                       const std::string period = TextRight(year_of(cell) + std::string(cell), 9);
                       number.clear();
                       for (int group = 2; group <= 6; ++group) number += row.Group(group);
                       result.Append(period, number);
                     });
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
  std::string period;
  return DrawLinesOf(ChartDataPattern(), text, cancel,
                     [&](const RegexMatcher::Found& row, DrawLineCollector& result) {
                       period.assign(row.Group(2));
                       period += row.Group(3);
                       result.Append(period, row.Group(7));
                     });
}

}  // namespace lq
