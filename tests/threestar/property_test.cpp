// A run with fixed options equals one pass over the base list that applies every stage's test
// to each number (written here from the rules, independently of the engine); options changed
// during a run count from their next read; a cancelled run stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/threestar/control_state.h"
#include "tools/threestar/filter_run.h"
#include "tools/threestar/tables.h"

namespace lq::threestar {
namespace {

// Ticked flag names and box texts, applied to the engine's state and read again by the reference
// rules below.
struct Options {
  std::set<std::string> on;
  std::map<std::string, std::string> texts;
  bool On(const std::string& name) const { return on.count(name) > 0; }
  // A box that was never set reads as empty, as an untouched box does.
  std::string Text(const std::string& name) const {
    auto it = texts.find(name);
    return it == texts.end() ? std::string() : it->second;
  }
};

std::string N(const char* prefix, int i) { return prefix + std::to_string(i); }

// Any character other than the digit is ignored, so "1,3", "13" and "1,3,x" all mean the digits 1
// and 3.
bool Has(const std::string& text, int digit) {
  return text.find(static_cast<char>('0' + digit)) != std::string::npos;
}

// One group of ten digit labels passes everything when none is chosen. Otherwise it counts how
// many distinct chosen digits occur in the number and requires the count box for that number. For
// example, with 胆码3 chosen, 303 finds one digit and needs count_base+1. A single chosen digit can
// never reach count_base+2.
bool BankerPasses(const Options& o, int label_base, int count_base, const int d[3]) {
  std::set<int> chosen;
  for (int i = 0; i < 10; ++i) {
    if (o.On(N("胆码", label_base + i))) chosen.insert(i);
  }
  if (chosen.empty()) return true;
  std::set<int> found;
  for (int p = 0; p < 3; ++p) {
    if (chosen.count(d[p])) found.insert(d[p]);
  }
  return o.On(N("选择框", count_base + static_cast<int>(found.size())));
}

// With tails ticked, c counts how many of the two pair-sum tails are ticked tails: 0, 1 or 2.
// Equal tails count twice. The number then needs the 出c个 box; with no count box ticked, every
// number fails.
bool KeepTailsPasses(const Options& o, const std::string& group, int a, int b) {
  std::set<int> tails;
  for (int t = 0; t < 10; ++t) {
    if (o.On("选择框_" + group + "合数" + std::to_string(t))) tails.insert(t);
  }
  if (tails.empty()) return true;
  const int c = static_cast<int>(tails.count(a)) + static_cast<int>(tails.count(b));
  return o.On("选择框_" + group + "合数出" + std::to_string(c) + "个");
}

// The reference filter returns false at the first test that removes n. Digit b is the hundreds, s
// the tens and g the units.
bool Passes(const Options& o, int n) {
  const int b = n / 100, s = n / 10 % 10, g = n % 10;
  const int d[3] = {b, s, g};
  // Group one is labels 胆码0 to 9 with count boxes 选择框56 to 59. Group two is 胆码20 to 29 with 选择框61
  // to 64, so 选择框61 there means no chosen digit occurs.
  if (!BankerPasses(o, 0, 56, d) || !BankerPasses(o, 20, 61, d)) return false;
  if (o.On(N("后三百标签", b)) || o.On(N("后三十标签", s)) || o.On(N("后三个标签", g))) return false;
  // Each edit box is paired with the value it is checked against, and n goes if the box text holds
  // that digit. Example, box 15 for 579: 5 + 14%10 + 27%10 = 16, tail 6. The pairwise-sum total is
  // 2(b+s+g) mod 10 and so always even.
  const int values[9][2] = {{9, std::abs(b - s)},
                            {8, std::abs(b - g)},
                            {7, std::abs(s - g)},
                            {12, (b + s) % 10},
                            {11, (b + g) % 10},
                            {10, (s + g) % 10},
                            {14, ((b + s) % 10 + (s + g) % 10 + (g + b) % 10) % 10},
                            {13, (std::abs(s - b) + std::abs(s - g) + std::abs(g - b)) % 10},
                            {15, (b + (2 * s) % 10 + (3 * g) % 10) % 10}};
  for (const auto& [box, v] : values) {
    if (Has(o.Text(N("编辑框", box)), v)) return false;
  }
  const int sum = b + s + g;
  const int span = std::max({b, s, g}) - std::min({b, s, g});
  // The span boxes are 93 to 102, for spans 0 to 9.
  if (o.On(N("三星合尾", sum % 10)) || o.On(N("选择框", 93 + span))) return false;
  // Sum 27 maps to box 65, and sums 0 to 26 map to boxes 66 to 92. For example, 000 has sum 0 and
  // box 66.
  if (o.On(N("选择框", sum == 27 ? 65 : 66 + sum))) return false;
  // A number whose three digits share one remainder mod 3 goes when box 119+remainder is ticked.
  const bool one_route = b % 3 == s % 3 && s % 3 == g % 3;
  if (one_route && o.On(N("选择框", 119 + b % 3))) return false;
  int sorted[3] = {b, s, g};
  std::sort(sorted, sorted + 3);
  // The sorted digits must be consecutive with no wrap, so 890 and 019 are not removed.
  if (o.On("选择框122") && sorted[1] == sorted[0] + 1 && sorted[2] == sorted[1] + 1) return false;
  const bool distinct = b != s && s != g && b != g;
  // Box 124 removes numbers with a repeated digit, and box 125 removes numbers whose digits are
  // all different.
  if ((o.On("选择框124") && !distinct) || (o.On("选择框125") && distinct)) return false;
  // Boxes 1 to 55 enumerate pairs x ≤ y row by row. Row x starts after 10+9+… boxes, so (1,1) is
  // box 11 and (1,2) is box 12. A double removes numbers holding x at least twice. A mixed pair
  // removes numbers holding both digits.
  int box = 1;
  for (int x = 0; x < 10; ++x) {
    for (int y = x; y < 10; ++y, ++box) {
      if (!o.On(N("选择框", box))) continue;
      const int cx = (b == x) + (s == x) + (g == x);
      const int cy = (b == y) + (s == y) + (g == y);
      if (x == y ? cx >= 2 : (cx > 0 && cy > 0)) return false;
    }
  }
  if (ThreeStarList::Read(o.Text("编辑框_垃圾大底")).Contains(n)) return false;
  const std::string j1 = o.Text("编辑框16"), j2 = o.Text("编辑框17"), j3 = o.Text("编辑框18");
  // All three junk digit boxes must be non-empty. If any one is empty, this test removes nothing.
  if (!j1.empty() && !j2.empty() && !j3.empty() && Has(j1, b) && Has(j2, s) && Has(j3, g)) return false;
  // Big means 5 or more, and odd and even go by the digit's parity. Each of the 16 three-position
  // patterns maps to exactly one box, so at() cannot miss.
  const std::string big_small =
      std::string(b >= 5 ? "大" : "小") + (s >= 5 ? "大" : "小") + (g >= 5 ? "大" : "小");
  const std::string odd_even =
      std::string(b % 2 ? "单" : "双") + (s % 2 ? "单" : "双") + (g % 2 ? "单" : "双");
  static const std::map<std::string, int> pattern_boxes = {
      {"大大大", 103}, {"大大小", 104}, {"大小大", 105}, {"大小小", 106}, {"小小小", 107}, {"小小大", 108},
      {"小大小", 109}, {"小大大", 110}, {"单单单", 115}, {"单单双", 116}, {"单双单", 117}, {"单双双", 118},
      {"双双双", 111}, {"双双单", 112}, {"双单双", 113}, {"双单单", 114}};
  if (o.On(N("选择框", pattern_boxes.at(big_small))) || o.On(N("选择框", pattern_boxes.at(odd_even))))
    return false;
  // Pair boxes 21, 22 and 23 hold two-digit items followed by a comma, read at a stride of three.
  // At most ten items are read. A trailing lone digit is skipped because the item needs 3k+1 <
  // size. For example, with "12,3", k=1 gives 4 < 4, which is false, so reading stops.
  const int positions[3][3] = {{21, b, s}, {22, b, g}, {23, s, g}};
  for (const auto& [pair_box, first, second] : positions) {
    const std::string text = o.Text(N("编辑框", pair_box));
    for (std::size_t k = 0; k < 10 && 3 * k + 1 < text.size(); ++k) {
      if (text[3 * k] == '0' + first && text[3 * k + 1] == '0' + second) return false;
    }
  }
  if (!KeepTailsPasses(o, "百十与百个", (b + s) % 10, (b + g) % 10) ||
      !KeepTailsPasses(o, "百十与十个", (b + s) % 10, (s + g) % 10) ||
      !KeepTailsPasses(o, "百个与十个", (b + g) % 10, (s + g) % 10)) {
    return false;
  }
  // The road text is the digits' remainders mod 3, so 012 gives "012".
  const std::string road = std::to_string(b % 3) + std::to_string(s % 3) + std::to_string(g % 3);
  return !o.On("选择框_三星路" + road);
}

// Sparse random options: each family is used now and then, with few ticks.
Options RandomOptions(std::mt19937& rng) {
  // Options are sparse: each family is ticked only sometimes, so most rounds keep some but not all
  // numbers.
  Options o;
  auto chance = [&rng](int percent) { return static_cast<int>(rng() % 100) < percent; };
  auto pick = [&rng](int first, int last) {
    return first + static_cast<int>(rng() % static_cast<unsigned>(last - first + 1));
  };
  // Names go into a set, so a repeated pick ticks fewer than count names.
  auto some = [&](int percent, int count, auto name_of) {
    if (!chance(percent)) return;
    for (int i = 0; i < count; ++i) o.on.insert(name_of());
  };
  auto digits = [&](int count) {
    std::string t;
    for (int i = 0; i < count; ++i) t += static_cast<char>('0' + pick(0, 9));
    return t;
  };
  some(30, pick(1, 3), [&] { return N("胆码", pick(0, 9)); });
  some(30, pick(1, 2), [&] { return N("选择框", pick(56, 59)); });
  some(20, pick(1, 2), [&] { return N("胆码", pick(20, 29)); });
  some(20, pick(1, 3), [&] { return N("选择框", pick(61, 64)); });
  some(30, 1, [&] {
    return N(pick(0, 2) == 0 ? "后三百标签" : pick(0, 1) ? "后三十标签" : "后三个标签", pick(0, 9));
  });
  for (int box = 7; box <= 15; ++box) {
    // Boxes 7 to 15 sometimes get a non-digit tail, which both sides must ignore.
    if (chance(8)) o.texts[N("编辑框", box)] = digits(1) + (chance(50) ? ",x " : "");
  }
  some(25, pick(1, 2), [&] { return N("三星合尾", pick(0, 9)); });
  some(25, pick(1, 2), [&] { return N("选择框", pick(93, 102)); });
  some(25, pick(1, 4), [&] { return N("选择框", pick(65, 92)); });
  some(20, 1, [&] {
    const int boxes[] = {119, 120, 121, 122, 124, 125};
    return N("选择框", boxes[pick(0, 5)]);
  });
  some(30, pick(1, 4), [&] { return N("选择框", pick(1, 55)); });
  if (chance(25)) {
    std::string junk;
    // The junk list may repeat numbers.
    for (int i = pick(1, 40); i > 0; --i) junk += ThreeStarNumberText(pick(0, 999)) + " ";
    o.texts["编辑框_垃圾大底"] = junk;
  }
  if (chance(25)) {
    o.texts["编辑框16"] = digits(pick(1, 3));
    o.texts["编辑框17"] = digits(pick(1, 3));
    // Box 18 is sometimes left unset, which must switch the junk digit test off.
    if (chance(80)) o.texts["编辑框18"] = digits(pick(1, 3));
  }
  some(25, 1, [&] { return N("选择框", pick(103, 110)); });
  some(25, 1, [&] { return N("选择框", pick(111, 118)); });
  for (int box = 21; box <= 23; ++box) {
    if (!chance(25)) continue;
    std::string text;
    // Up to twelve items can be written, so the ten-item limit is exercised. A trailing lone digit
    // is sometimes added.
    for (int i = pick(1, 12); i > 0; --i) text += digits(2) + ",";
    if (chance(20)) text += digits(1);
    o.texts[N("编辑框", box)] = text;
  }
  for (const char* group : {"百十与百个", "百十与十个", "百个与十个"}) {
    if (!chance(20)) continue;
    const std::string prefix = std::string("选择框_") + group + "合数";
    for (int i = pick(1, 3); i > 0; --i) o.on.insert(prefix + std::to_string(pick(0, 9)));
    for (int c = 0; c < 3; ++c) {
      // Each count box is ticked independently, so sometimes none is ticked and the keep stage
      // removes every number.
      if (chance(60)) o.on.insert(prefix + "出" + std::to_string(c) + "个");
    }
  }
  some(25, pick(1, 3), [&] {
    return "选择框_三星路" + std::to_string(pick(0, 2)) + std::to_string(pick(0, 2)) +
           std::to_string(pick(0, 2));
  });
  if (chance(30)) {
    o.on.insert("选择框_大底");
    std::string base;
    // The base list holds 0 to 300 random numbers with possible repeats, and may be empty.
    for (int i = pick(0, 300); i > 0; --i) base += ThreeStarNumberText(pick(0, 999)) + " ";
    o.texts["编辑框结果1"] = base;
  }
  return o;
}

#ifdef __SANITIZE_ADDRESS__
constexpr int kRounds = 300;  // the instrumented build is some twenty times slower
#else
constexpr int kRounds = 2000;
#endif

TEST(FilterPropertyTest, StagedRunEqualsSinglePassFilter) {
  std::mt19937 rng(20180404);
  int non_trivial = 0;
  for (int round = 0; round < kRounds; ++round) {
    const Options o = RandomOptions(rng);
    MemoryRunPort port;
    for (const auto& name : o.on) port.state.SetFlag(name, true);
    for (const auto& [name, text] : o.texts) port.state.SetText(name, text);
    // A default stop token never requests a stop.
    const auto staged = RunThreeStarStages(port, std::stop_token());
    ASSERT_TRUE(staged);

    // Without 选择框_大底 the run works on the whole universe.
    const std::string base = o.On("选择框_大底") ? o.Text("编辑框结果1") : ThreeStarUniverse();
    std::vector<std::uint16_t> expected;
    std::set<int> seen;
    // Both sides are reduced to the first occurrence of each number in base order. The base list
    // may repeat numbers, so only order and membership are compared.
    for (std::uint16_t n : ThreeStarList::Read(base).Numbers()) {
      if (Passes(o, n) && seen.insert(n).second) expected.push_back(n);
    }
    std::vector<std::uint16_t> got;
    seen.clear();
    for (std::uint16_t n : staged->Numbers()) {
      if (seen.insert(n).second) got.push_back(n);
    }
    ASSERT_EQ(got, expected) << "round " << round;
    // A round counts as non-trivial when some numbers remain but fewer than all 1000.
    if (!expected.empty() && expected.size() < 1000) ++non_trivial;
  }
  EXPECT_GT(non_trivial, kRounds / 2);  // the options really filter, most of the time
}

TEST(LiveOptionTest, PairBoxTickedDuringItsStageCountsFromTheNextNumber) {
  MemoryRunPort port;
  int numbers_seen = 0;
  // on_message_point is called once per number at the stage it reports.
  port.on_message_point = [&](int stage) {
    if (stage == 7 && ++numbers_seen == 500) port.state.SetFlag("选择框12", true);  // pair "12"
  };
  const auto list = RunThreeStarStages(port, std::stop_token());
  ASSERT_TRUE(list);
  // Numbers 000-499 were tested before the tick; of 500-999 the ten x12 and x21 go.
  EXPECT_TRUE(list->Contains(123));
  EXPECT_TRUE(list->Contains(312));
  EXPECT_FALSE(list->Contains(512));
  EXPECT_FALSE(list->Contains(921));
  EXPECT_EQ(list->Count(), 990);
}

// 胆码0 with all four count boxes lets every number through stage 1. Span box 93, ticked while stage
// 1 runs, must still apply when the span stage reads it, removing the ten triples.
TEST(LiveOptionTest, SpanTickedDuringStageOneCountsInStageFour) {
  MemoryRunPort port;
  port.state.SetFlag("胆码0", true);
  for (int box = 56; box <= 59; ++box) port.state.SetFlag(N("选择框", box), true);
  port.on_message_point = [&](int stage) {
    if (stage == 1) port.state.SetFlag("选择框93", true);
  };
  const auto list = RunThreeStarStages(port, std::stop_token());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Count(), 990);
  EXPECT_FALSE(list->Contains(777));
}

// Alone, 胆码5 with 选择框57 would keep only the 271 numbers containing a 5. Yet the run is expected to
// keep all 1000, even though the clear comes only at the hundredth message point of stage 1.
TEST(LiveOptionTest, BankerDigitsClearedDuringTheWalkLetEverythingThrough) {
  MemoryRunPort port;
  port.state.SetFlag("胆码5", true);
  port.state.SetFlag("选择框57", true);
  int seen = 0;
  port.on_message_point = [&](int stage) {
    if (stage == 1 && ++seen == 100) {  // what the group's clear button does
      port.state.SetText("编辑框过滤1", "");
      port.state.SetFlag("胆码5", false);
      port.state.SetFlag("选择框57", false);
    }
  };
  const auto list = RunThreeStarStages(port, std::stop_token());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Count(), 1000);
}

