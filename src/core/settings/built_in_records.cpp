#include "core/settings/built_in_records.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "core/files/owner_only_file.h"
#include "core/kinds/plan_kind.h"
#include "core/settings/formula_library.h"
#include "core/settings/settings_database.h"

namespace lq {

namespace {

constexpr std::size_t FieldIndex(std::string_view name) {
  for (std::size_t i = 0; i < kSettingsFields.size(); ++i) {
    if (kSettingsFields[i].name == name) return i;
  }
  return kSettingsFields.size();
}

std::string QuoteName(std::string_view name) { return "\"" + std::string(name) + "\""; }

bool Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool FillFile(sqlite3* db) {
  std::string create = "CREATE TABLE " + QuoteName(kSettingsTable) + " (id INTEGER PRIMARY KEY";
  std::string insert = "INSERT INTO " + QuoteName(kSettingsTable) + " VALUES (?";
  for (const FieldInfo& field : kSettingsFields) {
    create += ", " + QuoteName(field.name) + (field.type == FieldType::Integer ? " INTEGER" : " TEXT");
    insert += ", ?";
  }
  create += ");";
  insert += ");";
  if (!Exec(db, "BEGIN;") || !Exec(db, create)) return false;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, insert.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return false;
  }
  bool ok = true;
  const std::vector<SettingsRecord> records = BuiltInRecords();
  for (std::size_t r = 0; ok && r < records.size(); ++r) {
    sqlite3_bind_int64(statement, 1, static_cast<sqlite3_int64>(r + 1));
    for (std::size_t f = 0; f < kSettingsFields.size(); ++f) {
      const int index = static_cast<int>(f) + 2;
      if (const auto* integer = std::get_if<std::int64_t>(&records[r][f])) {
        sqlite3_bind_int64(statement, index, *integer);
      } else if (const auto* text = std::get_if<std::string>(&records[r][f])) {
        sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_null(statement, index);
      }
    }
    ok = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  return ok && Exec(db, "COMMIT;");
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

}  // namespace

std::vector<SettingsRecord> BuiltInRecords() {
  const auto library = BuiltInFormulaLibrary();
  std::vector<SettingsRecord> records(library.size());
  for (std::size_t r = 0; r < records.size(); ++r) {
    SettingsRecord& record = records[r];
    for (std::size_t f = 0; f < kSettingsFields.size(); ++f) {
      record[f] = kSettingsFields[f].type == FieldType::Integer ? FieldValue(std::int64_t{0})
                                                                : FieldValue(std::string());
    }
    record[FieldIndex("公式")] = std::string(library[r]);
  }
  // Each kind starts with 3 periods, its starting code count and a library formula of its own;
  // the generator puts formulas that evaluate for every draw at the head of the library.
  for (const PlanKindInfo& kind : PlanKinds()) {
    SettingsRecord& record = records[static_cast<std::size_t>(kind.record - 1)];
    record[FieldIndex("期数")] = std::int64_t{kDefaultPeriodIndex};
    record[FieldIndex("码数")] = std::int64_t{kind.start_code_index};
    record[FieldIndex("应用的公式")] = std::string(library[static_cast<std::size_t>(kind.record - 1)]);
  }
  for (const GroupInfo& group : Groups()) {
    records[static_cast<std::size_t>(group.label_record - 1)][FieldIndex("参数")] = std::string(group.name);
  }
  SettingsRecord& first = records[0];
  first[FieldIndex("进行")] = std::string(kDefaultInProgressWord);
  first[FieldIndex("中")] = std::string(kDefaultHitWord);
  first[FieldIndex("挂")] = std::string(kDefaultMissWord);
  first[FieldIndex("左括号")] = std::string(kDefaultOpenBracket);
  first[FieldIndex("右括号")] = std::string(kDefaultCloseBracket);
  first[FieldIndex("公式数")] = std::string(kDefaultFormulaCount);
  first[FieldIndex("群发数量")] = std::string(kDefaultSendLineCount);
  first[FieldIndex("广告信息")] = std::string();
  return records;
}

bool WriteBuiltInDatabase(const std::string& path, const std::string& password) {
  // Built beside the target under another name, then linked into place: a crash part-way
  // leaves only the scratch file, never a half-written settings file that would not open.
  const std::string scratch = path + ".new";
  std::remove(scratch.c_str());
  std::remove((scratch + "-journal").c_str());
  // The file is made owner-only before the engine writes a byte to it; the engine gives its
  // journal and WAL files the mode of the database file.
  const int fd = CreateOwnerOnlyFile(scratch);
  if (fd < 0) return false;
  ::close(fd);
  sqlite3* db = OpenKeyedConnection(scratch, password, false);
  if (db == nullptr) {
    std::remove(scratch.c_str());
    return false;
  }
  const bool filled = FillFile(db);
  const bool closed = sqlite3_close(db) == SQLITE_OK;
  bool placed = false;
  if (filled && closed) {
    // link() never replaces an existing file; a file that appeared meanwhile wins.
    placed = link(scratch.c_str(), path.c_str()) == 0 || errno == EEXIST;
  }
  std::remove(scratch.c_str());
  const std::filesystem::path file(path);
  SyncFolder(file.has_parent_path() ? file.parent_path().string() : std::string("."));
  return placed;
}

}  // namespace lq
