#pragma once
// What became of asking one chart site for draws, and the words that tell a user why draws
// come or do not.
#include <string>

namespace lq {

enum class SourceState {
  NotSet,        // no site given
  BadHost,       // the site's value is no "host[:port]"
  Refused,       // the machine refused the connection: nothing listens on that port
  HostNotFound,  // the name is not known
  NoAnswer,      // no answer in time, or the connection broke before one
  HttpError,     // the site answered with an error status
  NotChartPage,  // it answered, but with no draw table in it
  Answered,      // it answered with draws
  Stopped,       // the request was given up (the program ending)
};

struct SourceReport {
  SourceState state = SourceState::NotSet;
  std::string host;  // the site as given
  int draws = 0;     // draws read (Answered)
  // The site's status line when it is not 2xx (HttpError; Answered from such an answer, whose
  // rows are read all the same), or why the value is no site (BadHost).
  std::string detail;
};

// One source's state in a few words, e.g. "拒绝连接（127.0.0.1:9 上没有服务在监听）".
std::string DescribeSourceState(const SourceReport& report);

// What the status bar says after an update: `page` and `data` the two sources' reports,
// `time` the update's local time "hh:mm:ss". Neither site set: how to set them.
std::string DescribeSources(const SourceReport& page, const SourceReport& data, const std::string& time);

// The words shown while the sites are asked.
std::string AskingSourcesText();

// Whether neither site is set, or one of them failed: the status bar then stands out.
bool SourcesNeedAttention(const SourceReport& page, const SourceReport& data);

}  // namespace lq
