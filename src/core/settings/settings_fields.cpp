#include "core/settings/settings_fields.h"

#include <cmath>

namespace lq {

std::string FieldText(const FieldValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return {};
}

std::int64_t FieldInt(const FieldValue& value) {
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return *integer;
  if (const auto* real = std::get_if<double>(&value)) {
    // Integer part, toward zero; a value no integer can hold reads as 0.
    const double part = std::trunc(*real);
    if (std::isfinite(part) && part >= -9.2e18 && part <= 9.2e18) return static_cast<std::int64_t>(part);
  }
  return 0;
}

}  // namespace lq
