#include "core/settings/settings_fields.h"

#include "core/text/number_text.h"

namespace lq {

std::string FieldText(const FieldValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return {};
}

std::int64_t FieldInt(const FieldValue& value) {
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return *integer;
  if (const auto* real = std::get_if<double>(&value)) {
    // Integer part, toward zero, saturating at the 64-bit range (infinities included): a
    // value past either end reads as that end, never as 0; NaN reads as 0.
    return TruncToInt64(*real);
  }
  return 0;
}

}  // namespace lq
