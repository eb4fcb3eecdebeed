#pragma once
// The named fields of the settings records and the values they hold.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace lq {

enum class FieldType : std::uint8_t { Integer, Text };

struct FieldInfo {
  std::string_view name;
  FieldType type;
};

// Every record has these fields, in this column order.
inline constexpr std::array<FieldInfo, 13> kSettingsFields{{
    {"期数", FieldType::Integer},     // period-count combo index of the kind (records 1..45)
    {"码数", FieldType::Integer},     // code-count combo index of the kind (records 1..45)
    {"应用的公式", FieldType::Text},  // AppliedFormula of the kind (records 1..45)
    {"公式", FieldType::Text},        // one library formula per record
    {"参数", FieldType::Text},        // group label (records 1..11)
    {"进行", FieldType::Text},        // record 1: in-progress word
    {"中", FieldType::Text},          // record 1: hit word
    {"挂", FieldType::Text},          // record 1: miss word
    {"左括号", FieldType::Text},      // record 1: opening bracket
    {"右括号", FieldType::Text},      // record 1: closing bracket
    {"公式数", FieldType::Text},      // record 1: how many library formulas a search tries
    {"群发数量", FieldType::Text},    // record 1: how many last plan lines go into a favourites text
    {"广告信息", FieldType::Text},    // record 1: advert text of the group send
}};

// A stored value: nothing (NULL), an integer, a real or a text.
using FieldValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// A field read as text: the text it holds, "" when it holds anything else.
std::string FieldText(const FieldValue& value);
// A field read as integer: the integer part of a number it holds, 0 when it holds anything else.
std::int64_t FieldInt(const FieldValue& value);

}  // namespace lq
