#pragma once
// Every message box of the program goes through here, so tests can answer them.
#include <QMessageBox>
#include <QString>
#include <deque>
#include <functional>

class QWidget;

namespace lq::ui {

enum class MessageIcon { None, Information, Question, Warning, Critical };

struct MessageRecord {
  QString text;
  QString caption;
  MessageIcon icon;
  QMessageBox::StandardButtons buttons;
};

// The width a box needs so its title bar shows `caption` whole.
int CaptionRoomWidth(const QString& caption);
// Gives a box its look: only a close button in the title bar (no minimise or maximise), and
// at least the width its caption needs.
void PrepareMessageBox(QMessageBox& box);

// Shows a modal message box and returns the button pressed.
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text, const QString& caption,
                                           MessageIcon icon,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// Test seam: while answers are queued or auto-answer is on, no box is shown; each call takes
// the next answer (or Ok / the first button when the queue is empty). The boxes are recorded
// only while the seam answers them or a MessageBoxRecorder lives, so the program, which does
// neither, keeps no record.
class MessageBoxSeam {
 public:
  static void SetAutoAnswer(bool on);
  static void QueueAnswer(QMessageBox::StandardButton answer);
  static const std::deque<MessageRecord>& Shown();
  static void ClearShown();
};

// Records the boxes shown, answered or not, while it lives; the records go with the last one.
class MessageBoxRecorder {
 public:
  MessageBoxRecorder();
  ~MessageBoxRecorder();
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;
};

}  // namespace lq::ui
