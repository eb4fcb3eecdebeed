/*
 * Wraps a hand-back to the application object in a plain function that queues calls.
 */
#include "ui/common/main_thread.h"

#include <QCoreApplication>

#include "ui/common/hand_back.h"

namespace lq::ui {

std::function<void(std::function<void()>)> MainThreadPoster() {
  return
      [back = HandBack(QCoreApplication::instance())](std::function<void()> call) { back(std::move(call)); };
}

}  // namespace lq::ui
