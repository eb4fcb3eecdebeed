#pragma once
// A small draw list: twelve draws across a day end (…120 then the next day's 001), with a
// four-character and a six-character number added by hand.
#include <string>
#include <utility>
#include <vector>

#include "core/draws/draw_list.h"

namespace lq::test {

// Oldest first; row 0 of the list is the last entry.
inline const std::vector<std::pair<std::string, std::string>>& FixtureDraws() {
  static const std::vector<std::pair<std::string, std::string>> draws = {
      {"180512116", "67890"}, {"180512117", "13579"}, {"180512118", "24680"},  {"180512119", "55555"},
      {"180512120", "90817"}, {"180513001", "31415"}, {"180513002", "92653"},  {"180513003", "58979"},
      {"180513004", "1234"},  {"180513005", "32384"}, {"180513006", "123456"}, {"180513007", "62643"},
  };
  return draws;
}

inline DrawList MakeDrawList(const std::vector<std::pair<std::string, std::string>>& oldest_first) {
  DrawList list;
  for (const auto& [period, number] : oldest_first) list.InsertDraw(0, Draw{period, number});
  return list;
}

inline DrawList FixtureList() { return MakeDrawList(FixtureDraws()); }

}  // namespace lq::test
