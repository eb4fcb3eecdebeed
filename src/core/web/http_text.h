#pragma once
// Text helpers of the request routine: picking text between markers and keeping cookie lists.
// Positions are 1-based byte positions.
#include <string>
#include <string_view>
#include <vector>

namespace lq {

// The text between the first `start_marker` found from `start_position` and the first
// `end_marker` after it; "" when either marker is missing. "#引号" in a marker stands for a
// double quote. `ignore_case` compares ASCII letters alike.
std::string TextBetween(std::string_view text, std::string_view start_marker, std::string_view end_marker,
                        int start_position = 1, bool ignore_case = false);

// The text before the first "=" (the whole item when it has none), without surrounding blanks.
std::string CookieName(std::string_view item);

// Whether the CookieName of any item equals `name` exactly.
bool HasCookieName(const std::vector<std::string>& items, std::string_view name);

// The items of `text` split at `separator`, each kept at its first occurrence only (exact
// comparison, empty items included), joined again by `separator`.
std::string RemoveDuplicateListItems(std::string_view text, std::string_view separator);

// The 1-based index of the first element equal to `text`; -1 when there is none.
int IndexOfText(const std::vector<std::string>& items, std::string_view text);

// Merges the cookies a response set (`received`) into the cookies sent (`cookies`): blanks
// (ASCII and full-width) are removed from both; a received item replaces a sent one of the same
// name; items whose value is "deleted" are dropped; duplicates go. Both arguments are left
// without blanks, `cookies` receives the merged list, which is also returned.
std::string MergeCookies(std::string& cookies, std::string& received);

// Text helpers shared by the request routine.
namespace http_text {
// Position of `needle` in `haystack` from byte `from`, ASCII case ignored when asked.
std::size_t Find(std::string_view haystack, std::string_view needle, std::size_t from, bool ignore_case);
std::string Trim(std::string_view text);
// Splits at `separator`; an empty text gives no items.
std::vector<std::string> Split(std::string_view text, std::string_view separator);
}  // namespace http_text

}  // namespace lq
