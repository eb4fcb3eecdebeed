#pragma once
// Checks what a user sees of a window: every visible control lies inside its parent's visible
// area (a group box's caption included), no two visible sibling controls cover one another,
// and the texts of labels, buttons, check boxes and drop-down boxes fit their controls.
#include <QString>
#include <QStringList>

class QWidget;

namespace lq::ui::test {

// One line per problem, naming the controls by their object names; empty when all is well.
QStringList LayoutProblems(QWidget* window);

}  // namespace lq::ui::test
