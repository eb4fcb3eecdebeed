/*
 * Drives RunTwoStarFilter over a port held in memory. Parameterised cases set options through
 * small setup lambdas and compare the result box and count caption with lists built from the
 * hundred two-star numbers. The single tests use the port's on_message_point hook to change
 * options between numbers, end a run, or check which controls the run reads. Stage 1 filters by
 * the 编辑框过滤1 digits and their keep boxes, the kill stages remove numbers by option, and stage 15
 * filters by the 编辑框过滤2 digits. Stages that rebuild the list end every item with a blank, while
 * the kill stages keep the list's own text form.
 */
#include "tools/twostar/filter_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "memory_run_port.h"
#include "tools/twostar/number_list.h"

namespace lq::twostar {
namespace {

using testing::MemoryRunPort;

// The universe numbers that pass `keep`, each followed by a blank.
std::string UniverseWhere(const std::function<bool(int t, int u)>& keep) {
  // Every kept number gets a blank, 99 included, which is the form the rebuilding stages write.
  std::string out;
  for (const auto& n : TwoStarNumbers())
    if (keep(n[0] - '0', n[1] - '0')) out += n + " ";
  return out;
}

// The universe without the numbers `kill` names, in the universe's own form (no blank after
// 99 while 99 stays).
std::string UniverseWithout(const std::function<bool(int t, int u)>& kill) {
  // Removes numbers from a parsed universe with Kill and returns its text, so the result keeps the
  // universe's separators as the kill stages do.
  TwoStarList list = TwoStarList::Parse(TwoStarUniverse());
  for (const auto& n : TwoStarNumbers())
    if (kill(n[0] - '0', n[1] - '0')) list.Kill(n);
  return list.Text();
}

struct RunCase {
  const char* name;
  std::function<void(MemoryRunPort&)> setup;
  std::string result;
};

// gtest prints a failing parameter through PrintTo, so a failing case shows up by its name.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class TwoStarRunCases : public ::testing::TestWithParam<RunCase> {};

TEST_P(TwoStarRunCases, ResultAndCount) {
  MemoryRunPort port;
  GetParam().setup(port);
  ASSERT_EQ(RunTwoStarFilter(port), RunOutcome::Finished);
  EXPECT_EQ(port.Result(), GetParam().result);
  EXPECT_EQ(port.Count(), RemainingCountText(CountItems(GetParam().result)));
  // After a finished run, 编辑框过程1 must hold the same text as 编辑框过程.
  EXPECT_EQ(port.texts["编辑框过程1"], port.texts["编辑框过程"]);
}

// Ticking only 选择框_出0个1 keeps just the numbers in which no digit of the kill text appears.
auto KillText(const char* text) {
  return [text](MemoryRunPort& p) {
    p.texts["编辑框过滤1"] = text;
    p.ticked.insert("选择框_出0个1");
  };
}
// The boxes are copied into a vector, because the initializer_list's array does not outlive the
// call that made it.
auto Tick(std::initializer_list<const char*> boxes) {
  std::vector<std::string> b(boxes.begin(), boxes.end());
  return [b](MemoryRunPort& p) { p.ticked.insert(b.begin(), b.end()); };
}
// Buttons go into chosen, and a chosen button removes every number with that digit in the tens or
// units place.
auto Disable(std::initializer_list<const char*> buttons) {
  std::vector<std::string> b(buttons.begin(), buttons.end());
  return [b](MemoryRunPort& p) { p.chosen.insert(b.begin(), b.end()); };
}
// Sets the banker text and ticks the keep boxes given; an empty list of boxes ticks none.
auto Banker(const char* text, std::initializer_list<const char*> keep) {
  std::vector<std::string> k(keep.begin(), keep.end());
  return [text, k](MemoryRunPort& p) {
    p.texts["编辑框过滤2"] = text;
    p.ticked.insert(k.begin(), k.end());
  };
}
// Pair k sets the tens box and the units box of junk pair k together.
auto Pair(int k, const char* tens, const char* units) {
  return [=](MemoryRunPort& p) {
    p.texts["编辑框_垃圾十位" + std::to_string(k)] = tens;
    p.texts["编辑框_垃圾个位" + std::to_string(k)] = units;
  };
}
auto Base(const char* text) {
  return [text](MemoryRunPort& p) {
    p.texts["编辑框2"] = text;
    p.ticked.insert("选择框_大底");
  };
}
// Runs a and then b on the same port, so that setups combine.
auto Both(std::function<void(MemoryRunPort&)> a, std::function<void(MemoryRunPort&)> b) {
  return [a, b](MemoryRunPort& p) {
    a(p);
    b(p);
  };
}

bool Has(int t, int u, int d) { return t == d || u == d; }

// A kill text with keep-0 removes every number holding any of its digits, with 55 acting as 5.
// Text with no ASCII digit keeps everything, the full-width 5 included. A kill text with no keep
// box ticked keeps nothing. With 3, keep-2 alone leaves only 33 and keep-1 alone the numbers with
// exactly one 3. An empty kill text passes the base through as it is.
INSTANTIATE_TEST_SUITE_P(
    Stage1KillCount, TwoStarRunCases,
    ::testing::Values(
        RunCase{"nothing chosen", [](MemoryRunPort&) {}, TwoStarUniverse()},
        RunCase{"kill 5", KillText("5"), UniverseWhere([](int t, int u) { return !Has(t, u, 5); })},
        RunCase{"kill 55", KillText("55"), UniverseWhere([](int t, int u) { return !Has(t, u, 5); })},
        RunCase{"kill 1,2", KillText("1,2"),
                UniverseWhere([](int t, int u) { return !Has(t, u, 1) && !Has(t, u, 2); })},
        RunCase{"kill letters only", KillText("ab,;"), UniverseWhere([](int, int) { return true; })},
        RunCase{"kill full-width", KillText("５"), UniverseWhere([](int, int) { return true; })},
        RunCase{"kill every digit", KillText("0123456789"), ""},
        RunCase{"kill text, no keep box", [](MemoryRunPort& p) { p.texts["编辑框过滤1"] = "5"; }, ""},
        RunCase{"all keep boxes",
                [](MemoryRunPort& p) {
                  // With all three keep boxes ticked, every count from 0 to 2 passes, so the list
                  // stays whole but is rebuilt with blanks.
                  p.texts["编辑框过滤1"] = "5";
                  p.ticked.insert({"选择框_出0个1", "选择框_出1个1", "选择框_出2个1"});
                },
                UniverseWhere([](int, int) { return true; })},
        RunCase{"3 with keep-2 only",
                Both(Tick({"选择框_出2个1"}), [](MemoryRunPort& p) { p.texts["编辑框过滤1"] = "3"; }), "33 "},
        RunCase{"3 with keep-1 only",
                Both(Tick({"选择框_出1个1"}), [](MemoryRunPort& p) { p.texts["编辑框过滤1"] = "3"; }),
                UniverseWhere([](int t, int u) { return (t == 3) != (u == 3); })},
        RunCase{"base of 3, kill empty", Base("12 34 56 "), "12 34 56 "},
        RunCase{"empty base", Base(""), ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// On 97 98 99, both the route box and 和值18 drop 99 and leave 97 98 with its blank. Junk items
// absent from the list do nothing, and a junk pair with one empty box or no digits does nothing.
// Separators inside pair boxes are skipped, and overlapping pairs kill their union. Sums reach
// only 18, so 合尾9 kills just the sum 9 that 和值09 also kills. Ticking every box in a group empties
// the list.
INSTANTIATE_TEST_SUITE_P(
    KillStages, TwoStarRunCases,
    ::testing::Values(
        RunCase{"route 00", Tick({"选择框_路00"}),
                UniverseWithout([](int t, int u) { return t % 3 == 0 && u % 3 == 0; })},
        RunCase{"route 00 on a list ending 99 blank", Both(Base("97 98 99 "), Tick({"选择框_路00"})),
                "97 98 "},
        RunCase{"all routes",
                Tick({"选择框_路00", "选择框_路01", "选择框_路02", "选择框_路10", "选择框_路11",
                      "选择框_路12", "选择框_路20", "选择框_路21", "选择框_路22"}),
                ""},
        RunCase{"junk 99", [](MemoryRunPort& p) { p.texts["编辑框_垃圾单式"] = "99 "; },
                UniverseWithout([](int t, int u) { return t == 9 && u == 9; })},
        RunCase{"junk 05 16 on a list without 16",
                Both(Base("05 07 "), [](MemoryRunPort& p) { p.texts["编辑框_垃圾单式"] = "05 16 "; }), "07 "},
        RunCase{"对子", Tick({"选择框_对子"}), UniverseWithout([](int t, int u) { return t == u; })},
        RunCase{"杂号", Tick({"选择框_杂号"}), UniverseWithout([](int t, int u) {
                  // 杂号 covers every span other than 0, 1, 5 and 6, the spans of the other four
                  // type boxes.
                  const int d = std::abs(t - u);
                  return d != 0 && d != 1 && d != 5 && d != 6;
                })},
        RunCase{"all types",
                Tick({"选择框_对子", "选择框_连号", "选择框_杂号", "选择框_假对", "选择框_假连"}), ""},
        RunCase{"大大", Tick({"选择框_大大"}),
                UniverseWithout([](int t, int u) { return t >= 5 && u >= 5; })},
        RunCase{"大大 and 双双", Tick({"选择框_大大", "选择框_双双"}), UniverseWithout([](int t, int u) {
                  // Two ticked boxes kill the union: 55 goes as 大大 and 24 as 双双.
                  return (t >= 5 && u >= 5) || (t % 2 == 0 && u % 2 == 0);
                })},
        RunCase{"all odd/even", Tick({"选择框_单单", "选择框_单双", "选择框_双单", "选择框_双双"}), ""},
        RunCase{"和值18", Tick({"选择框_和值18"}), UniverseWithout([](int t, int u) { return t + u == 18; })},
        RunCase{"和值18 on a list ending 99 blank", Both(Base("97 98 99 "), Tick({"选择框_和值18"})),
                "97 98 "},
        RunCase{"跨度0", Tick({"选择框_杀跨度0"}), UniverseWithout([](int t, int u) { return t == u; })},
        RunCase{"合尾8", Tick({"选择框_杀合尾8"}),
                UniverseWithout([](int t, int u) { return (t + u) % 10 == 8; })},
        RunCase{"和值09 with 合尾9", Tick({"选择框_和值09", "选择框_杀合尾9"}),
                UniverseWithout([](int t, int u) { return (t + u) % 10 == 9; })},
        RunCase{"junk pair 123 x 456", Pair(1, "1, 2 3", "4,5 6"),
                UniverseWithout([](int t, int u) { return t >= 1 && t <= 3 && u >= 4 && u <= 6; })},
        RunCase{"junk pair one box only", Pair(2, "123", ""), TwoStarUniverse()},
        RunCase{"junk pair 9 x 9", Pair(3, "9", "9"),
                UniverseWithout([](int t, int u) { return t == 9 && u == 9; })},
        RunCase{"junk pair no digits", Pair(1, "abc", "十位"), TwoStarUniverse()},
        RunCase{"overlapping junk pairs", Both(Pair(1, "12", "34"), Pair(3, "2", "3")),
                UniverseWithout([](int t, int u) { return (t == 1 || t == 2) && (u == 3 || u == 4); })},
        RunCase{"tens 9 button", Disable({"按钮_十位9"}), UniverseWithout([](int t, int) { return t == 9; })},
        RunCase{"every units button",
                Disable({"按钮_个位0", "按钮_个位1", "按钮_个位2", "按钮_个位3", "按钮_个位4", "按钮_个位5",
                         "按钮_个位6", "按钮_个位7", "按钮_个位8", "按钮_个位9"}),
                ""},
        RunCase{"tens 1,2 units 3", Disable({"按钮_十位1", "按钮_十位2", "按钮_个位3"}),
                UniverseWithout([](int t, int u) { return t == 1 || t == 2 || u == 3; })}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Stage 15 counts the positions holding a banker digit and keeps the numbers whose count box is
// ticked. With 5, keep-1 and keep-2 together keep every number holding a 5, keep-2 alone keeps
// only 55, and keep-0 keeps those without one. No keep box, or a text with no digit under keep-1
// and keep-2, leaves nothing. An empty text leaves the list untouched whatever is ticked. The
// output follows the list's order, 31 before 05.
INSTANTIATE_TEST_SUITE_P(
    Stage15Banker, TwoStarRunCases,
    ::testing::Values(
        RunCase{"banker 5 default boxes", Banker("5", {"选择框_出1个2", "选择框_出2个2"}),
                UniverseWhere([](int t, int u) { return Has(t, u, 5); })},
        RunCase{"banker 5 keep-2", Banker("5", {"选择框_出2个2"}), "55 "},
        RunCase{"banker 5 keep-0", Banker("5", {"选择框_出0个2"}),
                UniverseWhere([](int t, int u) { return !Has(t, u, 5); })},
        RunCase{"banker no keep box", Banker("5", {}), ""},
        RunCase{"banker no digit", Banker("x,", {"选择框_出1个2", "选择框_出2个2"}), ""},
        RunCase{"banker empty, boxes ticked", Banker("", {"选择框_出0个2"}), TwoStarUniverse()},
        RunCase{"banker on empty list",
                Both(Tick({"选择框_对子", "选择框_连号", "选择框_杂号", "选择框_假对", "选择框_假连"}),
                     Banker("5", {"选择框_出0个2", "选择框_出1个2", "选择框_出2个2"})),
                ""},
        RunCase{"banker keeps list order",
                Both(Base("31 05 "), Banker("3", {"选择框_出0个2", "选择框_出1个2"})), "31 05 "}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The base list is copied into 编辑框_号码 while 选择框_大底 is ticked, and the universe is written back
// there once it is not.
TEST(TwoStarRun, BaseListGoesIntoTheUniverseBox) {
  MemoryRunPort port;
  port.texts["编辑框2"] = "01 02 ";
  port.ticked.insert("选择框_大底");
  ASSERT_EQ(RunTwoStarFilter(port), RunOutcome::Finished);
  EXPECT_EQ(port.texts["编辑框_号码"], "01 02 ");
  port.ticked.clear();
  ASSERT_EQ(RunTwoStarFilter(port), RunOutcome::Finished);
  EXPECT_EQ(port.texts["编辑框_号码"], TwoStarUniverse());
}

// Kill stages like these give no message points.
TEST(TwoStarRun, MessagesRunOnlyAtTheNamedPoints) {
  MemoryRunPort port;
  port.ticked.insert({"选择框_对子", "选择框_路11"});
  ASSERT_EQ(RunTwoStarFilter(port), RunOutcome::Finished);
  EXPECT_EQ(port.message_points, 0);

  MemoryRunPort with_filters;
  with_filters.texts["编辑框过滤1"] = "9";  // 81 numbers pass stage 1
  with_filters.ticked.insert("选择框_出0个1");
  with_filters.texts["编辑框_垃圾十位1"] = "1";
  with_filters.texts["编辑框_垃圾个位1"] = "2";  // kills 12: 80 left
  with_filters.texts["编辑框过滤2"] = "1";
  with_filters.ticked.insert("选择框_出1个2");
  ASSERT_EQ(RunTwoStarFilter(with_filters), RunOutcome::Finished);
  // Stage 1 gives one point per universe number (100). The junk-pair stage gives one per number
  // left (81: nine tens digits times nine units digits, none of them 9). The banker stage gives
  // one per number left after that (80), for 261 in all.
  EXPECT_EQ(with_filters.message_points, 100 + 81 + 80);
}

TEST(TwoStarRun, KillTextChangedBetweenTwoNumbersCountsFromTheNextNumber) {
  MemoryRunPort port;
  port.texts["编辑框过滤1"] = "5";
  port.ticked.insert("选择框_出0个1");
  // Point 1 comes after 00 is judged, so the new text applies from 01 on. 00 holds neither 5 nor
  // 6, so the result is the universe without the numbers holding a 6.
  port.on_message_point = [&](int point) {
    if (point == 1) port.texts["编辑框过滤1"] = "6";
    return true;
  };
  ASSERT_EQ(RunTwoStarFilter(port), RunOutcome::Finished);
  // 00 was judged with 5; 01 onwards with 6.
  EXPECT_EQ(port.Result(), UniverseWhere([](int t, int u) { return !Has(t, u, 6); }));
  port.on_message_point = [&](int point) {
    if (point == 3) port.ticked.insert("选择框_出1个1");  // from 03 on, one 6 passes too
    return true;
  };
  port.texts["编辑框过滤1"] = "6";
  port.ticked.erase("选择框_出1个1");
  // Resetting the counter makes the hook's points start at 1 again. Point 3 follows 02, so the
  // keep-1 box applies from 03 on.
  port.message_points = 0;
  ASSERT_EQ(RunTwoStarFilter(port), RunOutcome::Finished);
  EXPECT_EQ(port.Result(), UniverseWhere([](int t, int u) {
              const int n = t * 10 + u;
              const int c = (t == 6) + (u == 6);
              return c == 0 || (c == 1 && n >= 3);
            }));
}

TEST(TwoStarRun, KillTextEmptiedDuringStage1GivesTheBaseUnchanged) {
  MemoryRunPort port;
  port.texts["编辑框过滤1"] = "5";
  port.ticked.insert("选择框_出0个1");
  // Emptying the kill text after ten numbers have been judged makes stage 1 give the base
  // untouched, in the universe's own form, with nothing killed.
  port.on_message_point = [&](int point) {
    if (point == 10) port.texts["编辑框过滤1"] = "";
    return true;
  };
  ASSERT_EQ(RunTwoStarFilter(port), RunOutcome::Finished);
  EXPECT_EQ(port.Result(), TwoStarUniverse());
}

TEST(TwoStarRun, LaterStageOptionTickedDuringStage1Counts) {
  MemoryRunPort port;
  port.texts["编辑框过滤1"] = "x";  // no digit: every number passes, list rebuilt with blanks
  port.ticked.insert("选择框_出0个1");
  // Options of later stages changed at points 50 and 60 still apply: route 00 and the units-1
  // button remove their numbers from the whole list.
  port.on_message_point = [&](int point) {
    if (point == 50) port.ticked.insert("选择框_路00");
    if (point == 60) port.chosen.insert("按钮_个位1");
    return true;
  };
  ASSERT_EQ(RunTwoStarFilter(port), RunOutcome::Finished);
  EXPECT_EQ(port.Result(), UniverseWhere([](int t, int u) { return !(t % 3 == 0 && u % 3 == 0) && u != 1; }));
}

// The pair boxes are tested for emptiness once, at the start, so the stage still gives a message
// point for all 100 numbers. The box texts are read for each number, so once point 5 (after 04)
// empties the units box, nothing more is killed.
TEST(TwoStarRun, JunkPairBoxesAreReadForEachNumberAndTestedEmptyOnce) {
  MemoryRunPort port;
  port.texts["编辑框_垃圾十位1"] = "0";
  port.texts["编辑框_垃圾个位1"] = "0123456789";
  port.on_message_point = [&](int point) {
    if (point == 5) port.texts["编辑框_垃圾个位1"] = "";  // 00..04 killed, nothing more
    return true;
  };
  ASSERT_EQ(RunTwoStarFilter(port), RunOutcome::Finished);
  EXPECT_EQ(port.Result(), UniverseWithout([](int t, int u) { return t == 0 && u <= 4; }));
  EXPECT_EQ(port.message_points, 100);
}

TEST(TwoStarRun, BankerTextEmptiedDuringStage15ReplacesTheNumbersSoFar) {
  MemoryRunPort port;
  port.texts["编辑框过滤2"] = "5";
  port.ticked.insert({"选择框_出1个2", "选择框_出2个2"});
  port.on_message_point = [&](int point) {
    // At point 20, numbers 00 to 19 have been judged, and the result box already holds the two of
    // them that contain a 5.
    if (point == 20) {
      EXPECT_EQ(port.Result(), "05 15 ");  // the result box fills number by number
      port.texts["编辑框过滤2"] = "";
    }
    return true;
  };
  port.captions["标签_显示组数"] = "old";
  ASSERT_EQ(RunTwoStarFilter(port), RunOutcome::Finished);
  // Emptying the banker text makes the stage's result the whole list it started from, here the
  // universe, and the count caption is rewritten from old to 100.
  EXPECT_EQ(port.Result(), TwoStarUniverse());
  EXPECT_EQ(port.Count(), "剩余100组！");
}

TEST(TwoStarRun, EndedRunTouchesThePortNoMore) {
  // With 9 in the kill text and pair 1 × 2, stage 1 gives points 1–100, the pair stage 101–181 and
  // the banker stage 182–261, so the three stop points fall one in each stage. The hook returning
  // false cancels the run: the point count equals stop_at, no port call follows the last point,
  // and the count caption keeps old.
  for (int stop_at : {1, 150, 250}) {
    MemoryRunPort port;
    port.texts["编辑框过滤1"] = "9";
    port.ticked.insert("选择框_出0个1");
    port.texts["编辑框_垃圾十位2"] = "1";
    port.texts["编辑框_垃圾个位2"] = "2";
    port.texts["编辑框过滤2"] = "1";
    port.ticked.insert("选择框_出1个2");
    port.captions["标签_显示组数"] = "old";
    port.on_message_point = [stop_at](int point) { return point < stop_at; };
    EXPECT_EQ(RunTwoStarFilter(port, port.stop.get_token()), RunOutcome::Cancelled) << stop_at;
    EXPECT_EQ(port.message_points, stop_at);
    EXPECT_EQ(port.calls_after_end, 0) << stop_at;
    EXPECT_EQ(port.Count(), "old");
  }
}

// A stop asked for while a stage walks the list without message points ends the run there.
TEST(TwoStarRun, StopBetweenMessagePointsEndsTheRun) {
  MemoryRunPort port;
  port.ticked.insert("选择框_路00");
  // The stop is requested before the run starts. The route-00 kill stage makes no message points,
  // so only the stop token can end the run, and the count caption is never written.
  port.stop.request_stop();
  EXPECT_EQ(RunTwoStarFilter(port, port.stop.get_token()), RunOutcome::Cancelled);
  EXPECT_EQ(port.message_points, 0);
  EXPECT_EQ(port.Count(), "");
}

// The window keeps a copy of every control the run reads for the run's thread: the run reads
// no other control before it has written it.
TEST(TwoStarRun, ReadsOnlyTheControlsItNames) {
  // Records every read of a control the run has not written itself. A read is unnamed when
  // TwoStarRunReads has no entry with that control and kind. An append also counts as unnamed when
  // the run did not first set that control.
  class ReadingPort : public MemoryRunPort {
   public:
    std::string Text(std::string_view c) override {
      Read(c, RunReadKind::Text);
      return MemoryRunPort::Text(c);
    }
    void SetText(std::string_view c, const std::string& t) override {
      written.insert(std::string(c));
      MemoryRunPort::SetText(c, t);
    }
    void AppendText(std::string_view c, const std::string& t) override {
      if (!written.contains(std::string(c))) unnamed.push_back("appended before written: " + std::string(c));
      MemoryRunPort::AppendText(c, t);
    }
    bool IsTicked(std::string_view c) override {
      Read(c, RunReadKind::Tick);
      return MemoryRunPort::IsTicked(c);
    }
    bool IsChosen(std::string_view c) override {
      Read(c, RunReadKind::Chosen);
      return MemoryRunPort::IsChosen(c);
    }
    void Read(std::string_view c, RunReadKind kind) {
      // A read of a control after the run wrote it sees the run's own text, so it needs no entry
      // in the list.
      if (written.contains(std::string(c))) return;
      read.insert(std::string(c));
      for (const auto& r : TwoStarRunReads())
        if (r.control == c && r.kind == kind) return;
      unnamed.push_back(std::string(c));
    }
    std::set<std::string> written, read;
    std::vector<std::string> unnamed;
  };
  ReadingPort port;
  // Every option that makes a stage read more: texts in every box, every keep box ticked.
  // Numbers with 0, 1 and 2 positions in the 杀码 text (9) and in the 胆码 text (3).
  port.texts["编辑框2"] = "01 12 23 39 99 33 ";
  port.texts["编辑框过滤1"] = "9";
  port.texts["编辑框过滤2"] = "3";
  for (const char* box : {"编辑框_垃圾十位1", "编辑框_垃圾个位1", "编辑框_垃圾十位2", "编辑框_垃圾个位2",
                          "编辑框_垃圾十位3", "编辑框_垃圾个位3"})
    port.texts[box] = "8";
  port.texts["编辑框_垃圾单式"] = "98 ";
  for (const char* box : {"选择框_大底", "选择框_出0个1", "选择框_出1个1", "选择框_出2个1", "选择框_出0个2",
                          "选择框_出1个2", "选择框_出2个2"})
    port.ticked.insert(box);
  ASSERT_EQ(RunTwoStarFilter(port), RunOutcome::Finished);
  // No unnamed read or append may happen.
  EXPECT_EQ(port.unnamed, std::vector<std::string>());
  EXPECT_EQ(port.read.size(), TwoStarRunReads().size());  // and each one named is read
  // 01 holds no 9 or 3, 39 one of each, 99 two 9s and 33 two 3s. With every keep box ticked they
  // all pass, and the junk pair 8 × 8 and junk 98 touch none of them, so the result is the base in
  // its own order.
  EXPECT_EQ(port.Result(), "01 12 23 39 99 33 ");
}

}  // namespace
}  // namespace lq::twostar
