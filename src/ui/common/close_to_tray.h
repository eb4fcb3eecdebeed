#pragma once
// The choice 关闭时最小化到托盘, kept in lqycq.ini as [tray] minimize_on_close (off unless
// set): the main window's close box then hides the window into the tray icon instead of
// asking whether to end the program.
#include <QString>

namespace lq::ui {

// Whether `settings_file` asks for it (false when the file or the key is missing).
bool CloseToTrayWanted(const QString& settings_file);

// Writes the choice into `settings_file`, keeping its other lines; "" once stored, else why not.
QString SaveCloseToTray(const QString& settings_file, bool on);

}  // namespace lq::ui
