/*
 * Shows modal message boxes with a caption-wide spacer and a title bar limited to the close
 * button, and gives tests a seam under one mutex. Queued answers are returned in order;
 * auto-answer picks the lowest-bit button offered; live recorders collect what is shown. Only when
 * neither a queued answer nor auto-answer applies does a real box run, with exec called after the
 * lock is released.
 */
#include "ui/common/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QWidget>
#include <mutex>

namespace lq::ui {

namespace {
// Guards every global below.
std::mutex g_mutex;
bool g_auto = false;
// While any recorder lives, real boxes are recorded too; the last one to go clears the record.
int g_recorders = 0;
std::deque<QMessageBox::StandardButton> g_answers;
std::deque<MessageRecord> g_shown;

QMessageBox::Icon ToQt(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Critical:
      return QMessageBox::Critical;
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}
}  // namespace

int CaptionRoomWidth(const QString& caption) {
  QFont title_font = QApplication::font();
  title_font.setBold(true);
  // The caption plus room for the title bar's icon and close button.
  return QFontMetrics(title_font).horizontalAdvance(caption) + 140;
}

void PrepareMessageBox(QMessageBox& box) {
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // The box sizes itself to its layout: a spacer as wide as the caption keeps it readable.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(
        new QSpacerItem(CaptionRoomWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
        grid->rowCount(), 0, 1, grid->columnCount());
}

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text, const QString& caption,
                                           MessageIcon icon, QMessageBox::StandardButtons buttons) {
  {
    std::lock_guard lock(g_mutex);
    // A queued answer is used even when auto-answer is off.
    if (g_auto || !g_answers.empty()) {
      g_shown.push_back({text, caption, icon, buttons});
      if (!g_answers.empty()) {
        auto answer = g_answers.front();
        g_answers.pop_front();
        return answer;
      }
      // Lowest bit first: Ok|Cancel answers Ok, since Ok's bit lies below Cancel's.
      for (int bit = 0; bit < 32; ++bit) {
        const auto b = static_cast<QMessageBox::StandardButton>(1u << bit);
        if (buttons.testFlag(b)) return b;
      }
      // With no buttons given, the answer is Ok.
      return QMessageBox::Ok;
    }
    // Recording alone still shows the real box.
    if (g_recorders > 0) g_shown.push_back({text, caption, icon, buttons});
  }
  QMessageBox box(ToQt(icon), caption, text, buttons, parent);
  PrepareMessageBox(box);
  // For a box with standard buttons, exec returns the chosen button's value.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

void MessageBoxSeam::SetAutoAnswer(bool on) {
  std::lock_guard lock(g_mutex);
  g_auto = on;
}
void MessageBoxSeam::QueueAnswer(QMessageBox::StandardButton answer) {
  std::lock_guard lock(g_mutex);
  g_answers.push_back(answer);
}
const std::deque<MessageRecord>& MessageBoxSeam::Shown() { return g_shown; }
void MessageBoxSeam::ClearShown() {
  std::lock_guard lock(g_mutex);
  g_shown.clear();
}

MessageBoxRecorder::MessageBoxRecorder() {
  std::lock_guard lock(g_mutex);
  ++g_recorders;
}
MessageBoxRecorder::~MessageBoxRecorder() {
  std::lock_guard lock(g_mutex);
  if (--g_recorders == 0) g_shown.clear();
}

}  // namespace lq::ui
