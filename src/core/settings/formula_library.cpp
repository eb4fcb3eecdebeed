#include "core/settings/formula_library.h"

namespace lq {

namespace {

// Written by tools/formula_library/generate.py.
constexpr std::string_view kFormulas[] = {
#include "../../../resources/formula_library.inc"
};

}  // namespace

std::span<const std::string_view> BuiltInFormulaLibrary() { return kFormulas; }

}  // namespace lq
