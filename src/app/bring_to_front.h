#pragma once
// Brings a top-level window of the program to the front: shown, out of its minimised state,
// raised and made active (on X11 through the window manager, as a task bar asks).
class QWidget;

namespace lq::app {

void BringToFront(QWidget* window);

// The same for the main window, when it exists.
void BringMainWindowToFront();

}  // namespace lq::app
