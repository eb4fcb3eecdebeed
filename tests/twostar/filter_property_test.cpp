// The run against a single-pass filter written here from the rules, for random fixed options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "memory_run_port.h"
#include "tools/twostar/filter_run.h"
#include "tools/twostar/number_list.h"

namespace lq::twostar {
namespace {

using testing::MemoryRunPort;

// Looks for the ASCII digit d anywhere in text, so separators, letters and full-width digits never
// count.
bool HasDigit(const std::string& text, int d) {
  return text.find(static_cast<char>('0' + d)) != std::string::npos;
}

// Picks the type box from the distance between the two digits. Distances 0, 1, 5 and 6 have boxes
// of their own, and every other distance goes to the last box; 27, for example, has distance 5.
const char* TypeBox(int t, int u) {
  switch (std::abs(t - u)) {
    case 0:
      return "选择框_对子";
    case 1:
      return "选择框_连号";
    case 5:
      return "选择框_假对";
    case 6:
      return "选择框_假连";
    default:
      return "选择框_杂号";
  }
}

// 1 is put in the same class as 2, 3, 5 and 7; 0, 4, 6, 8 and 9 fall in the other class.
bool IsPrime(int d) { return d == 1 || d == 2 || d == 3 || d == 5 || d == 7; }

// Two digits with a leading zero for 0 to 99: 7 gives 07, and the sum 18 gives 18.
std::string Two(int n) {
  return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// Whether a number survives stages 2 to 14 under the port's options.
bool Survives(MemoryRunPort& p, int t, int u) {
  // Each check kills on its own, so their order does not change the answer. 47, for example, is
  // killed by 选择框_路11, because 4 % 3 and 7 % 3 are both 1.
  auto ticked = [&](const std::string& box) { return p.ticked.count(box) > 0; };
  const std::string n = Two(t * 10 + u);
  if (ticked("选择框_路" + std::to_string(t % 3) + std::to_string(u % 3))) return false;
  // A junk item kills only an exact two-character match.
  for (const auto& junk : SplitItems(p.texts["编辑框_垃圾单式"]))
    if (junk == n) return false;
  if (ticked(TypeBox(t, u))) return false;
  if (ticked(std::string("选择框_") + (t >= 5 ? "大" : "小") + (u >= 5 ? "大" : "小"))) return false;
  if (ticked(std::string("选择框_") + (t % 2 ? "单" : "双") + (u % 2 ? "单" : "双"))) return false;
  if (ticked(std::string("选择框_") + (IsPrime(t) ? "质" : "合") + (IsPrime(u) ? "质" : "合"))) return false;
  if (ticked("选择框_杀跨度" + std::to_string(std::abs(t - u)))) return false;
  if (ticked("选择框_和值" + Two(t + u))) return false;
  if (ticked("选择框_杀合尾" + std::to_string((t + u) % 10))) return false;
  for (int k = 1; k <= 3; ++k) {
    const std::string& tens = p.texts["编辑框_垃圾十位" + std::to_string(k)];
    const std::string& units = p.texts["编辑框_垃圾个位" + std::to_string(k)];
    // A junk pair takes part only when both of its boxes hold text. It then kills a number whose
    // tens digit is in one box and whose units digit is in the other.
    if (!tens.empty() && !units.empty() && HasDigit(tens, t) && HasDigit(units, u)) return false;
  }
  // Entries in chosen kill every number with that tens or units digit.
  if (p.chosen.count("按钮_十位" + std::to_string(t)) || p.chosen.count("按钮_个位" + std::to_string(u)))
    return false;
  return true;
}

// Counts positions, not distinct digits: with 5 in the filter, 55 counts 2 and 15 counts 1.
int Count(const std::string& filter, int t, int u) { return HasDigit(filter, t) + HasDigit(filter, u); }

// The whole run in one pass over the base list's items, keeping each survivor with the
// separator that followed it in the list it came from.
std::string ExpectedResult(MemoryRunPort& p) {
  // The 编辑框2 list is the base only when 选择框_大底 is ticked.
  const std::string base = p.ticked.count("选择框_大底") ? p.texts["编辑框2"] : TwoStarUniverse();
  std::string working;
  const std::string kill = p.texts["编辑框过滤1"];
  // An empty kill text leaves the base text exactly as it was, separators included. Otherwise each
  // kept item is rewritten followed by a blank.
  if (kill.empty()) {
    working = base;
  } else {
    for (const auto& n : SplitItems(base))
      if (p.ticked.count("选择框_出" + std::to_string(Count(kill, n[0] - '0', n[1] - '0')) + "个1"))
        working += n + " ";
  }
  const auto items = SplitItems(working);
  std::string after_kills;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // When the working text does not end in a blank, its last survivor is written bare, matching
    // the separator it had.
    const bool last_bare = i + 1 == items.size() && !working.empty() && working.back() != ' ';
    if (Survives(p, items[i][0] - '0', items[i][1] - '0')) after_kills += items[i] + (last_bare ? "" : " ");
  }
  const std::string banker = p.texts["编辑框过滤2"];
  // An empty banker text returns the kill stages' text as it is. Otherwise the survivors are
  // rewritten with blanks, and the keep box for each number's count decides whether it stays.
  if (banker.empty()) return after_kills;
  std::string result;
  for (const auto& n : SplitItems(after_kills))
    if (p.ticked.count("选择框_出" + std::to_string(Count(banker, n[0] - '0', n[1] - '0')) + "个2"))
      result += n + " ";
  return result;
}

// Zero to three pieces, so a box may stay empty. The pieces mix ASCII digits with a comma, a
// blank, a letter, a full-width digit and a CJK character.
std::string RandomText(std::mt19937& rng) {
  static const char* pieces[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ",", " ", "a", "５", "十"};
  std::string s;
  const int length = static_cast<int>(rng() % 4);
  for (int i = 0; i < length; ++i) s += pieces[rng() % 15];
  return s;
}

// Each universe number is taken with a chance of per_hundred in 100, followed by a blank.
std::string RandomList(std::mt19937& rng, int per_hundred) {
  std::string s;
  for (const auto& n : TwoStarNumbers())
    if (static_cast<int>(rng() % 100) < per_hundred) s += n + " ";
  return s;
}

void RandomOptions(std::mt19937& rng, MemoryRunPort& p) {
  static const char* kBoxes[] = {
      "选择框_路00", "选择框_路01", "选择框_路02", "选择框_路10", "选择框_路11", "选择框_路12", "选择框_路20",
      "选择框_路21", "选择框_路22", "选择框_对子", "选择框_连号", "选择框_杂号", "选择框_假对", "选择框_假连",
      "选择框_大大", "选择框_大小", "选择框_小大", "选择框_小小", "选择框_单单", "选择框_单双", "选择框_双单",
      "选择框_双双", "选择框_质质", "选择框_质合", "选择框_合合", "选择框_合质"};
  // Odds per option run from 1 in 12 for these boxes to 1 in 20 for the digit buttons below, so
  // each round sets only a few.
  for (const char* box : kBoxes)
    if (rng() % 12 == 0) p.ticked.insert(box);
  for (int k = 0; k < 10; ++k) {
    if (rng() % 15 == 0) p.ticked.insert("选择框_杀跨度" + std::to_string(k));
    if (rng() % 15 == 0) p.ticked.insert("选择框_杀合尾" + std::to_string(k));
    if (rng() % 20 == 0) p.chosen.insert("按钮_十位" + std::to_string(k));
    if (rng() % 20 == 0) p.chosen.insert("按钮_个位" + std::to_string(k));
  }
  // The sum boxes cover 00 to 18, every sum that two digits can make.
  for (int s = 0; s < 19; ++s)
    if (rng() % 15 == 0) p.ticked.insert("选择框_和值" + Two(s));
  for (int k = 1; k <= 3; ++k)
    if (rng() % 3 == 0) {
      p.texts["编辑框_垃圾十位" + std::to_string(k)] = RandomText(rng);
      p.texts["编辑框_垃圾个位" + std::to_string(k)] = RandomText(rng);
    }
  if (rng() % 3 == 0) p.texts["编辑框_垃圾单式"] = RandomList(rng, 5);
  if (rng() % 3 == 0) {
    p.texts["编辑框2"] = RandomList(rng, 40);
    // 大底 is ticked only when the random list has items.
    if (!p.texts["编辑框2"].empty()) p.ticked.insert("选择框_大底");
  }
  // For the kill text (1) and the banker text (2), the text and each of its three keep boxes are
  // set with even odds.
  for (int f = 1; f <= 2; ++f) {
    if (rng() % 2 == 0) p.texts["编辑框过滤" + std::to_string(f)] = RandomText(rng);
    for (int c = 0; c < 3; ++c)
      if (rng() % 2 == 0) p.ticked.insert("选择框_出" + std::to_string(c) + "个" + std::to_string(f));
  }
}

TEST(TwoStarRunProperty, EqualsASinglePassFilterByteForByte) {
  // A fixed seed makes every run draw the same rounds, so a failing round number can be replayed.
  std::mt19937 rng(20240517);
  int non_trivial = 0;
  for (int round = 0; round < 4000; ++round) {
    MemoryRunPort port;
    RandomOptions(rng, port);
    // ExpectedResult reads texts through operator[], which inserts empty entries. Working on a
    // copy leaves unchanged the port that the run gets.
    MemoryRunPort copy = port;
    const std::string expected = ExpectedResult(copy);
    ASSERT_EQ(RunTwoStarFilter(port), RunOutcome::Finished);
    ASSERT_EQ(port.Result(), expected) << "round " << round;
    ASSERT_EQ(port.Count(), RemainingCountText(CountItems(expected)));
    // A round counts as non-trivial when its result is neither empty nor the whole universe.
    if (!expected.empty() && expected != TwoStarUniverse()) ++non_trivial;
  }
  // More than 1000 of the 4000 rounds must be non-trivial, so the comparison cannot pass on empty
  // or untouched lists alone.
  EXPECT_GT(non_trivial, 1000);
}

}  // namespace
}  // namespace lq::twostar
