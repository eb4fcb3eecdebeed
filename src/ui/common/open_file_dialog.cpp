/*
 * Turns the program's name|pattern lists into Qt filter text, and opens files through a
 * replaceable chooser that starts in the program's open-file folder.
 */
#include "ui/common/open_file_dialog.h"

#include <QFileDialog>
#include <QStringList>

#include "ui/common/program_files.h"

namespace lq::ui {

namespace {
// Empty until a test sets one; a function-local static, so it exists on first use.
FileChooser& Chooser() {
  static FileChooser chooser;
  return chooser;
}
}  // namespace

QString ToQtFileFilter(const QString& pairs) {
  const QStringList parts = pairs.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& name = parts[i];
    const QString& pattern = parts[i + 1];
    // A name that already holds its pattern in parentheses is kept as it is; otherwise
    // "Text|*.txt" gives "Text (*.txt)".
    filters << (name.contains(QLatin1Char('(') + pattern + QLatin1Char(')'))
                    ? name
                    : name + QStringLiteral(" (") + pattern + QLatin1Char(')'));
  }
  return filters.join(QStringLiteral(";;"));
}

QString ChooseOpenFile(QWidget* parent, const QString& qt_filter) {
  const QString start = CurrentProgramFiles().open_file_folder;
  if (Chooser()) return Chooser()(parent, start, qt_filter);
  return QFileDialog::getOpenFileName(parent, QString(), start, qt_filter);
}

void SetOpenFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }

}  // namespace lq::ui
