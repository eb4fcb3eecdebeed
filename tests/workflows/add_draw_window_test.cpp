// The add-draw window through its controls: the proposal, the question, the append and sort,
// the announcement of the newest row and the settings reload; opened modal from the main
// window's "添加号码" button.
#include "ui/add_draw/add_draw_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ui_main/window_fixture.h"

namespace lq::ui {
namespace {

using test::U;

// Each slot runs against a fixture opened by init and closed by cleanup. calls_ records the
// announce and load callbacks in the order they happen.
class AddDrawWindowTest : public QObject {
  Q_OBJECT

 private:
  test::WindowFixture fx_;
  std::vector<std::string> calls_;

  // The window shares the fixture's state and runner, while announce and load_plan_settings only
  // record a line, so tests can check what was called and in which order.
  AddDrawServices Services() {
    AddDrawServices s;
    s.state = fx_.state.get();
    s.runner = fx_.runner.get();
    s.announce = [this](const std::string& number) { calls_.push_back("announce " + number); };
    s.load_plan_settings = [this](const CancelToken&) { calls_.push_back("load"); };
    return s;
  }
  // The whole list is replaced in one kChangeDraws write. The rows end up in the given order,
  // which the sort test relies on when it compares the others.
  void SetDraws(const std::vector<Draw>& rows) {
    fx_.state->Write(kChangeDraws, [&](StateData& d) {
      d.draws.DeleteAll();
      for (const Draw& draw : rows) d.draws.InsertDraw(-1, draw);
    });
  }
  // Reads the periods from a fresh snapshot of the state's draw list.
  std::vector<std::string> Periods() const {
    std::vector<std::string> periods;
    const DrawList list = fx_.state->Draws();
    for (const Draw& d : list.Rows()) periods.push_back(d.period);
    return periods;
  }
  // Types a draw and presses 按钮1, answering the question with `answer`.
  void Add(AddDrawWindow& w, const QString& period, const QString& number,
           QMessageBox::StandardButton answer) {
    MessageBoxSeam::QueueAnswer(answer);
    QLineEdit* p = w.findChild<QLineEdit*>(U("编辑框1"));
    QLineEdit* n = w.findChild<QLineEdit*>(U("编辑框2"));
    p->clear();
    QTest::keyClicks(p, period);
    n->clear();
    QTest::keyClicks(n, number);
    QTest::mouseClick(w.findChild<QPushButton*>(U("按钮1")), Qt::LeftButton);
  }

 private slots:
  void init() {
    fx_.Open();
    calls_.clear();
  }
  void cleanup() { fx_.Close(); }

  // The proposal is row 0's period plus one when it is numeric, for example 180101120 becoming
  // 180101121. It is "1" for an empty list or a non-numeric period.
  void LayoutAndProposal_data() {
    QTest::addColumn<QString>("row0");
    QTest::addColumn<QString>("proposal");
    QTest::newRow("empty list") << QString() << U("1");
    QTest::newRow("nine digits") << U("180101120") << U("180101121");
    QTest::newRow("not a number") << U("abc") << U("1");
  }
  void LayoutAndProposal() {
    QFETCH(QString, row0);
    QFETCH(QString, proposal);
    // An empty row0 leaves the list empty.
    if (!row0.isEmpty()) SetDraws({{row0.toStdString(), "12345"}});
    AddDrawWindow w(Services());
    QCOMPARE(w.windowTitle(), U("添加号码"));
    QCOMPARE(w.size(), QSize(232, 104));
    QCOMPARE(w.findChild<QLabel*>(U("标签1"))->text(), U("期数"));
    QCOMPARE(w.findChild<QLabel*>(U("标签2"))->text(), U("码数"));
    QCOMPARE(w.findChild<QPushButton*>(U("按钮1"))->text(), U("添加号码"));
    QCOMPARE(w.findChild<QLineEdit*>(U("编辑框1"))->text(), proposal);
    QCOMPARE(w.findChild<QLineEdit*>(U("编辑框2"))->text(), QString());
  }

  // Answering No must leave the list and the callbacks untouched. The question's text and caption
  // are still checked.
  void NoAddsNothing() {
    SetDraws({{"180101002", "22222"}});
    AddDrawWindow w(Services());
    MessageBoxSeam::ClearShown();
    Add(w, U("180101003"), U("33333"), QMessageBox::No);
    QCOMPARE(Periods(), std::vector<std::string>{"180101002"});
    QVERIFY(calls_.empty());
    QCOMPARE(MessageBoxSeam::Shown().back().text, U("确定添加号码？"));
    QCOMPARE(MessageBoxSeam::Shown().back().caption, U("添加开奖"));
  }

