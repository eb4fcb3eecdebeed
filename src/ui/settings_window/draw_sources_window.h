#pragma once
// DrawSourcesWindow ("数据源设置"): the two chart sites the draw update asks, each "host" or
// "host:port". Each value is checked as it is typed; a value that is no site says why and
// cannot be saved. A save writes [sources] chart_page_host and chart_data_host into lqycq.ini
// (its other lines stay) and puts the new sites to use at once.
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lq::ui {

class MainWindow;

struct DrawSourcesContext {
  QString settings_file;  // lqycq.ini
  std::string chart_page_host;
  std::string chart_data_host;
  // After a save: the new sites, to be asked from now on.
  std::function<void(const std::string& chart_page_host, const std::string& chart_data_host)> apply;
};

class DrawSourcesWindow : public QDialog {
  Q_OBJECT
 public:
  explicit DrawSourcesWindow(DrawSourcesContext context, QWidget* parent = nullptr);

  // 按钮_保存数据源 clicked: false (and the window stays) when a value is no site or the file
  // cannot be written, which the window then says.
  bool SaveSources();

 private:
  // Checks both boxes; whether both hold a site or nothing.
  bool CheckBoxes();
  void FitHeight();

  DrawSourcesContext context_;
  QLineEdit* page_ = nullptr;       // 编辑框_图表页网站
  QLineEdit* data_ = nullptr;       // 编辑框_图表数据网站
  QLabel* page_check_ = nullptr;    // 标签_图表页网站检查
  QLabel* data_check_ = nullptr;    // 标签_图表数据网站检查
  QLabel* save_problem_ = nullptr;  // 标签_保存结果
  QPushButton* save_ = nullptr;     // 按钮_保存数据源
};

// Binds the menu item "数据源设置" (and the status bar's link) to a DrawSourcesWindow over the
// window's settings file; `apply` puts saved sites to use.
void InstallDrawSourcesWindow(
    MainWindow& window, QString settings_file,
    std::function<void(const std::string& chart_page_host, const std::string& chart_data_host)> apply);

}  // namespace lq::ui
