/*
 * A dialog for the two chart hosts, created through the main window's tool-window factory. Each
 * edit checks both boxes with ChartHostProblem and shows any problem in a red line under its box.
 * Save is enabled only when both boxes pass. Saving writes both hosts to the sources group of the
 * settings file. It then applies them through the context callback, which updates the main window
 * and calls the caller's hook. A failed write is shown, but the hosts are still applied.
 */
#include "ui/settings_window/draw_sources_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/draws/chart_host.h"
#include "ui/common/program_settings_writer.h"
#include "ui/main_window/main_window.h"

namespace lq::ui {

namespace {

const char kExplanation[] =
    "本软件从两个开奖走势网站读取开奖号码，每 15 秒查询一次。\n"
    "每个网站只填 主机名 或 主机名:端口，不要写 http:// 和网页路径，例如：\n"
    "    www.example.com\n"
    "    127.0.0.1:8080\n"
    "网站1 读取“/gaopin_cqssc/5xjbzs/”走势图网页，网站2 读取“/zst/getchartdata”走势数据；"
    "只填一个也可以，两个都空着就不会有开奖号码。\n"
    "保存后立即生效，不需要重新启动。";

// Starts with the stored value, so an unchanged dialog saves what was already there.
QLineEdit* HostBox(const char* name, const std::string& value, QWidget* parent) {
  auto* box = new QLineEdit(QString::fromStdString(value), parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setPlaceholderText(QStringLiteral("主机名:端口，例如 127.0.0.1:8080"));
  box->setMinimumWidth(320);
  return box;
}

// Hidden until a check has a problem to show; word wrap lets a long problem make the window taller
// through FitHeight.
QLabel* CheckLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color: #b00000;"));
  label->hide();
  return label;
}

// Shows the problem of `box`'s value under it; whether there is none.
bool ShowCheck(QLineEdit* box, QLabel* label) {
  // Trimmed before the check, the same way SaveSources trims before storing; an empty problem text
  // means the value passes.
  const std::string problem = ChartHostProblem(box->text().trimmed().toStdString());
  label->setText(QString::fromStdString(problem));
  label->setVisible(!problem.empty());
  return problem.empty();
}

}  // namespace

DrawSourcesWindow::DrawSourcesWindow(DrawSourcesContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
  setObjectName(QStringLiteral("DrawSourcesWindow"));
  setWindowTitle(QStringLiteral("数据源设置"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* explanation = new QLabel(QString::fromUtf8(kExplanation), this);
  explanation->setObjectName(QStringLiteral("标签_数据源说明"));
  explanation->setWordWrap(true);
  layout->addWidget(explanation);

  auto* form = new QFormLayout();
  page_ = HostBox("编辑框_图表页网站", context_.chart_page_host, this);
  page_check_ = CheckLabel("标签_图表页网站检查", this);
  data_ = HostBox("编辑框_图表数据网站", context_.chart_data_host, this);
  data_check_ = CheckLabel("标签_图表数据网站检查", this);
  form->addRow(QStringLiteral("网站1（走势图网页）："), page_);
  form->addRow(QString(), page_check_);
  form->addRow(QStringLiteral("网站2（走势数据）："), data_);
  form->addRow(QString(), data_check_);
  layout->addLayout(form);

  auto* file =
      new QLabel(QStringLiteral("保存在设置文件 %1 的 [sources] 一节（chart_page_host、chart_data_host）。")
                     .arg(context_.settings_file),
                 this);
  file->setObjectName(QStringLiteral("标签_数据源文件"));
  file->setWordWrap(true);
  file->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(file);
  save_problem_ = CheckLabel("标签_保存结果", this);
  layout->addWidget(save_problem_);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  save_ = new QPushButton(QStringLiteral("保存"), this);
  save_->setObjectName(QStringLiteral("按钮_保存数据源"));
  // Ctrl+S clicks it (a click on it while it cannot save does nothing).
  auto* save_keys = new QShortcut(QKeySequence::Save, this);
  save_keys->setObjectName(QStringLiteral("快捷键_保存"));
  // Goes through click, so Ctrl+S follows the button's enabled state and the same save path.
  connect(save_keys, &QShortcut::activated, save_, &QPushButton::click);
  save_->setToolTip(QStringLiteral("保存（Ctrl+S）"));
  save_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("按钮_取消数据源"));
  buttons->addWidget(save_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  connect(page_, &QLineEdit::textChanged, this, [this] { CheckBoxes(); });
  connect(data_, &QLineEdit::textChanged, this, [this] { CheckBoxes(); });
  connect(save_, &QPushButton::clicked, this, [this] {
    // The dialog closes only when the write succeeded; after a failure it stays open and shows the
    // problem.
    if (SaveSources()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Run once so the starting values are checked and Save's enabled state matches them before the
  // dialog shows.
  CheckBoxes();
}

bool DrawSourcesWindow::CheckBoxes() {
  const bool page_ok = ShowCheck(page_, page_check_);
  const bool data_ok = ShowCheck(data_, data_check_);
  save_->setEnabled(page_ok && data_ok);
  // Any edit hides an earlier save failure, because that failure concerned the previous values.
  save_problem_->hide();
  FitHeight();
  return page_ok && data_ok;
}

// A red line that appears takes its room from no other text: the window grows to the height
// its wrapped lines need at its width.
void DrawSourcesWindow::FitHeight() {
  // Activating the layout first makes it count labels that were just shown or hidden before the
  // height is measured.
  layout()->activate();
  // Wrapped labels make the height depend on the width, so the height for the current width is
  // used when the layout offers one; the window only grows here and never shrinks.
  const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                   : layout()->totalMinimumSize().height();
  if (height() < needed) resize(width(), needed);
}

bool DrawSourcesWindow::SaveSources() {
  // Checks both boxes again, so nothing that fails a check is written or applied.
  if (!CheckBoxes()) return false;
  const std::string page = page_->text().trimmed().toStdString();
  const std::string data = data_->text().trimmed().toStdString();
  const QString problem = SaveIniKeys(
      context_.settings_file, {{"sources", "chart_page_host", page}, {"sources", "chart_data_host", data}});
  if (!problem.isEmpty()) {
    save_problem_->setText(problem + QStringLiteral("\n新的网站仍会用到本次运行结束。"));
    save_problem_->show();
    FitHeight();
    // The sites are still put to use: only keeping them for the next start failed.
  }
  // Applied whatever the write's result; the context values are updated too, so they hold the
  // hosts just applied.
  if (context_.apply) context_.apply(page, data);
  context_.chart_page_host = page;
  context_.chart_data_host = data;
  return problem.isEmpty();
}

void InstallDrawSourcesWindow(
    MainWindow& window, QString settings_file,
    std::function<void(const std::string& chart_page_host, const std::string& chart_data_host)> apply) {
  // A QPointer, so the factory and apply callbacks skip the main window once it has gone.
  QPointer<MainWindow> main = &window;
  window.SetToolWindowFactory(
      ToolWindow::DrawSources, [main, settings_file, apply](QWidget* owner) -> QWidget* {
        DrawSourcesContext context;
        context.settings_file = settings_file;
        // Without the main window, both boxes start empty.
        if (main) {
          context.chart_page_host = main->Settings().chart_page_host;
          context.chart_data_host = main->Settings().chart_data_host;
        }
        context.apply = [main, apply](const std::string& page, const std::string& data) {
          if (main) main->SetChartHosts(page, data);
          if (apply) apply(page, data);
        };
        return new DrawSourcesWindow(std::move(context), owner);
      });
}

}  // namespace lq::ui
