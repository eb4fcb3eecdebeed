// The exact way of RoundAsWritten (see round_as_written.h).
#include "core/formula/round_as_written.h"

#include <cstdint>

#include "core/text/number_text.h"

namespace lq::formula {

// Integers below 10^13 come back as they are. Anything else must yield 13 digits with a decimal
// exponent of -4..12, the range written without an exponent. Those digits are scaled back by
// 10^(12 - exp10) and the sign is restored.
bool RoundAsWrittenExactly(double value, double& read_back) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 1e13)) return false;
  if (static_cast<double>(static_cast<std::int64_t>(magnitude)) == magnitude) {
    read_back = value;
    return true;
  }
  std::uint64_t digits = 0;
  int exp10 = 0;
  if (!ThirteenDigitsOf(magnitude, &digits, &exp10) || exp10 < -4 || exp10 > 12) return false;
  const double number = static_cast<double>(digits) / kExactPowers[12 - exp10];
  read_back = std::copysign(number, value);
  return true;
}

}  // namespace lq::formula
