/*
 * Explains a missing settings file by checking its folder in turn: that it exists, that it is a
 * folder, that it is writable and that its disk has space. The first check that fails picks the
 * reason.
 */
#include "ui/common/config_folder_check.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "core/settings/settings_start.h"

namespace lq::ui {

QString SettingsFolderProblem(const QString& settings_file) {
  if (QFileInfo::exists(settings_file)) return {};
  const QFileInfo file(settings_file);
  const QString folder = file.absolutePath();
  const QFileInfo info(folder);
  QString why;
  // A folder still missing at this point is taken as one that could not be made.
  if (!info.exists()) {
    why = QStringLiteral("这个文件夹无法建立（它的上一级文件夹不可写，或路径中有同名的文件）");
  } else if (!info.isDir()) {
    why = QStringLiteral("这个位置是一个文件，不是文件夹");
  } else if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
    why = QStringLiteral("当前用户没有写入这个文件夹的权限");
  } else if (DiskFull(QFile::encodeName(folder).toStdString())) {
    return QStringLiteral(
               "磁盘空间不足：设置文件夹 %1 所在的磁盘已满，设置文件 %2 无法建立。\n"
               "本次运行使用默认设置，设置（如开奖网站）无法保存。\n"
               "请清理这个磁盘（例如在终端运行 df -h \"%1\" 查看），然后重新启动本软件。")
        .arg(folder, file.fileName());
  } else {
    // Every folder check passed and the file still does not exist.
    why = QStringLiteral("文件 %1 无法建立").arg(file.fileName());
  }
  return QStringLiteral(
             "设置文件夹 %1 无法写入：%2。\n"
             "本次运行使用默认设置，在设置文件 %3 中的设置（如开奖网站）无法保存。\n"
             "请检查这个文件夹的所有者和权限（例如在终端运行 ls -ld \"%1\"），"
             "或设置环境变量 XDG_CONFIG_HOME 指向一个可以写入的文件夹，然后重新启动本软件。")
      .arg(folder, why, file.fileName());
}

}  // namespace lq::ui
