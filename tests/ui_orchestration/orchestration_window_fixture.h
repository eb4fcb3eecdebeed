#pragma once
// The real main window with a recording settings database and the plan handlers bound.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

#include "../orchestration/recording_records.h"
#include "../ui_main/window_fixture.h"
#include "orchestration/plan_orchestration.h"
#include "ui/main_window/kind_handlers.h"

namespace lq::ui::test {

struct OrchestrationFixture : WindowFixture {
  lq::test::RecordingRecords db;

  // Window open, draws in the state, settings loaded, handlers bound, widgets up to date.
  void OpenLoaded(int draws = 24) {
    Open();
    lq::test::FillPlanRecords(db);
    state->Write(kChangeDraws, [&](StateData& d) { d.draws = lq::test::SampleDraws(draws); });
    LoadPlanSettings(*state, db);
    BindPlanKindHandlers(*window, db);
    Settle();
  }

  // Lets the queued re-reads and main-thread jobs run.
  void Settle() const {
    QTRY_VERIFY(!runner->IsRunningJob() && runner->WaitingCount() == 0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
};

// Chooses the item with `text` as a user does: arrow keys on the focused combo box.
inline void Choose(QComboBox* combo, const QString& text) {
  const int target = combo->findText(text);
  QVERIFY(target >= 0);
  combo->setFocus();
  for (int guard = 0; combo->currentIndex() != target && guard < 40; ++guard)
    QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
  QCOMPARE(combo->currentIndex(), target);
}

// A box's text with "\r\n" read as one line end.
inline QString Lines(const std::string& text) {
  return QString::fromStdString(text).remove(QLatin1Char('\r'));
}
inline QString Lines(const QPlainTextEdit* box) { return box->toPlainText().remove(QLatin1Char('\r')); }

}  // namespace lq::ui::test
