#pragma once
// A window stand-in for the two-star run: controls by name, and a hook at each message point.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "tools/twostar/filter_port.h"
#include "tools/twostar/number_set.h"

namespace lq::twostar::testing {

class FakePort : public TwoStarFilterPort {
 public:
  FakePort() { texts["编辑框_号码"] = TwoStarUniverse(); }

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
  bool IsChecked(std::string_view c) override {
    ++calls_after_end;
    return checked.count(std::string(c)) > 0;
  }
  bool IsDisabled(std::string_view c) override {
    ++calls_after_end;
    return disabled.count(std::string(c)) > 0;
  }
  void SetCaption(std::string_view c, const std::string& t) override {
    ++calls_after_end;
    captions[std::string(c)] = t;
  }
  bool ProcessEvents() override {
    ++message_points;
    calls_after_end = 0;
    return on_messages ? on_messages(message_points) : true;
  }

  std::string Result() { return texts["编辑框过程2"]; }
  std::string Count() { return captions["标签_显示组数"]; }

  std::map<std::string, std::string> texts;
  std::set<std::string> checked;
  std::set<std::string> disabled;
  std::map<std::string, std::string> captions;
  // Called at every message point with its 1-based number; false ends the run.
  std::function<bool(int)> on_messages;
  int message_points = 0;
  int calls_after_end = 0;  // port calls since the last message point
};

}  // namespace lq::twostar::testing
