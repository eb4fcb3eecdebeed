/*
 * Runs the PCRE2 searches of RegexMatcher and serves their results. Create, CreateOverText and
 * ForEachMatch each clear the matcher and then call Search. Search compiles the pattern, checks
 * the subject's UTF-8 once, and calls pcre2_match from offset to offset, handing each match to a
 * callback. The first two collect the matches into matches_; ForEachMatch wraps each one in a
 * Found. Every stored Span is a byte range into subject_, which views owned_subject_ for Create
 * and the caller's text otherwise. A failed or cancelled search leaves no matches and an empty
 * subject.
 */
#include "core/web/regex_matcher.h"

#include <pcre2.h>

#include <memory>

namespace lq {

namespace {

// A search gives up (and counts as failed) after this many backtracking steps or this much
// backtracking memory, so a hostile page cannot hang the caller or exhaust its memory. The
// interpreter counts the steps of each starting point; the machine code counts those of one
// whole search from an offset, so there the limit grows with the text left to search.
constexpr uint32_t kMatchLimit = 20'000'000;
// Example: with machine code and 1,000 bytes left, the limit is 20,000,000 + 16,000 = 20,016,000
// steps.
constexpr uint32_t kJitStepsPerByte = 16;
// pcre2_set_heap_limit counts kibibytes, so this is 64 MiB.
constexpr uint32_t kHeapLimitKib = 64 * 1024;
// The largest size the machine-code stack may grow to; it starts at 32 KiB.
constexpr std::size_t kJitStackBytes = 8u << 20;

uint32_t MatchLimit(bool jit, std::size_t bytes_left) {
  if (!jit) return kMatchLimit;
  const std::size_t scaled = bytes_left * kJitStepsPerByte;
  // The sum saturates at the largest uint32_t instead of wrapping to a small limit.
  return scaled > 0xFFFFFFFFu - kMatchLimit ? 0xFFFFFFFFu : kMatchLimit + static_cast<uint32_t>(scaled);
}

// Whether `s` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    // The narrowed second-byte ranges reject overlong forms (E0, F0), surrogates (ED A0..BF) and
    // values past U+10FFFF (F4 90..); C0, C1, F5..FF and lone continuation bytes fail as lead
    // bytes.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // A sequence cut off by the end fails before any byte past n is read.
    if (i + len > n) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (std::size_t k = 2; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

constexpr std::string_view kQuoteMarker = "#引号";

struct CodeDeleter {
  void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct CompileContextDeleter {
  void operator()(pcre2_compile_context* p) const { pcre2_compile_context_free(p); }
};
struct MatchContextDeleter {
  void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};
struct JitStackDeleter {
  void operator()(pcre2_jit_stack* p) const { pcre2_jit_stack_free(p); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Moving past the inserted text keeps a replacement that contains `from` from being matched
    // again.
    at += to.size();
  }
  return text;
}

// The offset of the next character after `offset` (skips UTF-8 continuation bytes).
std::size_t NextCharacter(std::string_view s, std::size_t offset) {
  ++offset;
  while (offset < s.size() && (static_cast<unsigned char>(s[offset]) & 0xC0) == 0x80) ++offset;
  return offset;
}

}  // namespace

// pattern_ and cancel_ survive; only the results and the subject go.
void RegexMatcher::Clear() {
  matches_.clear();
  owned_subject_.clear();
  subject_ = {};
  searched_ = false;
}

bool RegexMatcher::Create(std::string_view pattern, std::string_view subject, bool case_sensitive,
                          bool multiline, bool global, bool quote_marker) {
  Clear();
  // The copy is made first, so subject_ and every Span refer to storage the matcher owns.
  owned_subject_.assign(subject);
  std::vector<Match> found;
  const auto keep = [&](const Match& m) { found.push_back(m); };
  if (Search(pattern, owned_subject_, case_sensitive, multiline, global, quote_marker, keep)) {
    matches_ = std::move(found);
    return true;
  }
  Clear();  // nothing of a failed search is kept
  return false;
}

bool RegexMatcher::CreateOverText(std::string_view pattern, std::string_view subject, bool case_sensitive,
                                  bool multiline, bool global, bool quote_marker) {
  Clear();
  std::vector<Match> found;
  const auto keep = [&](const Match& m) { found.push_back(m); };
  if (Search(pattern, subject, case_sensitive, multiline, global, quote_marker, keep)) {
    matches_ = std::move(found);
    return true;
  }
  Clear();
  return false;
}

bool RegexMatcher::ForEachMatch(std::string_view pattern, std::string_view subject,
                                const std::function<void(const Found&)>& on_match, bool case_sensitive,
                                bool multiline, bool quote_marker) {
  // Found points at Search's single reused Match, so it is valid only until on_match returns. The
  // Clear afterwards leaves MatchCount at 0.
  Clear();
  Found found;
  found.subject_ = subject;
  const auto hand_over = [&](const Match& m) {
    found.match_ = &m;
    on_match(found);
  };
  const bool ran = Search(pattern, subject, case_sensitive, multiline, true, quote_marker, hand_over);
  Clear();
  return ran;
}

std::string_view RegexMatcher::Found::Group(int j) const {
  const Match& m = *static_cast<const Match*>(match_);
  if (j < 1 || j > static_cast<int>(m.groups.size())) return {};
  const Span& s = m.groups[static_cast<std::size_t>(j - 1)];
  return s.set ? subject_.substr(s.begin, s.end - s.begin) : std::string_view();
}

std::string_view RegexMatcher::Found::Text() const {
  const Span& s = static_cast<const Match*>(match_)->whole;
  return subject_.substr(s.begin, s.end - s.begin);
}

std::size_t RegexMatcher::Found::Position() const { return static_cast<const Match*>(match_)->whole.begin; }

bool RegexMatcher::Search(std::string_view pattern, std::string_view subject, bool case_sensitive,
                          bool multiline, bool global, bool quote_marker,
                          const std::function<void(const Match&)>& on_match) {
  // pattern_ is set even when the compile then fails.
  pattern_ = quote_marker ? ReplaceAll(std::string(pattern), kQuoteMarker, "\"") : std::string(pattern);

  std::unique_ptr<pcre2_compile_context, CompileContextDeleter> ccontext(
      pcre2_compile_context_create(nullptr));
  if (!ccontext) return false;
  // Only "\n" ends a line, so on CRLF text "." matches the "\r" and "$" sits after it.
  pcre2_set_newline(ccontext.get(), PCRE2_NEWLINE_LF);

  // The subject's UTF-8 is checked here, once: a valid subject is then searched without the
  // engine checking it again at every match (which costs the rest of the subject each time);
  // an invalid one is searched in the engine's invalid-UTF mode, where bad bytes match nothing.
  // On a valid subject both modes find the same matches.
  const bool valid_utf = IsValidUtf8(subject);
  uint32_t options = PCRE2_UTF | (valid_utf ? 0u : PCRE2_MATCH_INVALID_UTF);
  if (!case_sensitive) options |= PCRE2_CASELESS;
  if (multiline) options |= PCRE2_MULTILINE;
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  std::unique_ptr<pcre2_code, CodeDeleter> code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()),
                                                              pattern_.size(), options, &error_code,
                                                              &error_offset, ccontext.get()));
  if (!code) return false;
  // Machine code when the engine has it; where it does not, the interpreter finds the same.
  const bool jit = pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE) == 0;

  std::unique_ptr<pcre2_match_context, MatchContextDeleter> mcontext(pcre2_match_context_create(nullptr));
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
      pcre2_match_data_create_from_pattern(code.get(), nullptr));
  if (!mcontext || !data) return false;
  pcre2_set_heap_limit(mcontext.get(), kHeapLimitKib);
  std::unique_ptr<pcre2_jit_stack, JitStackDeleter> jit_stack;
  if (jit) {
    // If the stack cannot be made, the engine's default stack is used. Running out of stack is
    // handled below by running the interpreter.
    jit_stack.reset(pcre2_jit_stack_create(32 * 1024, kJitStackBytes, nullptr));
    if (jit_stack) pcre2_jit_stack_assign(mcontext.get(), nullptr, jit_stack.get());
  }

  uint32_t group_count = 0;
  // The group table is sized once from the pattern, so every match has the same number of groups.
  pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &group_count);

  subject_ = subject;
  const auto* subject_ptr = reinterpret_cast<PCRE2_SPTR>(subject_.data());
  const std::size_t length = subject_.size();
  const uint32_t checked = valid_utf ? PCRE2_NO_UTF_CHECK : 0u;
  std::size_t offset = 0;
  uint32_t match_options = 0;
  Match m;  // one match at a time, its group table reused
  m.groups.resize(group_count);
  // "<=" lets an empty match at the very end be found, for example "$" on "ab" at offset 2.
  while (offset <= length) {
    // Checked once per match, so matches already handed to on_match stand when a cancel makes the
    // search fail.
    if (cancel_ != nullptr && cancel_->IsCancelled()) {
      owned_subject_.clear();
      subject_ = {};
      return false;
    }
    pcre2_set_match_limit(mcontext.get(), MatchLimit(jit, length - offset));
    int rc = pcre2_match(code.get(), subject_ptr, length, offset, match_options | checked, data.get(),
                         mcontext.get());
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {  // the interpreter needs no machine stack
      // The interpreter counts per starting point, so it gets the fixed limit and not the scaled
      // one.
      pcre2_set_match_limit(mcontext.get(), kMatchLimit);
      rc = pcre2_match(code.get(), subject_ptr, length, offset, match_options | checked | PCRE2_NO_JIT,
                       data.get(), mcontext.get());
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
    if (rc == PCRE2_ERROR_NOMATCH) {
      // With no empty-match retry pending, NOMATCH means there are no more matches.
      if (match_options == 0) break;
      // An empty match was found here before: move on by one character and search again.
      match_options = 0;
      // Example: "x*" over "ab" matches empty at 0. The retry anchored at 0 fails, so the search
      // moves to 1, then 2, and ends at 3, giving three empty matches.
      offset = NextCharacter(subject_, offset);
      continue;
    }
    // An ovector whose end lies before its start is treated as an engine failure too.
    if (rc < 0 || ov[1] < ov[0]) {  // match limit, heap limit or another engine error
      owned_subject_.clear();
      subject_ = {};
      return false;
    }
    m.whole = {ov[0], ov[1], true};
    for (uint32_t g = 1; g <= group_count; ++g) {
      // rc is one more than the highest group that was set, so groups at or beyond it are unset.
      // "(a)|(b)" on "b" gives rc = 3 with group 1 unset.
      m.groups[g - 1] = g < static_cast<uint32_t>(rc) && ov[2 * g] != PCRE2_UNSET
                            ? Span{ov[2 * g], ov[2 * g + 1], true}
                            : Span{};
    }
    on_match(m);
    if (!global) break;
    offset = ov[1];
    // After an empty match the next attempt stays at the same offset but must be non-empty and
    // anchored; otherwise it starts where the match ended.
    match_options = ov[0] == ov[1] ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
  }
  searched_ = true;
  return true;
}

