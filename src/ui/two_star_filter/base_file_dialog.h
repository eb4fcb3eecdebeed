#pragma once
// The open-file dialog of the two-star base list, with a seam for tests.
#include <QString>
#include <functional>

class QWidget;

namespace lq::ui {

// The dialog's filter as the window states it: name|pattern pairs.
inline constexpr const char* kTwoStarBaseFileFilter = "(*.txt)|*.txt|(*.ini)|*.ini";

// "name|pattern|name|pattern" as a Qt file-dialog filter ("(*.txt);;(*.ini)").
QString ToQtFileFilter(const QString& pairs);

// Shows the dialog starting in `start_dir`; returns the chosen path or "" when cancelled.
using FileChooser =
    std::function<QString(QWidget* parent, const QString& start_dir, const QString& qt_filter)>;
QString ChooseTwoStarBaseFile(QWidget* parent);

// Test seam: replaces the real dialog; an empty function restores it.
void SetTwoStarBaseFileChooser(FileChooser chooser);

}  // namespace lq::ui
