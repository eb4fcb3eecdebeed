/*
 * Turns the window's name|pattern filter string into a Qt filter and shows an open-file dialog
 * starting in the application's directory. A chooser set through SetTwoStarBaseFileChooser, shared
 * process-wide, takes the dialog's place with the same arguments.
 */
#include "ui/two_star_filter/base_file_dialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QStringList>

namespace lq::ui {

namespace {
FileChooser& Chooser() {
  static FileChooser chooser;
  return chooser;
}
}  // namespace

QString ToQtFileFilter(const QString& pairs) {
  const QStringList parts = pairs.split(QLatin1Char('|'));
  QStringList filters;
  // Pairs are read two at a time, and an odd trailing part is ignored. Example:
  // "(*.txt)|*.txt|(*.ini)|*.ini" gives "(*.txt);;(*.ini)" because each name already contains
  // "(pattern)", while "Text|*.txt" gives "Text (*.txt)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& name = parts[i];
    const QString& pattern = parts[i + 1];
    filters << (name.contains(QLatin1Char('(') + pattern + QLatin1Char(')'))
                    ? name
                    : name + QStringLiteral(" (") + pattern + QLatin1Char(')'));
  }
  return filters.join(QStringLiteral(";;"));
}

QString ChooseTwoStarBaseFile(QWidget* parent) {
  const QString start = QCoreApplication::applicationDirPath();
  const QString filter = ToQtFileFilter(QString::fromUtf8(kTwoStarBaseFileFilter));
  if (Chooser()) return Chooser()(parent, start, filter);
  return QFileDialog::getOpenFileName(parent, QString(), start, filter);
}

void SetTwoStarBaseFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }

}  // namespace lq::ui
