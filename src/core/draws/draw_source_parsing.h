#pragma once
// What the draw sources ask for and how they read the answers.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/jobs/cancel_token.h"

namespace lq {

// Whether `cancel` is given and set.
inline bool Stopped(const CancelToken* cancel) { return cancel != nullptr && cancel->IsCancelled(); }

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

// The bytes of row text of a batch of rows of many lengths that DrawLineCollector decides at once
// (see there); a batch of few lengths holds up to as many rows.
inline constexpr std::size_t kDrawLineBatchBytes = 256u << 10;

// The lines of one source built with the rule of AppendDrawLine, whatever the rows look like. A
// row waits at the end of the lines until its batch is decided; then the batch's rows found in
// the lines before them are dropped and the rest close up, so the rows take no room of their own.
// A batch of rows of at most eight lengths (as real answers are) is decided with one rolling hash
// a length over the lines kept so far, each hit compared byte for byte: its memory is a few words
// a row, less than the markup a row of an answer stands in, and a batch holds up to batch_bytes
// rows (an answer at its cap is one batch). A batch of rows of more lengths is decided
// with an Aho-Corasick automaton of its rows, fed the lines kept so far: about 24 bytes a row
// byte, so such a batch holds up to batch_bytes of rows (a longer row is a batch alone), and the
// automaton's buffers serve every batch. Each batch reads the lines kept before it once more, so
// the time is linear in the lines times the number of batches. With Reserve, the lines take the
// room given once instead of growing by copies. Once `cancel` is set the rows not yet decided are
// dropped and Cancelled() holds.
class DrawLineCollector {
 public:
  explicit DrawLineCollector(const CancelToken* cancel = nullptr,
                             std::size_t batch_bytes = kDrawLineBatchBytes);
  ~DrawLineCollector();
  DrawLineCollector(const DrawLineCollector&) = delete;
  DrawLineCollector& operator=(const DrawLineCollector&) = delete;

  // Room for lines of `bytes` bytes (rows waiting included), so that they never move.
  void Reserve(std::size_t bytes) { lines_.reserve(bytes); }
  void Append(std::string_view period, std::string_view number);
  const std::string& Lines();
  // The lines; their room is given back when they take less than half of it.
  std::string TakeLines();
  bool Cancelled() const { return cancelled_; }

 private:
  class Automaton;
  void Decide();
  bool DecideByHashes();
  bool DecideByAutomaton();
  std::string_view Row(std::size_t i) const;
  void Keep(std::size_t i);

  const CancelToken* cancel_;
  std::size_t batch_bytes_;
  std::size_t batch_rows_;
  bool cancelled_ = false;
  std::string lines_;                 // the lines kept, then the rows waiting, each with its "\r\n"
  std::size_t kept_ = 0;              // where the rows waiting begin
  std::vector<std::size_t> ends_;     // where each row waiting ends in lines_, its "\r\n" included
  std::vector<std::size_t> lengths_;  // the row lengths of the batch, while few
  bool many_lengths_ = false;
  // the rolling-hash decision's tables, kept from batch to batch
  std::vector<std::uint64_t> hashes_;
  std::vector<std::uint32_t> first_alike_;  // the first row of the batch with the same text
  std::vector<unsigned char> seen_;
  std::vector<std::uint32_t> slots_;  // open addressing: a row of each text
  std::vector<unsigned char> tags_;   // 0 for a free slot, else eight bits of its row's hash
  std::unique_ptr<Automaton> automaton_;
};

}  // namespace lq
