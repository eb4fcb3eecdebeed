#pragma once
// The bet calculator's window runs in a process of its own, lqplan-calculator (beside the
// browser module), so that the program itself never starts the browser engine: the engine's
// memory and its start come with that window and go with it.
#include <QString>

class QObject;
class QProcess;

namespace lq::ui {

// The calculator program of this copy.
QString CalculatorProgram();

// Opens the bet calculator: starts its process when none of `owner`'s runs, else brings its
// window to the front. The process ends when its window is closed, and when `owner` goes (the
// pipe on its standard input closes). Says so in a message box when the process cannot start.
// The process, or nullptr when it could not start.
QProcess* OpenBetCalculator(QObject* owner);

}  // namespace lq::ui
