#pragma once
// The built-in formula library: field 公式 of records 1 to N of the built-in settings records.
#include <span>
#include <string_view>

namespace lq {

// The library formulas in record order (index = record - 1).
std::span<const std::string_view> BuiltInFormulaLibrary();

}  // namespace lq
