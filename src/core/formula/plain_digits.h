#pragma once
// The digits of a plain value written quickly.
#include <cstddef>

namespace lq::formula {

// `value` written in the "%.13g" form into `out` (kRealTextCapacity bytes) as WriteReal writes
// it, when that is a plain decimal found quickly; 0 (nothing written that counts) otherwise.
std::size_t WritePlainValue(double value, char* out);

}  // namespace lq::formula
