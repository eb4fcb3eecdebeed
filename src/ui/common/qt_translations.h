#pragma once
// Qt's own Simplified Chinese texts for the standard buttons and dialogs (是, 否, 确定, 取消,
// 打开 …), so they match the program's Chinese windows.
#include <QString>

class QCoreApplication;

namespace lq::ui {

// Installs qtbase_zh_CN.qm from `folder` (Qt's translations folder when empty) into `app`.
// A missing or unreadable file leaves the English texts and returns false; it never fails.
bool InstallQtTranslations(QCoreApplication& app, const QString& folder = {});

}  // namespace lq::ui
