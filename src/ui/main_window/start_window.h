#pragma once
// Opening the start window: made and shown; its start-up steps run from the event loop, so
// every way of closing the window is honoured while the start-up steps are under way.
#include <functional>

namespace lq::ui {

class MainWindow;

// Makes the window with `make`, shows it and queues OnMainWindowCreated (it runs once the event
// loop runs, and not at all when the window has gone by then). When the window cannot
// be made (`make` fails or throws), shows "载入启动窗口失败" and returns nullptr: the program
// must then stop.
MainWindow* LoadStartWindow(const std::function<MainWindow*()>& make);

}  // namespace lq::ui
