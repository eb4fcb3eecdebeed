#pragma once
// What the draw sources ask for and how they read the answers.
#include <string>
#include <string_view>
#include <unordered_set>

namespace lq {

inline constexpr std::string_view kChartPagePath = "/gaopin_cqssc/5xjbzs/";
inline constexpr std::string_view kChartDataPath =
    "/zst/getchartdata?lotId=255401&chartType=x5zh&spanType=0&span=100&r=0.8412761532325346#roll_302";

// The row pattern of the chart page: seven lines of tabs, blanks and cell markup joined by
// "\r\n"; group 1 is the period cell, groups 2 to 6 the five digit cells.
const std::string& ChartPagePattern();

// The row pattern of the chart-data answer; groups 2 and 3 are the period cell around its "-",
// group 7 the drawn number.
const std::string& ChartDataPattern();

// Draw lines of a chart page. A period is the last nine bytes of `year` (four digits) followed
// by the period cell, so a cell without the year gets its last two digits in front.
std::string DrawLinesFromChartPage(std::string_view page, std::string_view year);

// Draw lines of a chart-data answer.
std::string DrawLinesFromChartData(std::string_view text);

// Appends "period number\r\n" unless "period number" already occurs anywhere in `lines`.
void AppendDrawLine(std::string* lines, std::string_view period, std::string_view number);

// The lines of one source built with the rule of AppendDrawLine, in time linear in their count:
// while every line has the same period and number lengths and no blank or line break inside
// them, "occurs anywhere" means "equals a line", which a set answers; any other line is
// looked up in the text as AppendDrawLine does.
class DrawLineCollector {
 public:
  void Append(std::string_view period, std::string_view number);
  const std::string& Lines() const { return lines_; }
  std::string TakeLines() { return std::move(lines_); }

 private:
  std::string lines_;
  std::unordered_set<std::string> seen_;
  bool uniform_ = true;  // every line so far is plain and of the first line's lengths
  std::size_t period_length_ = 0;
  std::size_t number_length_ = 0;
};

}  // namespace lq
