// The evaluator against its rewriting steps, on as many formulas as asked for:
//
//   formula_differential [cases per family, default 10000000] [threads, default 4]
//
// Families: the built-in library and the benchmark's library-shaped formulas with random
// digits for their letters (now and then a letter missing, as at the oldest rows); random
// texts of formula pieces (signs, decimals, exponents, brackets, functions, "\"); operands
// chosen to sit on the edges of the quick evaluation (negative groups, values near the exponent
// limits, divisions near the tolerance); the built-in formulas with random digits in every
// digit's place, the fixed letters' too; and doubles of every kind rounded as written
// (formula::RoundAsWritten against its exact computation and against the written text). Every text is
// evaluated by EvaluateFormula and by EvaluateFormulaByRewriting, in both angle units for the
// first four. The program prints the counts, the share that took the quick evaluation and the first
// differences, and exits 1 when there is one.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/formula/evaluate_formula.h"
#include "core/formula/formula_steps.h"
#include "core/formula/plain_digits.h"
#include "core/formula/plain_evaluator.h"
#include "core/formula/round_as_written.h"
#include "core/settings/formula_library.h"
#include "core/text/number_text.h"
#include "formula/random_formula_text.h"
#include "library_formulas.h"
#include "plans/formula_letters.h"

namespace {

struct Tally {
  std::atomic<long long> cases{0};
  std::atomic<long long> plain{0};
  std::atomic<long long> failed{0};
  std::atomic<long long> differences{0};
  std::mutex print;
};

std::string FillLetters(const std::string& formula, std::mt19937_64& random, bool allow_missing) {
  std::string out;
  out.reserve(formula.size() * 3);
  char digits[10];
  for (char& d : digits) d = static_cast<char>('0' + random() % 10);
  const bool missing = allow_missing && random() % 16 == 0;
  const std::uint64_t missing_mask = missing ? random() : 0;
  for (const char c : formula) {
    if (c >= 'A' && c <= 'J') {
      if ((missing_mask >> (c - 'A')) & 1) continue;
      out += digits[c - 'A'];
    } else if (const std::string_view fixed = lq::FixedLetterText(c); fixed.data() != nullptr) {
      out += fixed;
    } else {
      out += c;
    }
  }
  return out;
}

std::string RandomPieces(std::mt19937_64& random) {
  const std::size_t pieces = 1 + random() % (random() % 8 == 0 ? 60 : 16);
  return lq::formula_text::RandomFormulaText(random, pieces, true);
}

// Well-formed expressions over operands picked to reach the edges of the quick evaluation.
std::string EdgeExpression(std::mt19937_64& random, int depth) {
  static const char* const kOperands[] = {"0",
                                          "1",
                                          "2",
                                          "3",
                                          "7",
                                          "9",
                                          "10",
                                          "99",
                                          "314",
                                          "1000",
                                          "99999",
                                          "9999999",
                                          "3333333",
                                          "1000000",
                                          "9999999999999",
                                          "1234567890123",
                                          "0.5",
                                          "0.0001",
                                          "0.25",
                                          "12.5"};
  static const char* const kOperators[] = {"+", "-", "*", "/", "^"};
  static const char* const kOpens[] = {"(", "(", "sin(", "cos(", "tg(", "ctg("};
  std::string text;
  const int terms = 1 + static_cast<int>(random() % 4);
  for (int k = 0; k < terms; ++k) {
    if (k > 0) text += kOperators[random() % std::size(kOperators)];
    if (random() % 5 == 0) text += '-';
    if (depth < 3 && random() % 3 == 0) {
      const char* open = kOpens[random() % std::size(kOpens)];
      text += open;
      text += open[0] == '(' ? EdgeExpression(random, depth + 1) : EdgeExpression(random, 3);
      text += ')';
    } else {
      text += kOperands[random() % std::size(kOperands)];
    }
  }
  return text;
}

void Check(const std::string& text, bool degrees_too, Tally& tally) {
  for (const bool radians : {true, false}) {
    if (!radians && !degrees_too) continue;
    double number = 0;
    const lq::formula::PlainOutcome outcome = lq::formula::EvaluatePlain(text, radians, number);
    if (outcome != lq::formula::PlainOutcome::Unsupported)
      tally.plain.fetch_add(1, std::memory_order_relaxed);
    const std::string quick = lq::EvaluateFormula(text, radians);
    const std::string reference = lq::EvaluateFormulaByRewriting(text, radians);
    tally.cases.fetch_add(1, std::memory_order_relaxed);
    if (reference.empty()) tally.failed.fetch_add(1, std::memory_order_relaxed);
    if (quick != reference) {
      const long long count = tally.differences.fetch_add(1);
      if (count < 20) {
        std::lock_guard<std::mutex> lock(tally.print);
        std::printf("DIFFERENCE radians=%d formula \"%s\": \"%s\", rewriting gives \"%s\"\n", radians ? 1 : 0,
                    text.c_str(), quick.c_str(), reference.c_str());
      }
    }
  }
}

// A double picked to test RoundAsWritten: any size around the plain range, 13- and 14-digit
// values, values a few steps away from a tie between two 13-digit texts, and the limits.
double RandomValue(std::mt19937_64& random) {
  static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const int k = static_cast<int>(random() % 19);  // the digits' scale: 10^-k
  double v = 0;
  switch (random() % 4) {
    case 0: {  // any bits between about 1e-6 and 1e14
      std::uint64_t bits = (random() & ((std::uint64_t{1} << 52) - 1)) |
                           (static_cast<std::uint64_t>(1003 + random() % 68) << 52);
      std::memcpy(&v, &bits, sizeof v);
      break;
    }
    case 1:  // a 13 or 14 digit integer scaled down
      v = static_cast<double>(1000000000000ULL + random() % 99000000000000ULL) / kPowers[k];
      break;
    case 2: {  // a tie between two 13-digit texts, or a few steps off it
      const double tie = static_cast<double>((1000000000000ULL + random() % 9000000000000ULL) * 10 + 5);
      v = tie / kPowers[k];
      for (int steps = static_cast<int>(random() % 7) - 3; steps != 0; steps += steps > 0 ? -1 : 1)
        v = std::nextafter(v, steps > 0 ? 1e300 : 0.0);
      break;
    }
    default: {  // close to the limits of the plain texts
      static const double kLimits[] = {
          1e13, 1e12, 1e-4, 1e-5, 0.5, 1.0, 9999999999999.5, 0.00009999999999995};
      v = kLimits[random() % std::size(kLimits)];
      for (int steps = static_cast<int>(random() % 2001) - 1000; steps != 0; steps += steps > 0 ? -1 : 1)
        v = std::nextafter(v, steps > 0 ? 1e300 : 0.0);
      break;
    }
  }
  return random() % 2 == 0 ? -v : v;
}

// RoundAsWritten against its exact computation and against writing the value and reading it back;
// the quick writing of a plain value against the writing.
void CheckRounding(double value, Tally& tally) {
  double quick = 0;
  double exact = 0;
  const bool quick_plain = lq::formula::RoundAsWritten(value, quick);
  const bool exact_plain = lq::formula::RoundAsWrittenExactly(value, exact);
  const std::string text = lq::FormatReal(value);
  const bool text_plain = text.find_first_of("e#") == std::string::npos;
  const double read = lq::ReadNumberPrefix(text);
  tally.cases.fetch_add(1, std::memory_order_relaxed);
  if (quick_plain) tally.plain.fetch_add(1, std::memory_order_relaxed);
  char written[lq::kRealTextCapacity];
  const std::size_t length = lq::formula::WritePlainValue(value, written);
  const bool same = quick_plain == exact_plain && quick_plain == text_plain &&
                    (!quick_plain || (std::memcmp(&quick, &exact, sizeof quick) == 0 &&
                                      std::memcmp(&quick, &read, sizeof quick) == 0)) &&
                    (length == 0 || std::string(written, length) == text);
  if (!same && tally.differences.fetch_add(1) < 20) {
    std::lock_guard<std::mutex> lock(tally.print);
    std::printf("DIFFERENCE written value %.17g (\"%s\"): quick %d %.17g, exact %d %.17g\n", value,
                text.c_str(), quick_plain ? 1 : 0, quick, exact_plain ? 1 : 0, exact);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long long per_family = argc > 1 ? std::atoll(argv[1]) : 10000000;
  const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 4;
  std::vector<std::string> library;
  for (const std::string_view f : lq::BuiltInFormulaLibrary()) library.emplace_back(f);
  const std::vector<std::string> shaped = lq::bench::MakeLibraryFormulas(500);

  const char* const kFamilies[] = {"built-in library, random digits",
                                   "library-shaped, random digits",
                                   "random pieces",
                                   "edge expressions",
                                   "built-in library, any digits",
                                   "written values"};
  // The built-in formulas with one digit in every letter's place, for the family whose digits
  // are all random.
  std::vector<std::string> shapes;
  for (const std::string& f : library) {
    std::mt19937_64 ones(1);
    shapes.push_back(FillLetters(f, ones, false));
  }
  int status = 0;
  for (int family = 0; family < 6; ++family) {
    Tally tally;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
      workers.emplace_back([&, t] {
        std::mt19937_64 random(1000003ULL * static_cast<unsigned>(family) + t);
        for (long long k = t; k < per_family; k += threads) {
          std::string text;
          switch (family) {
            case 0:
              text = FillLetters(library[random() % library.size()], random, true);
              break;
            case 1:
              text = FillLetters(shaped[random() % shaped.size()], random, true);
              break;
            case 2:
              text = RandomPieces(random);
              break;
            case 3:
              text = EdgeExpression(random, 0);
              break;
            case 5:
              CheckRounding(RandomValue(random), tally);
              continue;
            default: {
              const std::size_t f = random() % library.size();
              text = shapes[f];
              for (char& c : text)
                if (c >= '0' && c <= '9' && random() % 2 == 0) c = static_cast<char>('0' + random() % 10);
              break;
            }
          }
          Check(text, random() % 4 == 0, tally);
        }
      });
    }
    for (auto& worker : workers) worker.join();
    std::printf("%-34s evaluations %lld, quick evaluation %lld (%.1f%%), failed %lld, differences %lld\n",
                kFamilies[family], tally.cases.load(), tally.plain.load(),
                100.0 * static_cast<double>(tally.plain.load()) / static_cast<double>(tally.cases.load()),
                tally.failed.load(), tally.differences.load());
    std::fflush(stdout);
    if (tally.differences.load() != 0) status = 1;
  }
  return status;
}
