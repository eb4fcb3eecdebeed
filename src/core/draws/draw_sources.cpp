#include "core/draws/draw_sources.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <utility>

#include "core/draws/chart_host.h"
#include "core/draws/draw_source_parsing.h"
#include "core/web/http_request.h"

namespace lq {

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
  // An answer: a status line ("200 OK", "500 Internal Server Error"), or one of the request's own
  // failure texts ("7xx …!").
  const int code = status.size() >= 3 && status[0] >= '1' && status[0] <= '9' ? std::atoi(status.c_str()) : 0;
  if (code < 100 || code >= 600 || status.rfind("7", 0) == 0 || status.find('!') != std::string::npos) {
    report.state = SourceState::NoAnswer;
    return {};
  }
  // Rows are read from whatever the site answered; a status other than 2xx is kept to be named
  // beside the draws, or as the reason when there are none.
  if (code < 200 || code >= 300) report.detail = status;
  report.state = SourceState::NotChartPage;  // until rows are read from it
  return answer;
}

// The draws read from an answer: Answered with their count when there are any; none from an
// answer with an error status is that error.
void CountDraws(const std::string& lines, SourceReport& report) {
  if (report.state != SourceState::NotChartPage) return;
  if (lines.empty()) {
    if (!report.detail.empty()) report.state = SourceState::HttpError;
    return;
  }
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
