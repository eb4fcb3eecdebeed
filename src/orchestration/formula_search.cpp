#include "orchestration/formula_search.h"

#include <algorithm>
#include <climits>
#include <thread>
#include <vector>

#include "core/text/number_text.h"
#include "plans/compute_plan.h"

namespace lq {

namespace {

// Below this many rounds per chunk (a few milliseconds of work) starting threads costs more
// than it saves.
constexpr long long kRoundsWorthSpreading = 8000;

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
  const long long chunk = options.chunk > 0 ? options.chunk : static_cast<long long>(threads) * 8;

  std::vector<std::optional<std::string>> formulas;
  std::vector<std::string> readable;
  std::vector<std::size_t> readable_index;
  long long f = 1;
  bool leave = false;
  while (!leave && f <= n) {
    if (StopAsked(state, cancel)) {
      outcome.stopped = true;
      break;
    }
    // Score the next formulas ahead with the settings as they stand now.
    const ScoreSettings settings = ReadKindSettings(state, kind);
    const long long last = std::min(n, f + chunk - 1);
    formulas.clear();
    readable.clear();
    readable_index.clear();
    for (long long g = f; g <= last; ++g) {
      formulas.push_back(ReadLibraryFormula(library, g));
      if (formulas.back()) {
        readable_index.push_back(formulas.size() - 1);
        readable.push_back(*formulas.back());
      }
    }
    // Spreading pays only when there is enough to walk: a short walk is scored right here.
    const long long rounds = static_cast<long long>(draws.RowCount() - start_offset) * (last - f + 1);
    const unsigned workers = rounds >= kRoundsWorthSpreading ? threads : 1u;
    const std::vector<std::string> scored =
        ScoreFormulas(kind, draws, start_offset, readable, settings, workers);
    std::vector<const std::string*> lines(formulas.size(), nullptr);
    for (std::size_t i = 0; i < readable_index.size(); ++i) lines[readable_index[i]] = &scored[i];

    long long next = last + 1;
    for (long long g = f; g <= last; ++g) {
      if (g > f && StopAsked(state, cancel)) {
        outcome.stopped = true;
        leave = true;
        break;
      }
      const std::size_t i = static_cast<std::size_t>(g - f);
      host.ShowFormula(g, state.Mirrors().formula_count, formulas[i] ? *formulas[i] : std::string());
      ++outcome.formulas_tried;
      if (lines[i] != nullptr && !lines[i]->empty())
        state.Write(kChangeSearch, [&](StateData& d) { d.search.result += *lines[i]; });
      if (!host.ProcessEvents()) {
        outcome.main_window_gone = true;
        leave = true;
        break;
      }
      // A new choice in the kind's combo boxes applies from the next formula on: the ones
      // scored ahead with the old settings are scored again.
      if (g < last && !SameSettings(settings, ReadKindSettings(state, kind))) {
        next = g + 1;
        break;
      }
    }
    f = next;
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
