/*
 * Set operations on the A and B lists as text. Each side is parsed by ThreeStarList::Read and each
 * result goes through Finish, which attaches the remaining-count text. The intersection keeps A's
 * order and repeats, the differences kill one list from the other, and the merge renormalises the
 * joined texts.
 */
#include "tools/threestar/set_operations.h"

#include "tools/threestar/normalisers.h"
#include "tools/threestar/number_list.h"

namespace lq::threestar {

namespace {

SetResult Finish(std::string list) {
  SetResult result{std::move(list), {}};
  result.count_text = "交集后剩余:" + std::to_string(ThreeStarList::Read(result.list).Count()) + "注！";
  return result;
}

SetResult Difference(std::string_view minuend, std::string_view subtrahend) {
  // An empty minuend gives an empty list; an empty subtrahend returns the minuend unparsed, text
  // as it stands.
  if (minuend.empty()) return Finish({});
  if (subtrahend.empty()) return Finish(std::string(minuend));
  ThreeStarList rest = ThreeStarList::Read(minuend);
  rest.Kill(ThreeStarList::Read(subtrahend));
  return Finish(rest.Text());
}

}  // namespace

SetResult ThreeStarIntersectAB(std::string_view a, std::string_view b) {
  const ThreeStarList in_b = ThreeStarList::Read(b);
  std::string list;
  for (std::uint16_t n : ThreeStarList::Read(a).Numbers()) {
    if (in_b.Contains(n)) {
      list += ThreeStarNumberText(n);
      list += ' ';
    }
  }
  return Finish(std::move(list));
}

SetResult ThreeStarRemoveBFromA(std::string_view a, std::string_view b) { return Difference(a, b); }
SetResult ThreeStarRemoveAFromB(std::string_view a, std::string_view b) { return Difference(b, a); }

SetResult ThreeStarMergeAB(std::string_view a, std::string_view b) {
  // No separator is added between the two texts. "123" and "456" join to "123456", which the
  // anywhere rule reads as 123, 234, 345 and 456.
  std::string joined(a);
  joined.append(b);
  return Finish(NormaliseAnywhere(joined));
}

PrizeCheck CheckPrizeNumber(std::string_view drawn, std::string_view result) {
  // Only a text of exactly three ASCII digits is taken as the drawn number.
  const int number = drawn.size() == 3 ? ThreeDigitValue(drawn) : -1;
  if (number < 0) return PrizeCheck::NeedNumber;
  return ThreeStarList::Read(result).Contains(number) ? PrizeCheck::Hit : PrizeCheck::Miss;
}

}  // namespace lq::threestar
