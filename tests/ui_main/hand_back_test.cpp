// The hand-back to a window's thread: calls from other threads run on the context's thread, in
// order and never at once; a call whose context is gone, before it is handed back or before its
// turn comes, never runs, also while another thread keeps handing back as the context goes.
#include "ui/common/hand_back.h"

#include <QApplication>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <thread>
#include <vector>

namespace lq::ui {
namespace {

class HandBackTest : public QObject {
  Q_OBJECT

 private slots:
  void callsRunOnTheContextsThreadInOrder() {
    QWidget window;
    const HandBack back(&window);
    std::vector<int> order;
    std::vector<bool> on_window_thread;
    std::thread worker([&] {
      for (int i = 0; i < 100; ++i)
        back([&, i] {
          order.push_back(i);
          on_window_thread.push_back(QThread::currentThread() == window.thread());
        });
    });
    worker.join();
    QVERIFY(order.empty());  // queued, never run at once
    QTRY_COMPARE(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
      QCOMPARE(order[i], i);
      QVERIFY(on_window_thread[i]);
    }
  }

  void aCallWhoseContextIsGoneNeverRuns() {
    auto* window = new QWidget();
    const HandBack back(window);
    QVERIFY(back.ContextAlive());
    bool queued_ran = false;
    back([&] { queued_ran = true; });  // queued, then the window goes before its turn
    delete window;
    QVERIFY(!back.ContextAlive());
    bool late_ran = false;
    back([&] { late_ran = true; });  // handed back after the window went
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QVERIFY(!queued_ran);
    QVERIFY(!late_ran);
    bool empty_ran = false;
    HandBack()([&] { empty_ran = true; });
    QCoreApplication::processEvents();
    QVERIFY(!empty_ran);
  }

  // A worker hands back without pause while the window goes: every call that runs, runs while the
  // window lives, and none after.
  void handingBackWhileTheContextGoes() {
    for (int round = 0; round < 20; ++round) {
      auto* window = new QWidget();
      const HandBack back(window);
      std::atomic<bool> gone{false};
      std::atomic<int> ran{0}, ran_after{0};
      QObject::connect(window, &QObject::destroyed, window, [&] { gone = true; });
      std::atomic<bool> stop{false};
      std::atomic<int> handed{0};
      std::thread worker([&] {
        while (!stop) {
          back([&] {
            ++ran;
            if (gone) ++ran_after;
          });
          ++handed;
        }
      });
      QTRY_VERIFY(handed.load() > 100);
      QCoreApplication::processEvents();
      delete window;
      const int handed_at_delete = handed.load();
      QTRY_VERIFY(handed.load() > handed_at_delete + 100);  // it goes on handing back
      stop = true;
      worker.join();
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents();
      QCOMPARE(ran_after.load(), 0);
      QVERIFY(ran.load() > 0);
    }
  }
};

}  // namespace
}  // namespace lq::ui

QTEST_MAIN(lq::ui::HandBackTest)
#include "hand_back_test.moc"