// With tail 0 and 出0个, numbers from 000 to 499 pass when neither b+s nor b+g ends in 0. That
// leaves 9·9 per hundreds digit, 5·81 = 405. After the count box is unticked at the 500th number,
// no count box is ticked and every later number fails.
TEST(LiveOptionTest, CountBoxOfAKeepStageIsReadForEveryNumber) {
  MemoryRunPort port;
  port.state.SetFlag("选择框_百十与百个合数0", true);
  port.state.SetFlag("选择框_百十与百个合数出0个", true);
  int seen = 0;
  port.on_message_point = [&](int stage) {
    if (stage == 14 && ++seen == 500) port.state.SetFlag("选择框_百十与百个合数出0个", false);
  };
  const auto list = RunThreeStarStages(port, std::stop_token());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Count(), 405);  // 000-499 with no tail 0, then nothing
  EXPECT_TRUE(list->Contains(111));
  EXPECT_FALSE(list->Contains(611));
}

// The first message point of stage 11 changes the box to "34,". Only the items 12 read earlier
// apply, removing 120 to 129.
TEST(LiveOptionTest, PairBoxIsReadOnceAtTheStartOfItsStage) {
  MemoryRunPort port;
  port.state.SetText("编辑框21", "12,");
  int seen = 0;
  port.on_message_point = [&](int stage) {
    if (stage == 11 && ++seen == 1) port.state.SetText("编辑框21", "34,");
  };
  const auto list = RunThreeStarStages(port, std::stop_token());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Count(), 990);
  EXPECT_FALSE(list->Contains(125));
  EXPECT_TRUE(list->Contains(345));
}

