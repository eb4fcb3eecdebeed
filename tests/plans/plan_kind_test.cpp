/*
 * Checks the plan-kind table through both lookups, by 1-based record and by name, and pins single
 * fields of chosen records. The first test proves that each record maps back to itself, that its
 * name finds that very entry, and that names and RecomputeOrder each hold 45 distinct values. The
 * second test fixes starting code counts, positions, tab, page index and caption.
 */
#include "core/kinds/plan_kind.h"

#include <gtest/gtest.h>

#include <set>

namespace lq {
namespace {

TEST(PlanKindTable, RecordsNamesAndOrder) {
  std::set<std::string_view> names;
  for (int r = 1; r <= kPlanKindCount; ++r) {
    const auto& kind = PlanKindByRecord(r);
    EXPECT_EQ(kind.record, r);
    names.insert(kind.name);
    // Comparing addresses shows that the name lookup returns the table entry itself.
    EXPECT_EQ(FindPlanKindByName(kind.name), &kind);
  }
  EXPECT_EQ(names.size(), 45u);
  EXPECT_EQ(PlanKindByRecord(45).name, "五星定位");
  EXPECT_EQ(PlanKindByRecord(20).kind_id, "LastTwoSumTail");
  EXPECT_EQ(PlanKindByRecord(10).page_caption, "千个");
  EXPECT_EQ(FindPlanKindByName("后二"), nullptr);
  // A set of 45 from RecomputeOrder means its entries never repeat.
  std::set<int> order(RecomputeOrder().begin(), RecomputeOrder().end());
  EXPECT_EQ(order.size(), 45u);
  EXPECT_EQ(RecomputeOrder()[15], 45);
}

TEST(PlanKindTable, StartingCodeCounts) {
  EXPECT_EQ(PlanKindByRecord(1).start_code_index, 4);
  EXPECT_EQ(PlanKindByRecord(2).start_code_index, 0);
  EXPECT_EQ(PlanKindByRecord(16).start_code_index, 6);
  EXPECT_EQ(PlanKindByRecord(18).start_code_index, 1);
  EXPECT_EQ(PlanKindByRecord(31).start_code_index, 2);
  EXPECT_EQ(PlanKindByRecord(33).start_code_index, 0);
  EXPECT_EQ(PlanKindByRecord(44).start_code_index, 7);
  EXPECT_EQ(PlanKindByRecord(35).positions[0], 2);
  EXPECT_EQ(PlanKindByRecord(20).tab, "选择夹_后二1");
  EXPECT_EQ(PlanKindByRecord(23).page_index, 0);
}

}  // namespace
}  // namespace lq
