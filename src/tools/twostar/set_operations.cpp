/*
 * Implements the A/B operations on list texts by plain substring search. Intersection and merge
 * keep the items of one list that occur anywhere in another text, written each with one blank
 * after it. The two removals cut every "item " needle of one list out of the other's text and keep
 * the rest of it byte for byte.
 */
#include "tools/twostar/set_operations.h"

#include "core/text/number_text.h"
#include "tools/twostar/number_list.h"

namespace lq::twostar {

namespace {

// Items of `from` that occur anywhere in `text`, each with one blank.
std::string ItemsFoundIn(std::string_view from, std::string_view text) {
  std::string out;
  for (const auto& item : SplitItems(from))
    if (text.find(item) != std::string_view::npos) out += item + " ";
  return out;
}

// Each needle is the item with its blank, so an item at the minuend's very end with no blank after
// it stays. Example: "01 02 03 " minus "02 " gives "01 03 ".
std::string RemoveItems(std::string_view minuend, std::string_view subtrahend) {
  if (minuend.empty()) return "";
  std::string r(minuend);
  for (const auto& item : SplitItems(subtrahend)) {
    const std::string needle = item + " ";
    std::string kept;
    kept.reserve(r.size());
    std::size_t start = 0;
    for (std::size_t at; (at = r.find(needle, start)) != std::string::npos; start = at + needle.size())
      kept.append(r, start, at - start);
    kept.append(r, start, std::string::npos);
    r.swap(kept);
  }
  return r;
}

}  // namespace

std::string TwoStarIntersectAB(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return "";
  return ItemsFoundIn(a, b);
}

std::string TwoStarRemoveBFromA(std::string_view a, std::string_view b) { return RemoveItems(a, b); }

std::string TwoStarRemoveAFromB(std::string_view a, std::string_view b) { return RemoveItems(b, a); }

// The result follows the universe box's order, one entry for each universe item found, whatever
// order A and B have.
std::string TwoStarMergeAB(std::string_view a, std::string_view b, std::string_view universe_box) {
  std::string joined(a);
  joined.append(b);
  return ItemsFoundIn(universe_box, joined);
}

std::string RemovedCountText(std::size_t count) {
  return "本次缩水剩余(" + IntToText(static_cast<std::int64_t>(count)) + ")注";
}

}  // namespace lq::twostar
