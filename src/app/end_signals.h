#pragma once
// The ends that come from outside the program: SIGTERM (a desktop's logout, kill), SIGINT (Ctrl+C
// on its terminal) and SIGHUP (its terminal gone), and the X session manager's request to save
// before the session ends. Each runs the program's own orderly end, as 退出系统 does.
#include <functional>

class QGuiApplication;

namespace lq::app {

// Once the application object exists: SIGTERM, SIGINT and SIGHUP call `end` on the main thread
// (the handler only writes a byte into a pipe the event loop watches), and the session manager's
// request to save calls `save`.
void EndInOrderOnSignals(QGuiApplication& app, std::function<void()> end, std::function<void()> save);

}  // namespace lq::app
