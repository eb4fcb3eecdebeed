#pragma once
// A run port over controls held in memory, by name, with a hook at each message point.
#include <functional>
#include <map>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>

#include "tools/twostar/number_list.h"
#include "tools/twostar/run_port.h"

namespace lq::twostar::testing {

class MemoryRunPort : public TwoStarRunPort {
 public:
  MemoryRunPort() { texts["编辑框_号码"] = TwoStarUniverse(); }

  std::string Text(std::string_view c) override {
    ++calls_after_end;
    auto it = texts.find(std::string(c));
    return it == texts.end() ? std::string() : it->second;
  }
  void SetText(std::string_view c, const std::string& t) override {
    ++calls_after_end;
    texts[std::string(c)] = t;
  }
  void AppendText(std::string_view c, const std::string& t) override {
    ++calls_after_end;
    texts[std::string(c)] += t;
  }
  bool IsTicked(std::string_view c) override {
    ++calls_after_end;
    return ticked.count(std::string(c)) > 0;
  }
  bool IsChosen(std::string_view c) override {
    ++calls_after_end;
    return chosen.count(std::string(c)) > 0;
  }
  void SetCaption(std::string_view c, const std::string& t) override {
    ++calls_after_end;
    captions[std::string(c)] = t;
  }
  void MessagePoint() override {
    ++message_points;
    calls_after_end = 0;
    if (on_message_point && !on_message_point(message_points)) stop.request_stop();
  }

  std::string Result() { return texts["编辑框过程2"]; }
  std::string Count() { return captions["标签_显示组数"]; }

  std::map<std::string, std::string> texts;
  std::set<std::string> ticked;
  std::set<std::string> chosen;
  std::map<std::string, std::string> captions;
  // Called at every message point with its 1-based number; false sets `stop`, which ends a
  // run given its token.
  std::function<bool(int)> on_message_point;
  std::stop_source stop;
  int message_points = 0;
  int calls_after_end = 0;  // port calls since the last message point
};

}  // namespace lq::twostar::testing
