#pragma once
// The fixed lists and digit classes of the two-star tool, generated from their rules.
#include <string>
#include <vector>

namespace lq::twostar {

// A digit class: its word and its digits ("大" "56789").
struct DigitClass {
  const char* word;
  const char* digits;
};

// Big/small, odd/even, prime/composite (1 prime; 0 and 9 composite).
extern const DigitClass kBig, kSmall, kOdd, kEven, kPrime, kComposite;

// The 012 routes: the digits whose remainder on division by 3 is 0, 1, 2.
extern const char* const kRouteGroups[3];

// A number-type table: its check box, caption and numbers in ascending order.
struct TypeTable {
  std::string control;
  std::string caption;
  std::vector<std::string> numbers;
};

// 对子, 连号, 杂号, 假对, 假连 by |t - u|: 0; 1; 2,3,4,7,8,9; 5; 6.
const std::vector<TypeTable>& TwoStarTypeTables();

// Span table k (k = 0..9): the numbers with |t - u| = k, ascending.
const std::vector<std::string>& TwoStarSpanTable(int k);

// The numbers with t + u = s (s = 0..18), ascending.
const std::vector<std::string>& TwoStarDigitSumTable(int s);

// The digit value of a character, 0 for a character that is no digit.
int DigitValue(char c);

}  // namespace lq::twostar
