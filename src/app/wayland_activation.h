#pragma once
// Bringing one of the program's own windows to the front when Qt runs natively on Wayland: an
// xdg-activation request (the compositor's own means) for the window's surface, naming an
// activation token the compositor handed out or knows from a launch it was told of.
#include <string>

class QWindow;

namespace lq::app {

// Asks the compositor to activate `window` with `token`. False when Qt does not run on Wayland,
// the window has no surface, or the compositor offers no xdg-activation.
bool ActivateWaylandWindow(QWindow* window, const std::string& token);

}  // namespace lq::app
