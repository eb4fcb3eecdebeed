#pragma once
// The program's command line, read before anything else (no X display needed): --help, which
// names the folders the program keeps its files in, and --version answer and end the program;
// Qt's own options (-platform, -display, -style, ...) go on to Qt; anything else is refused.
#include <optional>

namespace lq::app {

// Names the program to Qt (application name and version, the desktop entry's name, so the
// window's class matches the menu entry). Call before the application object is made.
void NameTheProgram();

// Gives the program's windows its icon (the one of its menu entry). Call once the application
// object exists.
void ShowTheProgramIcon();

// Reads the command line. The exit status when the program is to end here (0 after --help or
// --version, printed on standard output; 2 after an unknown option or argument, told on
// standard error); nothing when it is to run.
std::optional<int> HandleCommandLine(int argc, char** argv);

}  // namespace lq::app
