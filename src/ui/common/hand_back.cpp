#include "ui/common/hand_back.h"

#include <QMetaObject>
#include <QObject>
#include <mutex>

namespace lq::ui {

// The context as the hand-backs see it: cleared, under the lock, as the context goes. A call
// handed back while the context is still set is posted to it before its destructor can go on;
// a call posted to it that has not run yet goes with it (Qt drops an object's posted events).
struct HandBack::Link {
  std::mutex mutex;
  QObject* context = nullptr;
};

HandBack::HandBack(QObject* context) : link_(std::make_shared<Link>()) {
  if (context == nullptr) return;
  link_->context = context;
  QObject::connect(context, &QObject::destroyed, context, [link = link_] {
    const std::lock_guard lock(link->mutex);
    link->context = nullptr;
  });
}

void HandBack::operator()(std::function<void()> call) const {
  if (!link_) return;
  const std::lock_guard lock(link_->mutex);
  if (link_->context == nullptr) return;
  QMetaObject::invokeMethod(link_->context, std::move(call), Qt::QueuedConnection);
}

bool HandBack::ContextAlive() const {
  if (!link_) return false;
  const std::lock_guard lock(link_->mutex);
  return link_->context != nullptr;
}

}  // namespace lq::ui
