#pragma once
// The A/B operations of the two-star tool over list texts (each followed-by-blank form).
#include <cstddef>
#include <string>
#include <string_view>

namespace lq::twostar {

// "AB交集": the items of A that occur in B's text; empty when A or B is empty.
std::string TwoStarIntersectAB(std::string_view a, std::string_view b);

// "A排除B": A without every "item " of B. An empty B leaves A whole; an empty A gives the
// empty text.
std::string TwoStarRemoveBFromA(std::string_view a, std::string_view b);

// "B排除A": B without every "item " of A (the same rule with the roles exchanged).
std::string TwoStarRemoveAFromB(std::string_view a, std::string_view b);

// "AB合并": the items of the universe box that occur in A's text followed by B's.
std::string TwoStarMergeAB(std::string_view a, std::string_view b, std::string_view universe_box);

// "本次缩水剩余(" N ")注"
std::string RemovedCountText(std::size_t count);

}  // namespace lq::twostar