std::string RegexMatcher::MatchText(int i, long long* position) const {
  if (i < 1 || i > MatchCount()) {
    if (position) *position = -1;
    return {};
  }
  const Span& s = matches_[static_cast<std::size_t>(i - 1)].whole;
  if (position) *position = static_cast<long long>(s.begin);
  return std::string(subject_.substr(s.begin, s.end - s.begin));
}

std::string RegexMatcher::SubMatchText(int i, int j, long long* position) const {
  if (i < 1 || i > MatchCount()) {
    if (position) *position = -1;
    return {};
  }
  const Match& m = matches_[static_cast<std::size_t>(i - 1)];
  if (j < 1 || j > static_cast<int>(m.groups.size())) {
    if (position) *position = -1;
    return {};
  }
  const Span& s = m.groups[static_cast<std::size_t>(j - 1)];
  std::string text = s.set ? std::string(subject_.substr(s.begin, s.end - s.begin)) : std::string();
  if (position) {
    // The position is a fresh search for the text, not the group's own offset: "(a)b(a)" on "aba"
    // reports group 2 at 0, not 2. An unset group's "" reports the match start.
    const std::size_t at = subject_.find(text, m.whole.begin);
    *position = at == std::string::npos ? -1 : static_cast<long long>(at);
  }
  return text;
}