  // A table of additions into a sorted list of 100 rows (180101100 newest .. 180101001).
  void AdditionsSortNewestFirst_data() {
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("row");            // where the added row ends
    QTest::addColumn<QString>("announced");  // row 0's number after the sort
    QTest::newRow("newer draw to row 0") << U("180101101") << U("54321") << 0 << U("54321");
    QTest::newRow("older draw stays at the bottom") << U("170101001") << U("11111") << 100 << U("00100");
    // Row i holds 180101(100−i), so 180101050 sits at row 50 and an equal period lands just below
    // it at 51. "180101050.5" compares equal and lands there too. Empty and non-numeric periods
    // sink to row 100, and row 0 keeps number 00100 unless the new draw overtakes it.
    QTest::newRow("equal period below the existing one") << U("180101050") << U("99999") << 51 << U("00100");
    QTest::newRow("decimal compares equal to its integer")
        << U("180101050.5") << U("88888") << 51 << U("00100");
    QTest::newRow("empty period sinks") << U("") << U("77777") << 100 << U("00100");
    QTest::newRow("odd entry added as typed") << U("x9") << U("1a 2") << 100 << U("00100");
  }
  void AdditionsSortNewestFirst() {
    QFETCH(QString, period);
    QFETCH(QString, number);
    QFETCH(int, row);
    QFETCH(QString, announced);
    std::vector<Draw> rows;
    // Builds periods 180101100 down to 180101001 with numbers 00100 down to 00001.
    for (int i = 100; i >= 1; --i) {
      char p[16], n[8];
      std::snprintf(p, sizeof p, "180101%03d", i);
      std::snprintf(n, sizeof n, "%05d", i);
      rows.push_back({p, n});
    }
    SetDraws(rows);
    AddDrawWindow w(Services());
    Add(w, period, number, QMessageBox::Yes);
    const DrawList list = fx_.state->Draws();
    QCOMPARE(list.RowCount(), 101);
    QCOMPARE(QString::fromStdString(list.Period(row)), period);
    QCOMPARE(QString::fromStdString(list.Number(row)), number);
    // Every other row keeps its order.
    std::vector<Draw> others = list.Rows();
    // Taking out the added row must leave the 100 original rows in their original order, so the
    // sort keeps ties and older rows as they were.
    others.erase(others.begin() + row);
    for (std::size_t i = 0; i < rows.size(); ++i) QCOMPARE(others[i].period, rows[i].period);
    // The announcement of row 0's number comes before the settings reload.
    QCOMPARE(calls_, (std::vector<std::string>{"announce " + announced.toStdString(), "load"}));
    // The window stays open with both boxes as typed.
    QCOMPARE(w.findChild<QLineEdit*>(U("编辑框1"))->text(), period);
    QCOMPARE(w.findChild<QLineEdit*>(U("编辑框2"))->text(), number);
  }

  // Nothing is proposed for an empty list here; the period is typed.
  void FirstDrawIntoAnEmptyList() {
    AddDrawWindow w(Services());
    Add(w, U("1"), U("12345"), QMessageBox::Yes);
    QCOMPARE(Periods(), std::vector<std::string>{"1"});
    QCOMPARE(calls_, (std::vector<std::string>{"announce 12345", "load"}));
    // A second addition into the same window; the proposal is not renewed.
    Add(w, U("2"), QString(), QMessageBox::Yes);
    QCOMPARE(Periods(), (std::vector<std::string>{"2", "1"}));
    // Period "2" sorts above "1", and row 0 then has an empty number, so only the reload is
    // recorded: 3 calls in all.
    QCOMPARE(calls_.size(), std::size_t{3});  // row 0 has no number: no announcement
    QCOMPARE(calls_.back(), std::string("load"));
  }

  // The "添加号码" button of the main window opens the window modal, without an owner.
  void OpenedModalFromTheMainWindow() {
    // The factory builds the window with the recording services, and the main window's button goes
    // through it.
    fx_.window->SetToolWindowFactory(ToolWindow::AddDraw, [this](QWidget* owner) -> QWidget* {
      return new AddDrawWindow(Services(), owner);
    });
    bool seen = false;
    // A modal window blocks the click until it closes, so the checks and the addition run from a
    // timer inside the modal loop. Closing the window lets the click return.
    QTimer::singleShot(50, [&] {
      auto* w = qobject_cast<AddDrawWindow*>(fx_.window->ToolWindowOpen(ToolWindow::AddDraw));
      QVERIFY(w != nullptr);
      seen = true;
      QVERIFY(w->isModal() || w->windowModality() == Qt::ApplicationModal);
      QVERIFY(w->parentWidget() == nullptr);
      Add(*w, U("180101001"), U("13579"), QMessageBox::Yes);
      w->close();
    });
    fx_.Find<QPushButton>(U("按钮_添加"))->click();
    // Confirms that the timer ran while the window was open, and not after the click had already
    // returned.
    QVERIFY(seen);
    QCOMPARE(Periods(), std::vector<std::string>{"180101001"});
    QCOMPARE(calls_, (std::vector<std::string>{"announce 13579", "load"}));
  }
};

}  // namespace
}  // namespace lq::ui

LQ_WINDOW_TEST_MAIN(lq::ui::AddDrawWindowTest)
#include "add_draw_window_test.moc"
