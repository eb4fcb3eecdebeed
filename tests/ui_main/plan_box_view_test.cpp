// Plan and favourites boxes keep the open round, their last line, in view after every
// recompute, unless the user has scrolled up in the box since the last new draw. A box is
// written only when its own text changed.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>

#include "window_fixture.h"

using namespace lq;
using namespace lq::ui;

namespace {

std::string PlanLines(int rounds) {
  std::string text;
  for (int i = 1; i <= rounds; ++i)
    text += std::to_string(180101000 + i) + "期:后三定位 [0123456789] " +
            (i == rounds ? "进行中..." : "中了√") + "\r\n";
  return text;
}

// The box shows the plan of `rounds` rounds (its open round is the last).
bool Showing(const QPlainTextEdit* box, int rounds) {
  const QString text = box->toPlainText();
  return text.contains(QString::number(180101000 + rounds) + QStringLiteral("期")) &&
         !text.contains(QString::number(180101000 + rounds + 1) + QStringLiteral("期"));
}

}  // namespace

class PlanBoxViewTest : public QObject {
  Q_OBJECT
  test::WindowFixture f;

  // The plan kind whose page the window opens on.
  int ShownRecord() const {
    for (const KindControls& c : f.window->Kinds())
      if (c.plan_box->isVisible()) return c.kind->record;
    return 0;
  }

 private slots:
  void init() {
    f.Open();
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
  }
  void cleanup() { f.Close(); }

  void recomputeShowsTheLastLine() {
    const int record = ShownRecord();
    QVERIFY(record > 0);
    QPlainTextEdit* box = f.window->Kind(record).plan_box;
    QScrollBar* bar = box->verticalScrollBar();
    for (int rounds : {120, 121, 5, 130}) {
      f.state->SetPlanText(record, PlanLines(rounds));
      QTRY_VERIFY(Showing(box, rounds));
      QCOMPARE(bar->value(), bar->maximum());
    }
    QVERIFY(bar->maximum() > 100);
  }

  void scrollingUpHoldsTheViewUntilTheNextDraw() {
    const int record = ShownRecord();
    QPlainTextEdit* box = f.window->Kind(record).plan_box;
    QScrollBar* bar = box->verticalScrollBar();
    f.state->SetPlanText(record, PlanLines(120));
    QTRY_VERIFY(Showing(box, 120));

    // The user scrolls up to look at older rounds; recomputes keep the first visible line.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int first_line = bar->value();
    QVERIFY(first_line > 0 && first_line < bar->maximum());
    for (int rounds : {121, 122}) {
      f.state->SetPlanText(record, PlanLines(rounds));
      QTRY_VERIFY(Showing(box, rounds));
      QCOMPARE(bar->value(), first_line);
    }

    // A new draw: the box follows the open round again.
    f.state->SetLastSeenPeriod("180101123");
    f.state->SetPlanText(record, PlanLines(123));
    QTRY_VERIFY(Showing(box, 123));
    QCOMPARE(bar->value(), bar->maximum());

    // Scrolling back down to the end follows the open round without waiting for a draw.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    f.state->SetPlanText(record, PlanLines(124));
    QTRY_VERIFY(Showing(box, 124));
    QCOMPARE(bar->value(), bar->maximum());
  }

  // The plans of a recompute come in one kind at a time, and each time every box is shown its
  // text again: only the box whose text changed is written, the others are left as they are.
  void onlyTheBoxWhoseTextChangedIsWritten() {
    const int record = ShownRecord();
    const int other = record == 1 ? 2 : 1;
    QPlainTextEdit* box = f.window->Kind(record).plan_box;
    QPlainTextEdit* other_box = f.window->Kind(other).plan_box;
    f.state->SetPlanText(record, PlanLines(120));
    f.state->SetPlanText(other, PlanLines(30));
    QTRY_VERIFY(Showing(box, 120) && Showing(other_box, 30));

    QSignalSpy written(box, &QPlainTextEdit::textChanged);
    for (int rounds = 31; rounds <= 40; ++rounds) {
      f.state->SetPlanText(other, PlanLines(rounds));
      QTRY_VERIFY(Showing(other_box, rounds));
    }
    f.state->SetPlanText(record, PlanLines(120));  // the same text once more
    f.state->SetPlanText(other, PlanLines(41));
    QTRY_VERIFY(Showing(other_box, 41));
    QCOMPARE(written.count(), 0);

    f.state->SetPlanText(record, PlanLines(121));
    QTRY_VERIFY(Showing(box, 121));
    QVERIFY(written.count() > 0);
  }

  // What the user typed in a favourites box gives way to the text the program shows next,
  // even when that is the text the box held before the typing.
  void aTypedBoxIsWrittenAgain() {
    f.window->OnPlanMenuItem(10, 1);  // the page of the position favourites
    QPlainTextEdit* box = f.window->FavouritesBox(FavouritesText::Position);
    QTRY_VERIFY(box->isVisible());
    f.state->SetFavouritesShown(FavouritesText::Position, PlanLines(20));
    QTRY_VERIFY(Showing(box, 20));
    box->appendPlainText(QStringLiteral("180101999期:typed"));
    QTRY_VERIFY(f.state->FavouritesShown(FavouritesText::Position).find("typed") != std::string::npos);
    f.state->SetFavouritesShown(FavouritesText::Position, PlanLines(20));
    QTRY_VERIFY(!box->toPlainText().contains(QStringLiteral("typed")));
    QVERIFY(Showing(box, 20));
  }

  void favouritesBoxFollowsTheSameWay() {
    f.window->OnPlanMenuItem(10, 1);  // the page of the position favourites
    QPlainTextEdit* box = f.window->FavouritesBox(FavouritesText::Position);
    QTRY_VERIFY(box->isVisible());
    QScrollBar* bar = box->verticalScrollBar();
    f.state->SetFavouritesShown(FavouritesText::Position, PlanLines(150));
    QTRY_VERIFY(Showing(box, 150));
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(bar->maximum() > 100);

    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    f.state->SetFavouritesShown(FavouritesText::Position, PlanLines(151));
    QTRY_VERIFY(Showing(box, 151));
    QCOMPARE(bar->value(), 0);

    f.state->SetLastSeenPeriod("180101152");
    f.state->SetFavouritesShown(FavouritesText::Position, PlanLines(152));
    QTRY_VERIFY(Showing(box, 152));
    QCOMPARE(bar->value(), bar->maximum());
  }
};

LQ_WINDOW_TEST_MAIN(PlanBoxViewTest)
#include "plan_box_view_test.moc"
