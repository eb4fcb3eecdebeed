/*
 * Keeps settings records as maps from field name to value and records every read and write call as
 * text in trace, so tests can compare the exact order of calls and state changes. ReadFields
 * clamps the record number into 1 to Count and makes that record current. WriteRecords traces
 * every record, then applies all or none of them. FillPlanRecords and SampleDraws supply the fixed
 * records and draws the tests compute against.
 */
#pragma once
// An in-memory settings database that records every call, and a small draw list: the
// fixtures of the orchestration tests.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/draws/draw_list.h"
#include "core/settings/settings_records.h"

namespace lq::test {

class RecordingRecords : public SettingsRecords {
 public:
  using Record = std::map<std::string, FieldValue, std::less<>>;

  // Every record starts as an empty map.
  explicit RecordingRecords(int record_count = 45) : records_(static_cast<std::size_t>(record_count)) {}

  // Trace entries: "read N field field…" for one read call ("N" is the record read, after
  // clamping); for one write call "begin", then "write N field=value,…" per record, then
  // "commit" or "rollback".
  std::vector<std::string> trace;
  bool open = true;
  bool fail_writes = false;
  int writes_accepted = 0;

  int Count() const { return static_cast<int>(records_.size()); }
  // vector::at throws std::out_of_range for a record outside 1 to Count.
  Record& At(int record) { return records_.at(static_cast<std::size_t>(record - 1)); }
  void Set(int record, std::string_view field, FieldValue value) {
    At(record)[std::string(field)] = std::move(value);
  }
  FieldValue Get(int record, std::string_view field) {
    const Record& r = At(record);
    const auto it = r.find(field);
    // A field never set reads as a default-constructed FieldValue.
    return it == r.end() ? FieldValue{} : it->second;
  }
  int Current() const { return current_; }

  void DbClose() override { open = false; }
  // A closed database reports zero records.
  int DbRecordCount() override { return open ? Count() : 0; }
  using SettingsRecords::ReadFields;
  std::optional<std::vector<FieldValue>> ReadFields(int record,
                                                    std::span<const std::string_view> fields) override {
    if (!open) {
      trace.push_back("read closed");
      return std::nullopt;
    }
    // With 45 records, 0 reads record 1 and 46 reads record 45. The trace names the clamped
    // record.
    current_ = record < 1 ? 1 : (record > Count() ? Count() : record);
    std::string entry = "read " + std::to_string(current_);
    std::vector<FieldValue> values;
    for (std::string_view field : fields) {
      entry += " " + std::string(field);
      values.push_back(Get(current_, field));
    }
    trace.push_back(entry);
    return values;
  }
  bool WriteRecords(std::span<const RecordWrite> writes) override {
    trace.push_back("begin");
    // Every record is traced even when the call fails. One closed database, forced failure or
    // out-of-range record rolls back the whole call before anything is set, and writes_accepted
    // stays unchanged.
    bool fits = open && !fail_writes;
    for (const RecordWrite& write : writes) {
      std::string entry = "write " + std::to_string(write.record);
      for (const FieldWrite& w : write.fields) entry += " " + std::string(w.field) + "=" + Show(w.value);
      trace.push_back(entry);
      fits = fits && write.record >= 1 && write.record <= Count();
    }
    if (!fits) {
      trace.push_back("rollback");
      return false;
    }
    for (const RecordWrite& write : writes)
      for (const FieldWrite& w : write.fields) Set(write.record, w.field, w.value);
    // The last record written becomes current, as a read would make it.
    if (!writes.empty()) current_ = writes.back().record;
    trace.push_back("commit");
    ++writes_accepted;
    return true;
  }

  static std::string Show(const FieldValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
    // std::to_string prints six decimals, so 4.7 shows as "4.700000".
    if (const auto* d = std::get_if<double>(&value)) return std::to_string(*d);
    if (const auto* s = std::get_if<std::string>(&value)) return "\"" + *s + "\"";
    return "NULL";
  }

 private:
  std::vector<Record> records_;
  int current_ = 1;
};

// Every record with 期数, 码数 and a formula; record 1 with the words; records 1-11 with
// labels "L1".."L11".
inline void FillPlanRecords(RecordingRecords& db, const std::string& formula = "A+B*3") {
  // A smaller database is filled only up to its own count.
  for (int r = 1; r <= db.Count() && r <= 45; ++r) {
    db.Set(r, "期数", std::int64_t{r % 5});
    db.Set(r, "码数", std::int64_t{r % 7});
    db.Set(r, "应用的公式", formula + "+" + std::to_string(r % 4));
    if (r <= 11) db.Set(r, "参数", "L" + std::to_string(r));
  }
  db.Set(1, "进行", std::string("进行"));
  db.Set(1, "中", std::string("中"));
  db.Set(1, "挂", std::string("挂"));
  db.Set(1, "左括号", std::string("["));
  db.Set(1, "右括号", std::string("]"));
  db.Set(1, "公式数", std::string("300"));
  db.Set(1, "群发数量", std::string("3"));
}

// `count` draws, newest first, periods from 240101001 on (row 0 newest).
inline DrawList SampleDraws(int count = 24) {
  DrawList draws;
  // A fixed seed and a linear congruential step give the same numbers every run.
  unsigned seed = 12345;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    char number[6];
    // Five digits with leading zeros: 42 becomes "00042".
    unsigned v = (seed >> 8) % 100000u;
    for (int d = 4; d >= 0; --d) {
      number[d] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    number[5] = '\0';
    // 120 draws a day from 2024-01-01.
    const int day = 1 + (i / 120) % 28;
    const int serial = 1 + i % 120;
    const std::string period = "2401" + std::to_string(day / 10) + std::to_string(day % 10) +
                               std::to_string(serial / 100) + std::to_string(serial / 10 % 10) +
                               std::to_string(serial % 10);
    // Each draw goes in at row 0, so the last one built, with the latest period, ends up first.
    draws.InsertDraw(0, Draw{period, number});
  }
  return draws;
}

}  // namespace lq::test
