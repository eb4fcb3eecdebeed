#pragma once
// Qt's side of the program's end when the X server goes away: Qt's own connection (which Qt
// would end with exit() from the window thread while the program's other threads still run)
// and Qt's Xlib connection lead to the same end as the program's own connections
// (platform/x11_connection_loss.h). Call once, right after the application object is made.
class QGuiApplication;

namespace lq::app {

void EndProgramWhenXServerGoes(QGuiApplication& app);

}  // namespace lq::app
