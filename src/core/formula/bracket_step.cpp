// The bracket step: a left-to-right scan that drops every byte that cannot belong to an
// expression and evaluates each bracket group as soon as its ")" is met, innermost first.
//
// A group's value replaces the "(", the inner text and the ")"; the scan goes on at the
// value's second byte, so those bytes pass the byte filter like any others (the "e" of an
// exponent text and the "#" and letters of a non-finite text are dropped there). Once a "\"
// has passed, every later byte other than a bracket becomes "\".
#include <algorithm>
#include <string>
#include <vector>

#include "core/formula/formula_steps.h"
#include "core/formula/step_memo.h"

namespace lq {

namespace {

bool IsKept(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '/' || c == '*' || c == '+' || c == '-' || c == '^';
}

bool IsOperator(char c) { return c == '/' || c == '*' || c == '+' || c == '-' || c == '^'; }

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

struct OpenBracket {
  std::size_t position;       // of the "(" in the output
  std::size_t last_operator;  // the last operator byte before it, or kNone
};

// The scan of `text` into `out`; false when a bracket group fails.
class BracketScan {
 public:
  BracketScan(std::string& out, std::vector<OpenBracket>& opens, std::string& inner)
      : out_(out), opens_(opens), inner_(inner), memo_(formula::StepMemo::ForThisThread()) {
    opens_.clear();
  }

  bool Run(std::string_view text) {
    out_.clear();
    out_.reserve(text.size() + 16);
    for (const char c : text) {
      if (c == '(') {
        opens_.push_back({out_.size(), last_operator_});
        out_.push_back('(');
      } else if (c == ')') {
        if (opens_.empty()) continue;  // a stray ")" disappears
        if (!CloseGroup()) return false;
      } else {
        Filter(c);
      }
    }
    DropUnclosed();
    return true;
  }

 private:
  void Append(char c) {
    if (IsOperator(c)) last_operator_ = out_.size();
    out_.push_back(c);
  }

  void Filter(char c) {
    if (after_backslash_) {
      out_.push_back('\\');
    } else if (c == '\\') {
      after_backslash_ = true;
      backslash_from_ = out_.size();
      out_.push_back(c);
    } else if (IsKept(c)) {
      Append(c);
    }
  }

  // The group from the last open "(" to the end of the output: its value replaces it, and
  // the value's bytes after the first pass the filter again.
  bool CloseGroup() {
    const OpenBracket open = opens_.back();
    opens_.pop_back();
    const std::size_t t = open.position;
    if (t + 1 == out_.size()) return false;  // () has no value
    if (last_operator_ == kNone || last_operator_ < t) {
      // No operator inside: the value is the inner text itself, already filtered once.
      last_operator_ = open.last_operator;
      out_.erase(t, 1);
      if (after_backslash_) {
        if (backslash_from_ > t) --backslash_from_;
        for (std::size_t k = t + 1; k < backslash_from_; ++k) out_[k] = '\\';
        backslash_from_ = std::min(backslash_from_, t + 1);
      }
      return true;
    }
    if (!GroupValue(std::string_view(out_).substr(t + 1))) return false;
    last_operator_ = open.last_operator;
    out_.resize(t);
    Append(inner_[0]);
    if (after_backslash_) backslash_from_ = std::min(backslash_from_, t + 1);
    for (std::size_t k = 1; k < inner_.size(); ++k) Filter(inner_[k]);
    return true;
  }

  // The arithmetic of a group's inner text into inner_, kept in the memo by that text.
  bool GroupValue(std::string_view text) {
    using formula::MemoStep;
    using formula::StepMemo;
    switch (memo_.Find(MemoStep::BracketGroup, text, inner_)) {
      case StepMemo::Lookup::Value:
        return true;
      case StepMemo::Lookup::Failed:
        return false;
      case StepMemo::Lookup::Missing:
        break;
    }
    inner_.assign(text);
    const bool ok = RewriteArithmetic(inner_) && !inner_.empty();
    memo_.Store(MemoStep::BracketGroup, text, inner_, !ok);
    return ok;
  }

  // An unclosed "(" disappears.
  void DropUnclosed() {
    if (opens_.empty()) return;
    std::size_t write = opens_.front().position;
    std::size_t next = 0;
    for (std::size_t read = write; read < out_.size(); ++read) {
      if (next < opens_.size() && read == opens_[next].position) {
        ++next;
        continue;
      }
      out_[write++] = out_[read];
    }
    out_.resize(write);
  }

  std::string& out_;
  std::vector<OpenBracket>& opens_;
  std::string& inner_;
  formula::StepMemo& memo_;
  std::size_t last_operator_ = kNone;  // position of the last operator byte, or kNone
  bool after_backslash_ = false;       // a backslash has passed
  std::size_t backslash_from_ = 0;     // from here on every byte but an open "(" is a backslash
};

}  // namespace

bool RewriteBrackets(std::string_view text, std::string& out) {
  thread_local std::vector<OpenBracket> opens;
  thread_local std::string inner;
  return BracketScan(out, opens, inner).Run(text) && RewriteArithmetic(out) && !out.empty();
}

std::string EvaluateBrackets(std::string_view text) {
  std::string s;
  if (!RewriteBrackets(text, s)) return {};
  return s;
}

}  // namespace lq
