#pragma once
// The bet-multiple calculator: a page of our own, written beside the program each time the
// window opens and shown in a browser box.
#include <QString>
#include <QWidget>

namespace lq::ui {

class BetCalculatorWindow : public QWidget {
  Q_OBJECT
 public:
  explicit BetCalculatorWindow(QWidget* parent = nullptr);
  // The browser box (a QWebEngineView when the browser module is there).
  QWidget* Browser() const { return browser_; }
  // Where the page was written when the window opened.
  QString PagePath() const { return page_path_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnBetCalculatorWindowCreated();
  QWidget* browser_ = nullptr;
  QString page_path_;
};

// The page's bytes as written to disk: GBK, declaring gb2312.
QByteArray CalculatorPageBytes();

}  // namespace lq::ui
