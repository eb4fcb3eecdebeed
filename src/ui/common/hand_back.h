#pragma once
// The one way back to a window's thread. A hand-back is made, on the thread its context object
// lives in, for that object; from any thread it then queues calls to run on the context's
// thread, in the order given. A call whose context is gone when it is handed back, or goes
// before the call's turn comes, is dropped: nothing runs on a window that is gone. Worker
// lambdas capture a copy of the hand-back, never the context itself.
//
//   HandBack back(this);                                    // on the window's thread
//   tasks.Start("三星缩水", [back](const CancelToken& cancel) {
//     std::string text = Compute(cancel);                   // on the task's thread
//     back([this, text] { ShowResult(text); });             // on the window's thread, if it lives
//   });
#include <functional>
#include <memory>

class QObject;

namespace lq::ui {

class HandBack {
 public:
  HandBack() = default;  // without a context: every call is dropped
  explicit HandBack(QObject* context);

  // Any thread: queues `call` onto the context's thread; never runs it at once.
  void operator()(std::function<void()> call) const;
  // Whether the context still lives (it may go right after).
  bool ContextAlive() const;

 private:
  struct Link;
  std::shared_ptr<Link> link_;
};

}  // namespace lq::ui
