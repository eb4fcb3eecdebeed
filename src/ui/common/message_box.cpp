#include "ui/common/message_box.h"

#include <QWidget>
#include <mutex>

namespace lq::ui {

namespace {
std::mutex g_mutex;
bool g_auto = false;
std::deque<QMessageBox::StandardButton> g_answers;
std::deque<MessageRecord> g_shown;

QMessageBox::Icon ToQt(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}
}  // namespace

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text, const QString& caption,
                                           MessageIcon icon, QMessageBox::StandardButtons buttons) {
  {
    std::lock_guard lock(g_mutex);
    if (g_auto || !g_answers.empty()) {
      g_shown.push_back({text, caption, icon, buttons});
      if (!g_answers.empty()) {
        auto answer = g_answers.front();
        g_answers.pop_front();
        return answer;
      }
      for (int bit = 0; bit < 32; ++bit) {
        const auto b = static_cast<QMessageBox::StandardButton>(1u << bit);
        if (buttons.testFlag(b)) return b;
      }
      return QMessageBox::Ok;
    }
    g_shown.push_back({text, caption, icon, buttons});
  }
  QMessageBox box(ToQt(icon), caption, text, buttons, parent);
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

}  // namespace lq::ui