int RegexMatcher::SubMatchCount() const {
  // All matches share the pattern's group count, so the first match stands for every one.
  return matches_.empty() ? 0 : static_cast<int>(matches_.front().groups.size());
}

std::string RegexMatcher::Replace(std::string_view replacement) const {
  // ForEachMatch's Clear resets searched_, so it too leaves Replace with "".
  if (!searched_) return {};
  std::string out;
  std::size_t copied = 0;
  for (const Match& m : matches_) {
    // Matches are stored in order and do not overlap, so `copied` never passes the next match's
    // start.
    out.append(subject_, copied, m.whole.begin - copied);
    for (std::size_t k = 0; k < replacement.size(); ++k) {
      const char c = replacement[k];
      // A "$" as the last character is kept literally.
      if (c != '$' || k + 1 >= replacement.size()) {
        out.push_back(c);
        continue;
      }
      const char next = replacement[k + 1];
      if (next == '$') {
        out.push_back('$');
        ++k;
      } else if (next == '&') {
        out.append(subject_, m.whole.begin, m.whole.end - m.whole.begin);
        ++k;
      } else if (next == '`') {
        out.append(subject_, 0, m.whole.begin);
        ++k;
      } else if (next == '\'') {
        out.append(subject_, m.whole.end, std::string::npos);
        ++k;
      } else if (next >= '0' && next <= '9') {
        // "$nn" when that group exists, else "$n"; "$0" and unknown groups stay as written.
        std::size_t digits = 1;
        int group = next - '0';
        // With 12 groups "$12" is group 12; with 3 groups it is group 1 followed by "2".
        if (k + 2 < replacement.size() && replacement[k + 2] >= '0' && replacement[k + 2] <= '9') {
          const int two = group * 10 + (replacement[k + 2] - '0');
          if (two >= 1 && two <= static_cast<int>(m.groups.size())) {
            group = two;
            digits = 2;
          }
        }
        if (group >= 1 && group <= static_cast<int>(m.groups.size())) {
          const Span& s = m.groups[static_cast<std::size_t>(group - 1)];
          if (s.set) out.append(subject_, s.begin, s.end - s.begin);
          k += digits;
        } else {
          // "$0" and unknown groups keep the "$", and the digit is copied on the next pass. An
          // unset group inserts nothing.
          out.push_back(c);
        }
      } else {
        out.push_back(c);
      }
    }
    copied = m.whole.end;
  }
  out.append(subject_, copied, std::string::npos);
  return out;
}

}  // namespace lq
