#pragma once
// What the draw sources ask for and how they read the answers.
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "core/jobs/cancel_token.h"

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

// The year, as decimal text, that completes the period cell `cell` of a chart page read on the
// local calendar day `today` (tm_year, tm_mon and tm_mday used). A cell of seven characters whose
// first four are a month and a day (month, day, draw of the day) belongs to the latest date not
// after today with that month and day: a month and day later than today's are of the previous
// year, and 29 February of the latest leap year not after today. Any other cell: today's year.
std::string PeriodCellYear(std::string_view cell, const std::tm& today);

// Draw lines of a chart page read at `now` (the local clock's day gives the year of a period
// cell, PeriodCellYear). A period is the last nine bytes of that year followed by the cell, so a
// cell without the year gets its last two digits in front. Once `cancel` is set the parse stops
// and gives "".
std::string DrawLinesFromChartPage(std::string_view page, std::time_t now,
                                   const CancelToken* cancel = nullptr);

// As above, with `year` (four digits) in front of every period cell.
std::string DrawLinesFromChartPage(std::string_view page, std::string_view year);

// Draw lines of a chart-data answer; "" once `cancel` is set.
std::string DrawLinesFromChartData(std::string_view text, const CancelToken* cancel = nullptr);

// Appends "period number\r\n" unless "period number" already occurs anywhere in `lines`.
void AppendDrawLine(std::string* lines, std::string_view period, std::string_view number);

// The rows of a batch that DrawLineCollector decides at once: about this many bytes of row text.
inline constexpr std::size_t kDrawLineBatchBytes = 1u << 20;

// The lines of one source built with the rule of AppendDrawLine, whatever the rows look like. The
// rows are decided in batches of about `batch_bytes` bytes: all the batch's rows are searched for
// at once in one pass over the lines kept so far (an Aho-Corasick automaton of the batch's rows),
// so whether a row "occurs anywhere" is a look-up of its entry; a row longer than a batch is
// searched for alone. The automaton takes about 24 bytes a row byte, so the batch bounds the
// memory whatever the rows, and the time is linear in the rows times the number of batches (each
// batch reads the lines kept before it once more: at most 8 passes at a chart answer's 8 MB cap).
// Once `cancel` is set the rows not yet decided are dropped and Cancelled() holds.
class DrawLineCollector {
 public:
  explicit DrawLineCollector(const CancelToken* cancel = nullptr,
                             std::size_t batch_bytes = kDrawLineBatchBytes)
      : cancel_(cancel), batch_bytes_(batch_bytes) {}
  void Append(std::string_view period, std::string_view number);
  const std::string& Lines();
  std::string TakeLines();
  bool Cancelled() const { return cancelled_; }

 private:
  void Decide();

  const CancelToken* cancel_;
  std::size_t batch_bytes_;
  bool cancelled_ = false;
  std::string lines_;
  std::string rows_;               // the rows not yet decided, "period number", back to back
  std::vector<std::size_t> ends_;  // where each of them ends in rows_
};

}  // namespace lq