// Stopping at the first message point gives Cancelled. Only the first progress step has been
// reported, the end step never runs and the count stays empty.
TEST(CancelTest, StopAtAMessagePointEndsTheRun) {
  MemoryRunPort port;
  std::stop_source stop;
  port.state.SetText("编辑框9", "0");
  port.on_message_point = [&](int stage) {
    EXPECT_LE(stage, 3);
    stop.request_stop();
  };
  EXPECT_EQ(RunThreeStarFilter(port, stop.get_token(), std::chrono::milliseconds(0)), RunOutcome::Cancelled);
  EXPECT_EQ(port.progress, (std::vector<int>{10}));
  EXPECT_FALSE(port.ended);
  EXPECT_EQ(port.count, "");
}

// The run pauses for an hour unless stopped, so returning within 30 s shows the pause ends on
// stop. The result box is already filled at that point, but the count and end step come only after
// the pause.
TEST(CancelTest, StopDuringThePauseShowsNoCount) {
  MemoryRunPort port;
  std::stop_source stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.request_stop();
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(RunThreeStarFilter(port, stop.get_token(), std::chrono::hours(1)), RunOutcome::Cancelled);
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_EQ(port.result, ThreeStarUniverseBoxText());
  EXPECT_EQ(port.count, "");
  EXPECT_FALSE(port.ended);
}

}  // namespace
}  // namespace lq::threestar
