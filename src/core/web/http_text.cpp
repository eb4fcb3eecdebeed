/*
 * Carries out the text helpers of the request routine: a byte search that can ignore case,
 * trimming and splitting in http_text, picking text between markers, and merging cookie lists.
 * TextBetween and MergeCookies are the entry points; they build on Find, Split and the local
 * helpers WithQuotes, WithoutBlanks and Join. No state is kept between calls. MergeCookies
 * rewrites both of its arguments in place before it returns the merged list.
 */
#include "core/web/http_text.h"

#include <algorithm>
#include <cctype>

namespace lq {

namespace http_text {

// A start past the end gives npos. With an empty needle the case-blind branch returns `from`
// itself, as std::string_view::find does, so Find("abc", "", 3, true) is 3.
std::size_t Find(std::string_view haystack, std::string_view needle, std::size_t from, bool ignore_case) {
  if (from > haystack.size()) return std::string_view::npos;
  if (!ignore_case) return haystack.find(needle, from);
  const auto it = std::search(haystack.begin() + static_cast<std::ptrdiff_t>(from), haystack.end(),
                              needle.begin(), needle.end(), [](char a, char b) {
                                // Each byte goes through unsigned char so that UTF-8 bytes above
                                // 0x7F never reach tolower as negative values.
                                return std::tolower(static_cast<unsigned char>(a)) ==
                                       std::tolower(static_cast<unsigned char>(b));
                              });
  // std::search gives `end` both for "not found" and for an empty needle at the end, so only a
  // non-empty needle turns `end` into npos.
  return it == haystack.end() && !needle.empty() ? std::string_view::npos
                                                 : static_cast<std::size_t>(it - haystack.begin());
}

std::string Trim(std::string_view text) {
  // Only these four ASCII blanks are cut; a full-width blank stays.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

// A text that ends in the separator gives a trailing empty item: Split("a;b;", ";") is "a", "b",
// "". An empty separator gives the whole text as one item.
std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = separator.empty() ? std::string_view::npos : text.find(separator, from);
    if (at == std::string_view::npos) {
      items.emplace_back(text.substr(from));
      break;
    }
    items.emplace_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  return items;
}

}  // namespace http_text

namespace {

constexpr std::string_view kQuoteMarker = "#引号";
constexpr std::string_view kFullWidthBlank = "\xE3\x80\x80";  // U+3000

// The scan runs left to right and consumes each marker once, so a marker of `href=#引号` becomes
// `href="`.
std::string WithQuotes(std::string_view marker) {
  std::string out;
  out.reserve(marker.size());
  for (std::size_t i = 0; i < marker.size();) {
    if (marker.substr(i, kQuoteMarker.size()) == kQuoteMarker) {
      out.push_back('"');
      i += kQuoteMarker.size();
    } else {
      out.push_back(marker[i++]);
    }
  }
  return out;
}

// Drops ASCII spaces and U+3000 only; tabs and line breaks stay.
std::string WithoutBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
    } else if (text.substr(i, kFullWidthBlank.size()) == kFullWidthBlank) {
      i += kFullWidthBlank.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out.append(separator);
    out.append(items[i]);
  }
  return out;
}

}  // namespace

std::string TextBetween(std::string_view text, std::string_view start_marker, std::string_view end_marker,
                        int start_position, bool ignore_case) {
  const std::string start = WithQuotes(start_marker);
  const std::string end = WithQuotes(end_marker);
  // Positions below 1 count as 1. Position p searches from byte p - 1, and one past the end finds
  // nothing, which gives "".
  if (start_position < 1) start_position = 1;
  const std::size_t at =
      http_text::Find(text, start, static_cast<std::size_t>(start_position - 1), ignore_case);
  if (at == std::string_view::npos) return {};
  // The end marker is looked for only after the start marker: "<b>x</b>" with "<b>" and "</b>"
  // gives from = 3, to = 4, so the result is "x".
  const std::size_t from = at + start.size();
  const std::size_t to = http_text::Find(text, end, from, ignore_case);
  if (to == std::string_view::npos) return {};
  return std::string(text.substr(from, to - from));
}

// With no "=", find gives npos and substr keeps the whole item.
std::string CookieName(std::string_view item) { return http_text::Trim(item.substr(0, item.find('='))); }

bool HasCookieName(const std::vector<std::string>& items, std::string_view name) {
  return std::any_of(items.begin(), items.end(),
                     [&](const std::string& item) { return CookieName(item) == name; });
}

std::string RemoveDuplicateListItems(std::string_view text, std::string_view separator) {
  std::vector<std::string> kept;
  for (std::string& item : http_text::Split(text, separator)) {
    // Each item is compared with every kept one, so the work grows with the square of the item
    // count.
    if (IndexOfText(kept, item) == -1) kept.push_back(std::move(item));
  }
  return Join(kept, separator);
}

int IndexOfText(const std::vector<std::string>& items, std::string_view text) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] == text) return static_cast<int>(i) + 1;
  }
  return -1;
}

std::string MergeCookies(std::string& cookies, std::string& received) {
  cookies = WithoutBlanks(cookies);
  received = WithoutBlanks(received);
  std::vector<std::string> merged;
  // Received items go first. A sent item is added only when no received item has its name, so the
  // received value wins. Example: "a=1; b=2" with "b=3;c=deleted" becomes b=3, c=deleted, a=1, and
  // then "b=3; a=1".
  for (std::string& item : http_text::Split(received, ";")) {
    if (!item.empty()) merged.push_back(std::move(item));
  }
  for (std::string& item : http_text::Split(cookies, ";")) {
    if (!item.empty() && !HasCookieName(merged, CookieName(item))) merged.push_back(std::move(item));
  }
  constexpr std::string_view kDeleted = "=deleted";
  std::vector<std::string> alive;
  for (std::string& item : merged) {
    // A suffix test on the whole item: any item ending in "=deleted" is dropped, whatever its
    // name.
    const bool deleted = item.size() >= kDeleted.size() &&
                         std::string_view(item).substr(item.size() - kDeleted.size()) == kDeleted;
    if (!deleted) alive.push_back(std::move(item));
  }
  // Received items are not checked against each other, so "a=1;a=1" keeps both until this step
  // removes the exact repeat. "a=1;a=2" keeps both.
  cookies = RemoveDuplicateListItems(Join(alive, "; "), "; ");
  return cookies;
}

}  // namespace lq
