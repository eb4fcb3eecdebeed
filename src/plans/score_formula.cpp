#include "plans/score_formula.h"

#include <atomic>
#include <cmath>
#include <thread>

#include "core/text/number_text.h"
#include "plans/plan_rules.h"
#include "plans/prediction.h"
#include "plans/round_predictor.h"

namespace lq {

namespace {

std::string CountText(int count) { return count > 0 ? IntToText(count) : std::string(); }

}  // namespace

double ScoreAccuracy(long long hits, long long misses) {
  double accuracy = static_cast<double>(hits) / static_cast<double>(hits + misses);
  accuracy = accuracy * 100.0;
  const double scaled = accuracy * 100.0;
  const double lifted = scaled + 1e-12;
  double whole = std::trunc(lifted);
  if (lifted - whole >= 0.5) whole += 1.0;
  return whole / 100.0;
}

FormulaScore ScoreFormula(const PlanKindInfo& kind, const DrawList& draws, int start_offset,
                          std::string_view formula, const ScoreSettings& settings) {
  FormulaScore score;
  const int periods = settings.period_count;
  // With no period to judge no round is ever decided, whichever bound the walk has.
  if (periods < 1) return score;
  const int count = draws.RowCount();
  const long long bound = SearchRoundBound(kind, count, start_offset);
  long long used = 0;
  RoundPredictor predictor(kind, formula, draws, settings.code_count);
  for (long long round = 0; round < bound; ++round) {
    const long long base = static_cast<long long>(count) - start_offset - used;
    if (base - 1 < 0) break;  // the round's first period lies past the newest draw: open
    const RoundPrediction& prediction = predictor.Predict(static_cast<int>(base - 1));
    bool open = false;
    int d = 1;
    for (; d <= periods; ++d) {
      const long long row = base - d;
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
      if (d == periods) {
        ++score.misses;
        break;
      }
    }
    if (open) break;
    used += d;
  }
  if (score.hits + score.misses == 0) return score;
  score.accuracy = ScoreAccuracy(score.hits, score.misses);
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

std::vector<std::string> ScoreFormulas(const PlanKindInfo& kind, const DrawList& draws, int start_offset,
                                       std::span<const std::string> formulas, const ScoreSettings& settings,
                                       unsigned threads) {
  std::vector<std::string> lines(formulas.size());
  if (threads == 0) threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  if (threads > formulas.size()) threads = static_cast<unsigned>(formulas.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next.fetch_add(1); i < formulas.size(); i = next.fetch_add(1))
      lines[i] = ScoreFormula(kind, draws, start_offset, formulas[i], settings).line;
  };
  if (threads <= 1) {
    work();
    return lines;
  }
  std::vector<std::thread> workers;
  workers.reserve(threads - 1);
  for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
  work();
  for (auto& worker : workers) worker.join();
  return lines;
}

}  // namespace lq
