// Plan and favourites boxes keep the open round, their last line, in view after every
// recompute, unless the user has scrolled up in the box since the last new draw.
#include <QPlainTextEdit>
#include <QScrollBar>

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
