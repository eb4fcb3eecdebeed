#pragma once
// Opening the start window: made, shown, and its created event run to its end before the
// message loop begins.
#include <functional>

namespace lq::ui {

class MainWindow;

// Makes the window with `make`, shows it and runs OnMainWindowCreated. When the window cannot
// be made (`make` fails or throws), shows "载入启动窗口失败" and returns nullptr: the program
// must then stop.
MainWindow* LoadStartWindow(const std::function<MainWindow*()>& make);

}  // namespace lq::ui
