#include "ui/bet_calculator/bet_calculator_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QResizeEvent>
#include <QUrl>

#include "core/files/owner_only_file.h"
#include "core/text/gbk.h"
#include "ui/common/browser.h"
#include "ui/common/message_box.h"
#include "ui/common/program_files.h"

// The page lives in a resource of a static library: register it before the first read.
static void InitCalculatorResource() { Q_INIT_RESOURCE(calculator); }

namespace lq::ui {

QByteArray CalculatorPageBytes() {
  InitCalculatorResource();
  QFile file(QStringLiteral(":/calculator/bet_calculator.html"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray utf8 = file.readAll();
  const std::string gbk =
      Utf8ToGbk(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  return QByteArray(gbk.data(), static_cast<qsizetype>(gbk.size()));
}

BetCalculatorWindow::BetCalculatorWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("BetCalculatorWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("蓝晴雨-倍投计算器"));
  // The page's alerts come as the program's message boxes; without the browser module the
  // box stays empty.
  browser_ = CreateBrowser(this);
  if (browser_ == nullptr) browser_ = new QWidget(this);
  browser_->setObjectName(QStringLiteral("超文本浏览框1"));
  browser_->setGeometry(0, 0, 752, 384);
  resize(869, 443);
  OnBetCalculatorWindowCreated();
}

void BetCalculatorWindow::OnBetCalculatorWindowCreated() {
  // Beside a portable copy, in the cache folder of an installed one.
  page_path_ = CurrentProgramFiles().CalculatorPage();
  PrepareFolder(CurrentProgramFiles().cache_folder);
  // Written afresh, owner-only: the browser reads it as this user. A page that cannot be written
  // is said so, and the page is shown from the program's own bytes.
  const QByteArray page = CalculatorPageBytes();
  const FileWriteResult written =
      WriteOwnerOnlyFile(QFile::encodeName(page_path_).toStdString(),
                         std::string_view(page.constData(), static_cast<std::size_t>(page.size())));
  if (!written.Ok()) {
    ShowMessageBox(this,
                   QStringLiteral("倍投计算器的页面无法写入：\n%1\n%2")
                       .arg(QDir::toNativeSeparators(page_path_), QString::fromStdString(written.Reason())),
                   QStringLiteral("提示"), MessageIcon::Warning);
    // The page is the program's own: shown from its bytes, as written, all the same.
    browser_->setProperty("url", QUrl(QStringLiteral("data:text/html;charset=gb2312;base64,") +
                                      QString::fromLatin1(page.toBase64())));
    return;
  }
  browser_->setProperty("url", QUrl::fromLocalFile(page_path_));
}

void BetCalculatorWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  browser_->resize(width() - 10, height() - 30);
}

}  // namespace lq::ui
