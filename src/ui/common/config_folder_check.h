#pragma once
// Whether the program could keep its settings file: a folder it cannot make or write leaves the
// program on its defaults for the run, and nothing the user sets in lqycq.ini's keys is kept.
#include <QString>

namespace lq::ui {

// "" when `settings_file` exists; otherwise what the user reads: which folder, why, what to do.
QString SettingsFolderProblem(const QString& settings_file);

inline constexpr char kSettingsFolderCaption[] = "设置文件夹无法写入";

}  // namespace lq::ui
