#pragma once
// One regular-expression search over a text, read back by 1-based match and group indexes.
//
//   RegexMatcher m;
//   if (m.Create(pattern, page)) for (int i = 1; i <= m.MatchCount(); ++i) m.SubMatchText(i, 1);
//
// The engine is PCRE2 in UTF mode: "." is any character but a line feed, "\w" is ASCII
// [A-Za-z0-9_], lazy repetition and groups as usual. A search that backtracks too long (a
// hostile page) stops at the engine's match limit and counts as a failed search. Every
// failure is silent: false, 0 or an empty text. A matcher belongs to one thread.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/jobs/cancel_token.h"

namespace lq {

class RegexMatcher {
 public:
  // Runs one search and replaces the results of the previous one. Defaults: ignore case,
  // "^"/"$" at line ends, every match. With quote_marker, each "#引号" in the pattern stands
  // for a double quote. True when the search ran (also with no match); false for an invalid
  // pattern or a search the engine gave up on, which leaves no matches.
  bool Create(std::string_view pattern, std::string_view subject, bool case_sensitive = false,
              bool multiline = true, bool global = true, bool quote_marker = false);

  // As Create, but the matcher reads `subject` where it lies instead of keeping a copy of it:
  // the text must stay unchanged while the matcher's results are read (a one-pass parse of a
  // large page).
  bool CreateOverText(std::string_view pattern, std::string_view subject, bool case_sensitive = false,
                      bool multiline = true, bool global = true, bool quote_marker = false);

  // One match of ForEachMatch, valid during the call it is handed to.
  class Found {
   public:
    // Text of group j (1-based); "" for a group that took no part in the match and out of range.
    std::string_view Group(int j) const;
    // The whole match and its 0-based byte offset in the subject.
    std::string_view Text() const;
    std::size_t Position() const;

   private:
    friend class RegexMatcher;
    std::string_view subject_;
    const void* match_ = nullptr;
  };

  // As CreateOverText with every match, but each match is handed to `on_match` as it is found
  // and none is kept, so the memory does not grow with the matches (a large page read once).
  // MatchCount() stays 0 and Replace() gives "". True when the search ran to its end; false for
  // an invalid pattern, a search the engine gave up on, or a cancelled one (matches handed over
  // before the failure stand).
  bool ForEachMatch(std::string_view pattern, std::string_view subject,
                    const std::function<void(const Found&)>& on_match, bool case_sensitive = false,
                    bool multiline = true, bool quote_marker = false);

  // Searches from now on stop between two matches once `cancel` is set and count as failed
  // (the token must outlive the searches; nullptr: never stop).
  void SetCancel(const CancelToken* cancel) { cancel_ = cancel; }

  // The pattern of the last Create (after the quote marker step); "" before any.
  const std::string& Pattern() const { return pattern_; }

  // The stored subject with the matches of the last search replaced (all of them when the
  // search was global). In the replacement "$n"/"$nn" is group n, "$&" the match, "$`" the
  // text before it, "$'" the text after it and "$$" a dollar sign. "" before any search.
  std::string Replace(std::string_view replacement = {}) const;

  int MatchCount() const { return static_cast<int>(matches_.size()); }

  // Text of match i (1-based); "" when there is no such match. With `position`, it receives
  // the 0-based byte offset of the match in the subject (-1 when there is no such match).
  std::string MatchText(int i, long long* position = nullptr) const;

  // Text of group j of match i (both 1-based); "" for a group that took no part in the match
  // and for indexes out of range. With `position`, it receives the 0-based byte offset of the
  // first occurrence of that text at or after the start of match i (-1 when out of range).
  std::string SubMatchText(int i, int j, long long* position = nullptr) const;

  // Number of groups of the first match; 0 when there is no match.
  int SubMatchCount() const;

 private:
  struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool set = false;
  };
  struct Match {
    Span whole;
    std::vector<Span> groups;
  };

  void Clear();
  bool Search(std::string_view pattern, std::string_view subject, bool case_sensitive, bool multiline,
              bool global, bool quote_marker, const std::function<void(const Match&)>& on_match);

  std::string pattern_;
  std::string owned_subject_;  // the subject's copy (Create)
  std::string_view subject_;   // the subject searched: the copy, or the caller's text
  std::vector<Match> matches_;
  bool searched_ = false;
  const CancelToken* cancel_ = nullptr;
};

}  // namespace lq
