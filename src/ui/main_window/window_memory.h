#pragma once
// The main window's size, place and page, kept for the user between runs in a small file of
// the settings folder ("lqplan-window.ini"); restored before the window shows, inside the
// screen as it is now (a screen that has gone or shrunk does not leave the window outside).
#include <QString>

namespace lq::ui {

class MainWindow;

inline constexpr char kWindowMemoryFileName[] = "lqplan-window.ini";

// Before the window shows: size, place and page from `file` when it holds them.
void RestoreWindowPlace(MainWindow& window, const QString& file);
// When the window closes for good; "" when it was kept, otherwise why not.
QString SaveWindowPlace(const MainWindow& window, const QString& file);

}  // namespace lq::ui
