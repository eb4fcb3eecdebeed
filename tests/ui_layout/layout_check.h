#pragma once
// Checks what a user sees of a window: every visible control lies inside its parent's visible
// area (a group box's caption included), no two visible sibling controls cover one another,
// and the texts of labels, buttons, check boxes and drop-down boxes fit their controls.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace lq::ui::test {

// One line per problem, naming the controls by their object names; empty when all is well.
QStringList LayoutProblems(QWidget* window);

// Every visible named control of the window that a user cannot bring into sight: one that a
// parent cuts (a scroll area's content is brought into sight by scrolling), one line each.
QStringList UnreachableControls(QWidget* window);

// The lines `check` gives for the window on every combination of its tab pages, outer pages
// first, each led by the page's path from `what`.
QStringList OnEveryPage(QWidget* window, const QString& what,
                        const std::function<QStringList(QWidget*)>& check);

}  // namespace lq::ui::test
