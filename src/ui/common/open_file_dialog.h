#pragma once
// The open-file dialog of the tool windows' base lists, with a seam for tests.
#include <QString>
#include <functional>

class QWidget;

namespace lq::ui {

// "name|pattern|name|pattern" as a Qt file-dialog filter ("(*.txt);;(*.ini)").
QString ToQtFileFilter(const QString& pairs);

// Shows the dialog starting in the program's folder (an installed copy: the home folder), offering the files
// of `qt_filter` (every file when it is empty); returns the chosen path or "" when cancelled.
QString ChooseOpenFile(QWidget* parent, const QString& qt_filter = QString());

// Test seam: replaces the real dialog; an empty function restores it.
using FileChooser =
    std::function<QString(QWidget* parent, const QString& start_dir, const QString& qt_filter)>;
void SetOpenFileChooser(FileChooser chooser);

}  // namespace lq::ui
