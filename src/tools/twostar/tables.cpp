/*
 * Builds each number table once, on first use, by filtering TwoStarNumbers through a digit rule
 * with NumbersWhere, so every table stays ascending. The type tables pick numbers by the distance
 * between the two digits. The span tables also use that distance, and the sum tables use the
 * digits' sum.
 */
#include "tools/twostar/tables.h"

#include <array>
#include <cstdlib>
#include <functional>

#include "tools/twostar/number_list.h"

namespace lq::twostar {

const DigitClass kBig{"大", "56789"};
const DigitClass kSmall{"小", "01234"};
const DigitClass kOdd{"单", "13579"};
const DigitClass kEven{"双", "02468"};
const DigitClass kPrime{"质", "12357"};
const DigitClass kComposite{"合", "04689"};

const char* const kRouteGroups[3] = {"0369", "147", "258"};

// Any character outside '0' .. '9' counts as 0, so a caller gets no error for other bytes.
int DigitValue(char c) { return (c >= '0' && c <= '9') ? c - '0' : 0; }

namespace {

// t is the tens digit and u the units digit of each number.
std::vector<std::string> NumbersWhere(const std::function<bool(int t, int u)>& rule) {
  std::vector<std::string> out;
  for (const auto& n : TwoStarNumbers())
    if (rule(n[0] - '0', n[1] - '0')) out.push_back(n);
  return out;
}

}  // namespace

const std::vector<TypeTable>& TwoStarTypeTables() {
  static const std::vector<TypeTable> tables = [] {
    auto span_in = [](std::initializer_list<int> spans) {
      std::vector<int> s(spans);
      return NumbersWhere([s](int t, int u) {
        const int d = std::abs(t - u);
        for (int x : s)
          if (x == d) return true;
        return false;
      });
    };
    // Example: span 5 gives 05 16 27 38 49 50 61 72 83 94. The five tables together cover the
    // spans 0 .. 9 once each, so every number lands in exactly one table.
    return std::vector<TypeTable>{
        {"选择框_对子", "对子", span_in({0})},
        {"选择框_连号", "连号", span_in({1})},
        {"选择框_杂号", "杂号", span_in({2, 3, 4, 7, 8, 9})},
        {"选择框_假对", "假对", span_in({5})},
        {"选择框_假连", "假连", span_in({6})},
    };
  }();
  return tables;
}

const std::vector<std::string>& TwoStarSpanTable(int k) {
  static const std::array<std::vector<std::string>, 10> tables = [] {
    std::array<std::vector<std::string>, 10> all;
    for (int span = 0; span < 10; ++span)
      all[span] = NumbersWhere([span](int t, int u) { return std::abs(t - u) == span; });
    return all;
  }();
  // at() throws std::out_of_range for k outside 0 .. 9.
  return tables.at(static_cast<std::size_t>(k));
}

const std::vector<std::string>& TwoStarDigitSumTable(int s) {
  static const std::array<std::vector<std::string>, 19> tables = [] {
    std::array<std::vector<std::string>, 19> all;
    for (int sum = 0; sum < 19; ++sum) all[sum] = NumbersWhere([sum](int t, int u) { return t + u == sum; });
    return all;
  }();
  // Sums run 0 .. 18: table 0 holds only 00 and table 18 only 99, and at() throws for s outside
  // that range.
  return tables.at(static_cast<std::size_t>(s));
}

}  // namespace lq::twostar
