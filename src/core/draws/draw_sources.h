#pragma once
// The two web sources of new draws. Each fetches a fixed path from the host given (the
// [sources] chart_page_host / chart_data_host settings: "host" or "host:port", plain HTTP) and
// returns draw lines "period number\r\n" in the page's order, each line at most once. An empty
// host, a failed request or a page that no longer matches gives "". Both block the calling
// thread for the request, at most for the chart pages' deadline (kChartPageHttpLimits, which
// also caps the answer's size) or until `cancel` is set: call them from a task. Once `cancel` is
// set the request and the parse of its answer stop soon and the source gives "".
#include <ctime>
#include <functional>
#include <string>

#include "core/draws/draw_source_report.h"
#include "core/jobs/cancel_token.h"

namespace lq {

// Source 1: the five-star basic chart page. `clock` gives the time whose local day completes
// period cells without their year (DrawLinesFromChartPage); unset, the system clock. `report`,
// when given, receives what became of the request. A host that is no "host[:port]"
// (ChartHostProblem) is not asked.
std::string FetchDrawsFromChartPage(const std::string& host, const CancelToken* cancel = nullptr,
                                    const std::function<std::time_t()>& clock = {},
                                    SourceReport* report = nullptr);

// Source 2: the chart-data service (the last 100 periods).
std::string FetchDrawsFromChartData(const std::string& host, const CancelToken* cancel = nullptr,
                                    SourceReport* report = nullptr);

}  // namespace lq
