#pragma once
// The per-kind handlers of the 45 plan kinds (save, refresh, the two count combo boxes and
// the favourites box), bound by one routine driven by the kind table. The search family
// belongs to the formula search and is left as it is.
#include "core/settings/settings_records.h"
#include "ui/main_window/kind_controls.h"

namespace lq::ui {

class MainWindow;

// Captions and texts of the save's message boxes.
inline constexpr char kSaveCaption[] = "保存设置";
inline constexpr char kSaveSucceeded[] = "保存成功！";
inline constexpr char kSaveFailed[] = "保存失败！";

// Fills the save, refresh, period, code and favourites families of `handlers` for every kind.
// `window` and `db` must outlive the handlers.
void FillPlanKindHandlers(KindHandlers& handlers, MainWindow& window, SettingsRecords& db);

// FillPlanKindHandlers on the window's own handlers (whatever else is bound stays bound).
void BindPlanKindHandlers(MainWindow& window, SettingsRecords& db);

// The save of one kind as the save button runs it: a main-thread job that writes the kind's
// record, then the message box "保存成功！" (information) or "保存失败！" (warning), caption
// "保存设置", without an owner.
void SaveKindSettings(MainWindow& window, SettingsRecords& db, int record);

}  // namespace lq::ui
