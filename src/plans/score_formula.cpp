/*
 * Scores formulas against the draw history. Each formula's walk starts at the start offset and
 * moves round by round toward the newest draw. It judges every round over up to period_count
 * periods and counts hits and misses. The accuracy, rounded to two decimals, decides whether the
 * formula's line is listed. ScoreFormulas shares one DrawDigits among all formulas. With several
 * threads, it hands out formula indexes costliest first through an atomic counter, and each worker
 * writes only the slots of the indexes it takes.
 */
#include "plans/score_formula.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "core/jobs/thread_pool_run.h"
#include "core/text/number_text.h"
#include "plans/plan_rules.h"
#include "plans/prediction.h"
#include "plans/round_predictor.h"

namespace lq {

namespace {

// A count of zero or below shows as an empty text.
std::string CountText(int count) { return count > 0 ? IntToText(count) : std::string(); }

// A rough cost of scoring a formula over `rows` rows: a walk evaluates it about once per row,
// but a formula of few letters only once for each digits its letters take (see RoundPredictor).
double EstimatedCost(std::string_view formula, int rows) {
  bool used[10] = {};
  // Each distinct letter multiplies the count by 11, for its ten digits or none. For example,
  // "A+B*3" over 5000 rows gives min(121, 5000) · 5 + 4 · 5000 = 20605.
  double distinct_digits = 1;
  for (const char c : formula) {
    // Only A-J are counted, and a repeated letter counts once.
    if (c < 'A' || c > 'J' || used[c - 'A']) continue;
    used[c - 'A'] = true;
    distinct_digits *= 11;
  }
  const double evaluations = distinct_digits < rows ? distinct_digits : rows;
  return evaluations * static_cast<double>(formula.size()) + 4.0 * rows;
}

// The formulas' indexes, the costliest first, so that the workers end close together.
std::vector<std::size_t> CostliestFirst(std::span<const std::string> formulas, int rows) {
  std::vector<double> cost(formulas.size());
  std::vector<std::size_t> order(formulas.size());
  for (std::size_t i = 0; i < formulas.size(); ++i) {
    cost[i] = EstimatedCost(formulas[i], rows);
    order[i] = i;
  }
  // stable_sort keeps formulas of equal cost in input order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return cost[a] > cost[b]; });
  return order;
}

// ScoreFormula with the draws' digits made once for many formulas (or none).
FormulaScore ScoreFormulaWith(const PlanKindInfo& kind, const DrawList& draws, const DrawDigits* digits,
                              int start_offset, std::string_view formula, const ScoreSettings& settings);

}  // namespace

double ScoreAccuracy(long long hits, long long misses) {
  // hits + misses must be above zero; the caller checks this before calling.
  double accuracy = static_cast<double>(hits) / static_cast<double>(hits + misses);
  accuracy = accuracy * 100.0;
  // Rounds half up to two decimals; the 1e-12 lifts values whose binary form falls just under a
  // half. For 2 hits and 1 miss, 6666.67 truncates to 6666, and 0.67 >= 0.5 makes it 6667, so
  // 66.67.
  const double scaled = accuracy * 100.0;
  const double lifted = scaled + 1e-12;
  double whole = std::trunc(lifted);
  if (lifted - whole >= 0.5) whole += 1.0;
  return whole / 100.0;
}

FormulaScore ScoreFormula(const PlanKindInfo& kind, const DrawList& draws, int start_offset,
                          std::string_view formula, const ScoreSettings& settings) {
  return ScoreFormulaWith(kind, draws, nullptr, start_offset, formula, settings);
}

FormulaScore ScoreFormula(const PlanKindInfo& kind, const DrawList& draws, const DrawDigits& digits,
                          int start_offset, std::string_view formula, const ScoreSettings& settings) {
  return ScoreFormulaWith(kind, draws, &digits, start_offset, formula, settings);
}

namespace {

FormulaScore ScoreFormulaWith(const PlanKindInfo& kind, const DrawList& draws, const DrawDigits* digits,
                              int start_offset, std::string_view formula, const ScoreSettings& settings) {
  FormulaScore score;
  const int periods = settings.period_count;
  // With no period to judge no round is ever decided, whichever bound the walk has.
  if (periods < 1) return score;
  const int count = draws.RowCount();
  const long long bound = SearchRoundBound(kind, count, start_offset);
  long long used = 0;
  RoundPredictor predictor(kind, formula, draws, settings.code_count, digits);
  for (long long round = 0; round < bound; ++round) {
    // Rows count down toward 0, the newest. The round's periods lie at base - 1, base - 2 and so
    // on. Its prediction reads letters from rows base and base + 1, the two draws just older than
    // its first period.
    const long long base = static_cast<long long>(count) - start_offset - used;
    if (base - 1 < 0) break;  // the round's first period lies past the newest draw: open
    const RoundPrediction& prediction = predictor.Predict(static_cast<int>(base - 1));
    bool open = false;
    int d = 1;
    for (; d <= periods; ++d) {
      const long long row = base - d;
      // A row newer than row 0 is passed as -1, which reads as an empty number, so under the
      // search test the round stays undrawn and the walk ends.
      const std::string& number = draws.Number(row < 0 ? -1 : static_cast<int>(row));
      const DrawVerdict verdict = JudgeDraw(kind, prediction, number, JudgeForm::Search);
      if (verdict == DrawVerdict::NotDrawnYet) {
        open = true;
        break;
      }
      if (verdict == DrawVerdict::Hit) {
        ++score.hits;
        break;
      }
      // A miss counts only when the last period also misses; an earlier miss goes on to the next
      // period.
      if (d == periods) {
        ++score.misses;
        break;
      }
    }
    if (open) break;
    // d is how many periods the round used: a hit in period 2 moves the next round's first period
    // two rows newer.
    used += d;
  }
  if (score.hits + score.misses == 0) return score;
  score.accuracy = ScoreAccuracy(score.hits, score.misses);
  // The 1e-7 slack lets an accuracy equal to the threshold in print reach it despite rounding in
  // floating point.
  if (score.accuracy - settings.threshold >= -1e-7) {
    score.listed = true;
    score.line.reserve(formula.size() + 24);
    score.line += formula;
    score.line += ' ';
    score.line += CountText(settings.period_count);
    score.line += ' ';
    score.line += CountText(settings.code_count);
    score.line += ' ';
    score.line += FormatReal(score.accuracy);
    score.line += "\r\n";
  }
  return score;
}

}  // namespace

std::vector<std::string> ScoreFormulas(const PlanKindInfo& kind, const DrawList& draws, int start_offset,
                                       std::span<const std::string> formulas, const ScoreSettings& settings,
                                       unsigned threads) {
  std::vector<std::string> lines(formulas.size());
  const DrawDigits digits(draws);
  // Zero asks for the hardware count, which may itself be 0; the count is then capped at the
  // number of formulas. With no formulas this leaves 0, and the serial loop runs no times.
  if (threads == 0) threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  if (threads > formulas.size()) threads = static_cast<unsigned>(formulas.size());
  if (threads <= 1) {
    for (std::size_t i = 0; i < formulas.size(); ++i)
      lines[i] = ScoreFormulaWith(kind, draws, &digits, start_offset, formulas[i], settings).line;
    return lines;
  }
  // Each worker takes the next formula in order of cost and writes its line in formula order.
  const std::vector<std::size_t> order = CostliestFirst(formulas, draws.RowCount() - start_offset);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // fetch_add gives each position in order to exactly one worker, so no two workers write the
    // same slot of lines.
    for (std::size_t k = next.fetch_add(1); k < order.size(); k = next.fetch_add(1)) {
      const std::size_t i = order[k];
      lines[i] = ScoreFormulaWith(kind, draws, &digits, start_offset, formulas[i], settings).line;
    }
  };
  RunOnThreads("formula scoring", threads, work);
  return lines;
}

}  // namespace lq
