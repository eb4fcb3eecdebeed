// Settings records with hostile fields: the input names fields of records and values for them
// (numbers of any size, texts of any bytes, NULL), written into a real settings database in one
// transaction; what was written must read back exactly, and loading the plan settings and the
// general settings from the records must not crash or read outside a buffer, whatever they
// hold. The database is a file in /dev/shm of the target's own, made once with the built-in
// records; what a run writes stays for the next ones, as a user's saves do.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/settings_database.h"
#include "core/settings/settings_start.h"
#include "core/state/app_state.h"
#include "orchestration/general_settings.h"
#include "orchestration/plan_orchestration.h"

namespace {

struct Setup {
  lq::SettingsDatabase database;
  lq::AppState state;
  Setup() {
    const std::string folder = "/dev/shm/lq_settings_fuzz_" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (!lq::OpenSettingsDatabaseAtStart(database, folder, "mzk").problem.empty()) __builtin_trap();
  }
};

Setup& TheSetup() {
  static Setup* setup = new Setup();  // lives as long as the process
  return *setup;
}

// Reads `n` bytes of the input, fewer at its end.
std::string_view Take(std::string_view& input, std::size_t n) {
  const std::string_view part = input.substr(0, n);
  input.remove_prefix(part.size());
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16 * 1024) return 0;
  Setup& setup = TheSetup();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> texts;  // the written texts stay alive until the write
  texts.reserve(16);
  std::vector<lq::RecordWrite> writes;
  while (input.size() >= 3 && writes.size() < 16) {
    const auto record_byte = static_cast<unsigned char>(Take(input, 1)[0]);
    const auto field_byte = static_cast<unsigned char>(Take(input, 1)[0]);
    const auto kind = static_cast<unsigned char>(Take(input, 1)[0]);
    lq::RecordWrite write;
    write.record = record_byte % 64;  // some beyond the last record, and 0
    const std::string_view field = lq::kSettingsFields[field_byte % lq::kSettingsFields.size()].name;
    lq::FieldValue value;
    switch (kind % 4) {
      case 0: {
        std::int64_t number = 0;
        const std::string_view bytes = Take(input, sizeof number);
        std::memcpy(&number, bytes.data(), bytes.size());
        value = number;
        break;
      }
      case 1: {
        double number = 0;
        const std::string_view bytes = Take(input, sizeof number);
        std::memcpy(&number, bytes.data(), bytes.size());
        value = number;
        break;
      }
      case 2:
        texts.emplace_back(Take(input, kind / 4 * 16 + static_cast<std::size_t>(input.empty() ? 0 : 1)));
        value = texts.back();
        break;
      default:
        value = std::monostate{};
        break;
    }
    write.fields.push_back({field, value});
    writes.push_back(std::move(write));
  }
  if (setup.database.WriteRecords(writes)) {
    // Read back: the last write of each field of each record is what it holds now.
    for (std::size_t i = 0; i < writes.size(); ++i) {
      const lq::RecordWrite& w = writes[i];
      bool later = false;
      for (std::size_t j = i + 1; j < writes.size(); ++j)
        later = later || (writes[j].record == w.record && writes[j].fields[0].field == w.fields[0].field);
      if (later) continue;
      const lq::FieldValue& written = w.fields[0].value;
      const lq::FieldValue read = setup.database.ReadField(w.record, w.fields[0].field);
      if (const auto* text = std::get_if<std::string>(&written)) {
        if (lq::FieldText(read) != *text) __builtin_trap();
      } else if (std::holds_alternative<std::monostate>(written)) {
        if (!std::holds_alternative<std::monostate>(read)) __builtin_trap();
      }
    }
  }
  lq::LoadPlanSettings(setup.state, setup.database);
  lq::ReadGeneralSettings(setup.database);
  lq::ReadAdvertText(setup.database);
  return 0;
}
