#include "orchestration/formula_search.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <thread>
#include <vector>

#include "core/jobs/work_ahead.h"
#include "core/text/number_text.h"
#include "plans/compute_plan.h"
#include "plans/round_predictor.h"

namespace lq {

namespace {

// Below this many rounds scored ahead (a few milliseconds of work) starting threads costs
// more than it saves.
constexpr long long kRoundsWorthSpreading = 8000;

// Scores the formulas handed in on worker threads, in the order they come, while the run shows
// the formulas before them; the run waits only for the line of the formula it has reached.
// Without workers a formula is scored when its line is asked for.
class ScoringAhead {
 public:
  ScoringAhead(const PlanKindInfo& kind, const DrawList& draws, int start_offset, unsigned workers)
      : kind_(kind),
        draws_(draws),
        digits_(draws),
        start_offset_(start_offset),
        ahead_("look-ahead scoring", workers) {}

  // Hands in a formula to be scored with `settings`; returns its ticket.
  std::size_t Add(std::string formula, const ScoreSettings& settings) {
    return ahead_.Add([this, formula = std::move(formula), settings] {
      return ScoreFormula(kind_, draws_, digits_, start_offset_, formula, settings).line;
    });
  }

  // The ticket's line (empty when the formula is not listed).
  std::string Line(std::size_t ticket) { return ahead_.Take(ticket); }

  // The formulas handed in and not yet taken by a worker are not scored: their settings no
  // longer stand, and their tickets are never asked for.
  void SkipWaiting() { ahead_.SkipWaiting(); }

 private:
  const PlanKindInfo& kind_;
  const DrawList& draws_;
  const DrawDigits digits_;
  const int start_offset_;
  WorkAhead<std::string> ahead_;  // last: its workers end before the members they read
};

bool SameSettings(const ScoreSettings& a, const ScoreSettings& b) {
  return a.period_count == b.period_count && a.code_count == b.code_count && a.threshold == b.threshold;
}

ScoreSettings ReadKindSettings(const AppState& state, const PlanKindInfo& kind) {
  return KindScoreSettings(state.Plan(kind.record));
}

bool StopAsked(const AppState& state, const CancelToken& cancel) {
  return cancel.IsCancelled() || state.SearchStopFlag() == 1;
}

// The two- and three-star searches close the progress window themselves when they try no
// formula; the single-position ones leave it to the window's timer.
bool ClosesIdleProgress(const PlanKindInfo& kind) { return kind.favourites != FavouritesText::Position; }

}  // namespace

void BeginSearch(AppState& state, const PlanKindInfo& kind) {
  state.Write(kChangeSearch, [&](StateData& d) {
    d.search.searched_plan_kind = std::string(kind.name);
    d.search.stop_flag = 0;
    d.search.result.clear();
  });
}

ScoreSettings KindScoreSettings(const PlanSettings& plan) {
  ScoreSettings settings;
  settings.period_count = CountFromIndex(plan.period_index);
  settings.code_count = CountFromIndex(plan.code_index);
  const int i = plan.accuracy_index;
  settings.threshold = i >= 0 && i < static_cast<int>(kAccuracyItems.size())
                           ? static_cast<int>(ParseLeadingInt(kAccuracyItems[i]))
                           : 0;
  return settings;
}

std::optional<std::string> ReadLibraryFormula(SettingsRecords& library, long long f) {
  const int record = static_cast<int>(std::clamp<long long>(f, 1, INT_MAX));
  const std::string_view field[] = {"公式"};
  const std::optional<std::vector<FieldValue>> values = library.ReadFields(record, field);
  if (!values) return std::nullopt;
  const FieldValue& value = values->front();
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (std::holds_alternative<std::monostate>(value)) return std::string();
  return std::nullopt;
}

SearchRunOutcome SearchFormulas(const PlanKindInfo& kind, AppState& state, SettingsRecords& library,
                                SearchHost& host, const CancelToken& cancel,
                                const SearchRunOptions& options) {
  SearchRunOutcome outcome;
  // Nothing else changes the list or the start period while the run holds the runner.
  const auto [draws, start_period, count_text] = state.Read([](const StateData& d) {
    return std::tuple{d.draws, d.start_period, d.mirrors.formula_count};
  });
  if (draws.Period(0).empty()) {
    if (ClosesIdleProgress(kind)) host.CloseProgress();
    return outcome;
  }
  const int start_offset = FindStartOffset(draws, start_period);
  const long long n = ParseLeadingInt(count_text);
  if (n < 1 && ClosesIdleProgress(kind)) host.CloseProgress();

  unsigned threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
  threads = std::max(threads, 1u);
  const long long ahead = options.chunk > 0 ? options.chunk : static_cast<long long>(threads) * 8;
  // Spreading pays only when there is enough to walk: a short walk is scored right here.
  const long long rounds = static_cast<long long>(draws.RowCount() - start_offset) * std::min(ahead, n);
  ScoringAhead scoring(kind, draws, start_offset,
                       threads > 1 && rounds >= kRoundsWorthSpreading ? threads : 0);

  // The formulas read and handed in, from the one to be tried next on; each formula is read
  // at most `ahead` formulas before it is tried.
  struct ReadFormula {
    std::optional<std::string> text;
    std::size_t ticket;
  };
  std::deque<ReadFormula> read;
  long long last_read = 0;
  ScoreSettings settings = ReadKindSettings(state, kind);
  for (long long f = 1; f <= n; ++f) {
    if (StopAsked(state, cancel)) {
      outcome.stopped = true;
      break;
    }
    for (const long long last = std::min(n, f + ahead - 1); last_read < last;) {
      ReadFormula formula{ReadLibraryFormula(library, ++last_read), 0};
      if (formula.text) formula.ticket = scoring.Add(*formula.text, settings);
      read.push_back(std::move(formula));
    }
    const ReadFormula current = std::move(read.front());
    read.pop_front();
    host.ShowFormula(f, state.Mirrors().formula_count, current.text ? *current.text : std::string());
    ++outcome.formulas_tried;
    if (current.text) {
      const std::string line = scoring.Line(current.ticket);
      if (!line.empty()) state.Write(kChangeSearch, [&](StateData& d) { d.search.result += line; });
    }
    if (!host.ProcessEvents()) {
      outcome.main_window_gone = true;
      break;
    }
    // A new choice in the kind's combo boxes applies from the next formula on: the ones
    // handed in with the old settings are read and handed in again.
    if (f < n) {
      const ScoreSettings now = ReadKindSettings(state, kind);
      if (!SameSettings(settings, now)) {
        settings = now;
        scoring.SkipWaiting();
        read.clear();
        last_read = f;
      }
    }
  }
  if (outcome.main_window_gone || cancel.IsCancelled()) {
    host.CloseProgress();
    return outcome;
  }
  host.ShowBestFormulas(state.Search().result, std::string(kind.name));
  outcome.best_window_opened = true;
  return outcome;
}

}  // namespace lq
