#include "app/about_window.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/common/message_box.h"
#include "ui/common/program_files.h"
#include "ui/common/shell.h"

#ifndef LQ_VERSION
#define LQ_VERSION "0"
#endif
#ifndef LQ_BUILD_DATE
#define LQ_BUILD_DATE ""
#endif

namespace lq::app {

namespace {

QLabel* Line(const char* name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  return label;
}

}  // namespace

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutWindow"));
  setWindowTitle(QStringLiteral("关于程序"));
  setAttribute(Qt::WA_DeleteOnClose);
  const ui::ProgramFiles& files = ui::CurrentProgramFiles();
  auto* layout = new QVBoxLayout(this);
  auto* name = Line("标签_程序名", QStringLiteral("重庆时时彩计划（lqplan）"), this);
  QFont bold = name->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  name->setFont(bold);
  layout->addWidget(name);
  layout->addWidget(Line("标签_版本", QStringLiteral("版本：%1").arg(QStringLiteral(LQ_VERSION)), this));
  layout->addWidget(
      Line("标签_编译日期", QStringLiteral("编译日期：%1").arg(QStringLiteral(LQ_BUILD_DATE)), this));
  layout->addWidget(
      Line("标签_文件夹",
           QStringLiteral("%1\n设置文件：%2\n设置数据库：%3\n缓存文件夹：%4\n程序文件夹：%5")
               .arg(files.portable ? QStringLiteral("便携版：文件都放在程序旁边。")
                                   : QStringLiteral("安装版：文件放在用户自己的文件夹中。"),
                    files.SettingsFile(), files.DatabaseFile(), files.cache_folder, files.program_folder),
           this));
  layout->addWidget(Line("标签_帮助", QStringLiteral("按 F1 打开用户指南；终端中可运行 man lqplan。"), this));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->setObjectName(QStringLiteral("按钮_关于确定"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

QString UserGuideFile() {
  const QDir program(ui::CurrentProgramFiles().program_folder);
  // Beside a portable copy; installed, in the package's documentation; in a source tree's build.
  for (const char* candidate :
       {"user-guide.html", "../share/doc/lqplan/user-guide.html", "../resources/package/user-guide.html",
        "../../resources/package/user-guide.html"}) {
    const QFileInfo guide(program.filePath(QString::fromLatin1(candidate)));
    if (guide.isFile()) return guide.canonicalFilePath();
  }
  return {};
}

void OpenUserGuide(QWidget* parent) {
  const QString guide = UserGuideFile();
  if (!guide.isEmpty()) {
    QPointer<QWidget> window(parent);
    ui::OpenInBrowser(QUrl::fromLocalFile(guide).toString(), [window, guide] {
      ui::ShowMessageBox(window.data(),
                         QStringLiteral("无法打开用户指南：没有可以启动的浏览器。\n用户指南文件：%1\n"
                                        "请安装一个浏览器，或在终端中运行 man lqplan 查看说明。")
                             .arg(guide),
                         QStringLiteral("帮助"), ui::MessageIcon::Warning);
    });
    return;
  }
  ui::ShowMessageBox(
      parent,
      QStringLiteral("没有找到用户指南文件。\n在终端中运行 man lqplan 或 lqplan --help 可以查看说明。"),
      QStringLiteral("帮助"), ui::MessageIcon::Information);
}

}  // namespace lq::app
