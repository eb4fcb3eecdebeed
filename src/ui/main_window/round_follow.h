#pragma once
// Keeps a plan or favourites box on the open round, the line a user acts on: new text shows
// the box's last line, unless the user has scrolled up in that box since the last new draw;
// then the first visible line stays where it was.
#include <QObject>
#include <QString>
#include <string>

class QPlainTextEdit;

namespace lq::ui {

class RoundFollower : public QObject {
  Q_OBJECT
 public:
  explicit RoundFollower(QPlainTextEdit* box);

  // Replaces the box's text (nothing happens when it is the same) and places the view.
  // Showing again the text last shown, with the box unchanged since, costs next to nothing.
  void ShowText(const std::string& text);
  void ShowText(const QString& text) { ShowText(text.toStdString()); }
  // A new draw came in: the box follows the open round again.
  void NewDraw();

 private:
  void OnScrolled(int value);
  void Show(const QString& text);

  QPlainTextEdit* box_;
  std::string shown_;    // the text last given to the box
  bool changed_ = true;  // the box changed otherwise since (it starts unknown)
  bool scrolled_up_ = false;
  bool placing_ = false;  // the view is being placed by ShowText, not by the user
};

}  // namespace lq::ui
