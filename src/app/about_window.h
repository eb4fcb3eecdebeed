#pragma once
// AboutWindow ("关于程序"): the program's name, version and build date, and the folders its
// files are kept in; and the user guide opened by F1.
#include <QDialog>
#include <QString>

namespace lq::app {

class AboutWindow : public QDialog {
  Q_OBJECT
 public:
  explicit AboutWindow(QWidget* parent = nullptr);
};

// The user guide to open: the one beside a portable copy, the installed one (share/doc/lqplan
// beside the program's prefix), or in a build folder the source tree's; "" when there is none.
QString UserGuideFile();

// F1: opens the user guide in the desktop's viewer, or says where help is when there is none
// or no browser can start.
void OpenUserGuide(QWidget* parent);

}  // namespace lq::app
