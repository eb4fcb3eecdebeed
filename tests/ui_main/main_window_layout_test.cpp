// The main window comes up with every region, page and control under its name, with its
// captions, items and starting state.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include "ui/main_window/advert_panel.h"
#include "ui/main_window/draw_list_view.h"
#include "ui/main_window/rollup_menu.h"
#include "window_fixture.h"

using namespace lq;
using namespace lq::ui;
using lq::ui::test::U;
using lq::ui::test::UL;

namespace {
// Builds the QString from the view's pointer and explicit length, so the view does not need to be
// null-terminated, and it is decoded as UTF-8.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
// Collects the combo's item texts in index order, so one QCOMPARE against a list checks the count,
// the order and each caption together. An empty combo yields an empty list.
QStringList ItemsOf(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}
// Collects tab captions by index in the same way as ItemsOf, so a comparison also catches
// reordered or extra pages.
QStringList TabCaptions(const QTabWidget* tab) {
  QStringList captions;
  for (int i = 0; i < tab->count(); ++i) captions << tab->tabText(i);
  return captions;
}
}  // namespace

// The Q_OBJECT class is declared in a .cpp file, which is why the moc output is included after the
// test main at the end of the file.
class MainWindowLayoutTest : public QObject {
  Q_OBJECT
  test::WindowFixture f;

 private slots:
  // Qt Test calls init before every private slot and cleanup after it, so each test starts from a
  // freshly opened window.
  void init() { f.Open(); }
  void cleanup() { f.Close(); }

  void drawGroupHasItsControlsAndStartingState() {
    QVERIFY(f.Find<QGroupBox>(QStringLiteral("分组框2")));
    auto* list = f.Find<DrawListView>(QStringLiteral("超级列表框"));
    QVERIFY(list);
    QCOMPARE(list->model()->columnCount(), 2);
    QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("期号"));
    QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("号码"));
    // Both column widths are checked as exact pixel values. The list must start with no rows even
    // though the model already has its two headers.
    QCOMPARE(list->columnWidth(0), 65);
    QCOMPARE(list->columnWidth(1), 48);
    QCOMPARE(list->RowCount(), 0);

    auto* lottery = f.Find<QComboBox>(QStringLiteral("组合框_开奖"));
    QVERIFY(lottery);
    QCOMPARE(ItemsOf(lottery), UL({"重庆时时彩"}));
    QCOMPARE(lottery->currentIndex(), 0);
    QVERIFY(!lottery->isEditable());

    auto* voice = f.Find<QCheckBox>(QStringLiteral("选择框_报号"));
    QVERIFY(voice);
    QCOMPARE(voice->text(), QStringLiteral("语音"));
    QVERIFY(voice->isChecked());
    QCOMPARE(f.Find<QPushButton>(QStringLiteral("按钮_更新"))->text(), QStringLiteral("手动更新"));
    QCOMPARE(f.Find<QPushButton>(QStringLiteral("按钮_添加"))->text(), QStringLiteral("添加号码"));

    // The update timer exists but is stopped at startup. The countdown timer is already running
    // with a 1000 ms tick when the window comes up.
    auto* update_timer = f.Find<QTimer>(QStringLiteral("时钟_更新"));
    QVERIFY(update_timer);
    QVERIFY(!update_timer->isActive());
    auto* countdown = f.Find<QTimer>(QStringLiteral("时钟1"));
    QVERIFY(countdown);
    QVERIFY(countdown->isActive());
    QCOMPARE(countdown->interval(), 1000);
  }

  void rollUpMenuHasElevenFoldersWithTheirItems() {
    QVERIFY(f.Find<QGroupBox>(QStringLiteral("分组框4")));
    auto* roll = f.Find<RollUpMenu>(QStringLiteral("卷帘式菜单1"));
    QVERIFY(roll);
    const QStringList folders = UL({"前三计划", "中三计划", "后三计划", "前二计划", "后二计划", "万位计划",
                                    "千位计划", "百位计划", "十位计划", "个位计划", "五星及综合"});
    // Comparing the count first ensures that the index loop below cannot read past the end of
    // folders.
    QCOMPARE(roll->count(), folders.size());
    for (int i = 0; i < roll->count(); ++i) QCOMPARE(roll->itemText(i), folders[i]);
    const QStringList first_two =
        UL({"前二复式", "前二胆码", "前二杀码", "前二跨度", "前二合尾", "前二单双", "前二大小"});
    // Folder index 3 is the fourth folder, "前二计划". Its seven items are checked in order.
    QCOMPARE(test::FolderList(*roll, 3)->count(), first_two.size());
    for (int i = 0; i < first_two.size(); ++i)
      QCOMPARE(test::FolderList(*roll, 3)->item(i)->text(), first_two[i]);
    const QStringList last = UL({"五星胆码", "定位综合", "二星综合", "三星综合"});
    // This loop checks only the texts of the four listed items. The count for folder 10 is covered
    // by counts[10] == 4 below, so together they pin that folder completely.
    for (int i = 0; i < last.size(); ++i) QCOMPARE(test::FolderList(*roll, 10)->item(i)->text(), last[i]);
    // Item counts per folder, in folder order. They sum to 48 items across the eleven folders.
    const int counts[] = {5, 5, 5, 7, 7, 3, 3, 3, 3, 3, 4};
    for (int i = 0; i < 11; ++i) QCOMPARE(test::FolderList(*roll, i)->count(), counts[i]);
  }

  void planTabsHoldTheirPagesInOrder() {
    auto* main_tab = f.Find<QTabWidget>(QStringLiteral("选择夹_主菜单"));
    QVERIFY(main_tab);
    // The outer widget has nine pages in this order. The page indexes used below refer to
    // positions in this list.
    QCOMPARE(TabCaptions(main_tab),
             UL({"三星", "中三", "后三", "二星1", "二星2", "二星3", "个位1", "个位2", "个位3"}));
    // Each entry pairs an inner tab widget's object name with the index of the outer page that
    // must hold it, plus its expected page captions.
    struct Inner {
      const char* name;
      int outer;
      QStringList pages;
    };
    // Outer pages 5 and 8 have no entry here. They are checked below to contain no widgets at all.
    const Inner inners[] = {
        {"选择夹_前三", 0, UL({"前式", "前胆", "前杀", "前跨", "前合"})},
        {"选择夹_中三", 1, UL({"定位", "胆码", "杀码", "跨度", "合尾"})},
        {"选择夹_后三", 2, UL({"定位", "胆码", "杀码", "跨度", "合尾", "综合"})},
        {"选择夹_后二", 3,
         UL({"定位", "胆码", "杀码", "跨度", "合尾", "单双", "大小", "定位", "胆码", "杀码", "跨度"})},
        {"选择夹_后二1", 4, UL({"合尾", "单双", "大小", "收藏夹"})},
        {"选择夹_个", 6,
         UL({"个位", "个小", "个双", "十位", "十小", "十双", "百位", "百小", "百双", "千个", "千小"})},
        {"选择夹_个1", 7, UL({"千双", "万位", "万小", "万双", "收藏夹", "五星"})},
    };
    for (const Inner& inner : inners) {
      auto* tab = f.Find<QTabWidget>(QString::fromUtf8(inner.name));
      QVERIFY2(tab, inner.name);
      QCOMPARE(TabCaptions(tab), inner.pages);
      // isAncestorOf accepts any depth of nesting, so the inner tab widget may sit inside further
      // containers on that outer page.
      QVERIFY2(main_tab->widget(inner.outer)->isAncestorOf(tab), inner.name);
    }
    // "二星3" and "个位3" are empty.
    for (int empty : {5, 8}) QVERIFY(main_tab->widget(empty)->findChildren<QWidget*>().isEmpty());
  }

  void everyKindHasItsEightControlsOnItsOwnPage() {
    // The list "1" through "20" is built by an immediately invoked lambda so that it can stay
    // const.
    const QStringList periods = [] {
      QStringList l;
      for (int i = 1; i <= 20; ++i) l << QString::number(i);
      return l;
    }();
    const QStringList codes = UL({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    const QStringList accuracy = UL({"10", "20", "30", "40", "50", "60", "70", "80", "90", "95"});
    // Every entry of PlanKinds() must own eight controls whose object names end with the entry's
    // name.
    for (const PlanKindInfo& kind : PlanKinds()) {
      const QString k = Q(kind.name);
      auto* box = f.Find<QPlainTextEdit>(QStringLiteral("编辑框_") + k);
      auto* period_combo = f.Find<QComboBox>(QStringLiteral("组合框_期数_") + k);
      auto* code_combo = f.Find<QComboBox>(QStringLiteral("组合框_码数_") + k);
      auto* accuracy_combo = f.Find<QComboBox>(QStringLiteral("正确率_") + k);
      auto* search = f.Find<QPushButton>(QStringLiteral("按钮_搜索公式_") + k);
      auto* save = f.Find<QPushButton>(QStringLiteral("按钮_保存设置_") + k);
      auto* refresh = f.Find<QPushButton>(QStringLiteral("按钮_刷新计划_") + k);
      auto* favourite = f.Find<QCheckBox>(QStringLiteral("选择框_搜藏夹_") + k);
      // One combined check, labelled with the kind's name, fails before any of the pointers is
      // dereferenced below.
      QVERIFY2(box && period_combo && code_combo && accuracy_combo && search && save && refresh && favourite,
               qPrintable(k));
      QCOMPARE(box->toPlainText(), QString());
      QCOMPARE(ItemsOf(period_combo), periods);
      QCOMPARE(ItemsOf(code_combo), codes);
      QCOMPARE(ItemsOf(accuracy_combo), accuracy);
      // Text "3" is item index 2 of periods, and "95" is the last of the ten accuracy items.
      QCOMPARE(period_combo->currentText(), QStringLiteral("3"));
      // Item i of codes reads i + 1, so a start_code_index of 6 shows "7".
      QCOMPARE(code_combo->currentIndex(), kind.start_code_index);
      QCOMPARE(accuracy_combo->currentText(), QStringLiteral("95"));
      QVERIFY(!period_combo->isEditable() && !code_combo->isEditable() && !accuracy_combo->isEditable());
      QCOMPARE(search->text(), QStringLiteral("搜索"));
      QCOMPARE(save->text(), QStringLiteral("保存设置"));
      QCOMPARE(refresh->text(), QStringLiteral("刷新"));
      QCOMPARE(favourite->text(), QStringLiteral("添加群发"));
      QVERIFY(!favourite->isChecked());
      QVERIFY(search->isEnabled() && save->isEnabled() && refresh->isEnabled());

      auto* tab = f.Find<QTabWidget>(Q(kind.tab));
      QVERIFY(tab);
      QWidget* page = tab->widget(kind.page_index);
      QCOMPARE(tab->tabText(kind.page_index), Q(kind.page_caption));
      // All eight controls must lie somewhere under the page that kind.tab and kind.page_index
      // select, not merely somewhere in the window.
      for (QWidget* control : std::initializer_list<QWidget*>{box, period_combo, code_combo, accuracy_combo,
                                                              search, save, refresh, favourite})
        QVERIFY2(page->isAncestorOf(control), qPrintable(control->objectName()));
      // Records are 1-based: record 1 must return a reference to Kinds()[0]. Comparing addresses
      // shows that Kind returns the stored element and not a copy.
      QCOMPARE(&f.window->Kind(kind.record), &f.window->Kinds()[static_cast<std::size_t>(kind.record - 1)]);
      // The plan box and favourite check box stored in the kind entry must be the same widgets
      // that were found by object name.
      QCOMPARE(f.window->Kind(kind.record).plan_box, box);
      QCOMPARE(f.window->Kind(kind.record).favourite, favourite);
    }
    // Code counts of a few kinds as their tables give them.
    QCOMPARE(f.Find<QComboBox>(QStringLiteral("组合框_码数_后二定位"))->currentText(), QStringLiteral("7"));
    // Each currentText is start_code_index + 1 for that kind. For example, index 0 gives "1".
    QCOMPARE(f.Find<QComboBox>(QStringLiteral("组合框_码数_后三杀码"))->currentText(), QStringLiteral("1"));
    QCOMPARE(f.Find<QComboBox>(QStringLiteral("组合框_码数_前三合尾"))->currentText(), QStringLiteral("8"));
    QCOMPARE(f.Find<QComboBox>(QStringLiteral("组合框_码数_万位大小"))->currentText(), QStringLiteral("1"));
    QCOMPARE(f.Find<QComboBox>(QStringLiteral("组合框_码数_五星定位"))->currentText(), QStringLiteral("5"));
  }

  void favouritesBoxesStandOnTheirPages() {
    struct Page {
      const char* box;
      const char* tab;
      int page;
    };
    // Each favourites box is given with the tab widget and page index it must sit under.
    const Page pages[] = {{"编辑框_三星收藏夹", "选择夹_后三", 5},
                          {"编辑框_二星收藏夹", "选择夹_后二1", 3},
                          {"编辑框_定位收藏夹", "选择夹_个1", 4}};
    for (const Page& p : pages) {
      auto* box = f.Find<QPlainTextEdit>(QString::fromUtf8(p.box));
      QVERIFY2(box, p.box);
      QVERIFY(f.Find<QTabWidget>(QString::fromUtf8(p.tab))->widget(p.page)->isAncestorOf(box));
      QCOMPARE(box->toPlainText(), QString());
    }
    // The TwoStar accessor must resolve to the box that was found on page 3 of "选择夹_后二1".
    QCOMPARE(f.window->FavouritesBox(FavouritesText::TwoStar)->objectName(),
             QStringLiteral("编辑框_二星收藏夹"));
  }

  void hiddenMirrorsHoldTheirStartingTexts() {
    auto* group = f.Find<QGroupBox>(QStringLiteral("分组框3"));
    QVERIFY(group);
    QCOMPARE(group->title(), QStringLiteral("三星设置"));
    // isVisible is also false when an ancestor is hidden, so this shows only that the group is not
    // on screen. The line edits inside it are still checked for their texts.
    QVERIFY(!group->isVisible());
    const std::pair<const char*, const char*> mirrors[] = {
        {"编辑框_进行中", "进行中..."}, {"编辑框_中", "中了√"},      {"编辑框_挂", "挂了×"},
        {"编辑框_左括号", ""},          {"编辑框_右括号", ""},       {"编辑框_公式数", "500"},
        {"编辑框_群发数量", "5"},       {"编辑框_五星参数", ""},     {"编辑框_万位参数", "万位"},
        {"编辑框_千位参数", "千位"},    {"编辑框_百位参数", "百位"}, {"编辑框_十位参数", "十位"},
        {"编辑框_个位参数", "个位"},    {"编辑框_后二参数", "后二"}, {"编辑框_前二参数", "前二"},
        {"编辑框_后三参数", "后三"},    {"编辑框_中三参数", "中三"}, {"编辑框_前三参数", "前三"}};
    // Each name/text pair must exist as a QLineEdit under the hidden group, holding exactly the
    // given starting text.
    for (const auto& [name, text] : mirrors) {
      auto* edit = f.Find<QLineEdit>(QString::fromUtf8(name));
      QVERIFY2(edit, name);
      QVERIFY(group->isAncestorOf(edit));
      QCOMPARE(edit->text(), QString::fromUtf8(text));
    }
  }

  void menusAndToolbarCarryTheirCaptions() {
    // The menu bar must carry exactly two top-level menus.
    const QList<QAction*> menus = f.window->menuBar()->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QStringLiteral("号码管理(&R)"));
    QCOMPARE(menus[1]->text(), QStringLiteral("关于软件"));
    QStringList first, second;
    for (QAction* a : menus[0]->menu()->actions()) first << a->text();
    // Only the second menu maps separators to "-". A separator in the first menu would yield its
    // empty text and fail the comparison.
    for (QAction* a : menus[1]->menu()->actions())
      second << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(first, UL({"手动导入", "手动更新", "数据源设置", "号码走势图", "退出软件"}));
    QCOMPARE(second, UL({"关于程序", "-", "打开官网"}));

    QVERIFY(f.Find<QGroupBox>(QStringLiteral("分组框1")));
    auto* bar = f.Find<QToolBar>(QStringLiteral("工具条"));
    QVERIFY(bar);
    const QList<QAction*> items = bar->actions();
    // There are 22 actions: the 11 captions at even positions and a separator at each odd
    // position, with one after the last caption too.
    QCOMPARE(items.size(), 22);
    const QStringList captions = UL({"开奖刷新", "参数设置", "三星缩水", "二星缩水", "交集工具", "倍投工具",
                                     "打开官网", "计算器", "群发设置", "退出系统", "走势图"});
    for (int i = 0; i < 22; ++i) {
      if (i % 2 == 1) {
        QVERIFY(items[i]->isSeparator());
        continue;
      }
      // i / 2 maps action positions to captions. For example, position 4 gives captions[2],
      // "三星缩水".
      QCOMPARE(items[i]->text(), captions[i / 2]);
      // Each captioned action carries its own position as data, so "参数设置" at position 2 holds 2.
      QCOMPARE(items[i]->data().toInt(), i);
    }
  }

  void statusBarHasNineParts() {
    auto* bar = f.Find<QStatusBar>(QStringLiteral("状态条1"));
    QVERIFY(bar);
    // Fixed widths per part. Part 6 is 0 wide, and together the parts come to 850 pixels.
    const int widths[] = {320, 30, 70, 30, 40, 160, 0, 150, 50};
    for (int part = 0; part < 9; ++part) {
      QLabel* label = f.window->StatusPart(part);
      QVERIFY(label);
      QVERIFY(bar->isAncestorOf(label));
      QCOMPARE(label->width(), widths[part]);
    }
    QCOMPARE(f.window->StatusPart(1)->text(), QStringLiteral("期数"));
    QCOMPARE(f.window->StatusPart(3)->text(), QStringLiteral("号码"));
    for (int part : {2, 4, 6, 7, 8}) QCOMPARE(f.window->StatusPart(part)->text(), QString());
    // Parts 0 and 5 are only required to be non-empty, not to hold a specific text.
    QVERIFY(!f.window->StatusPart(0)->text().isEmpty());
    QVERIFY(!f.window->StatusPart(5)->text().isEmpty());
    // Asking for a part past the ninth returns nullptr rather than a label.
    QCOMPARE(f.window->StatusPart(9), nullptr);
  }

  void advertPanelHasTwoBoxesWithTheirAddresses() {
    // init already opened the window without a server setting, so this test reopens it with
    // web_server set. cleanup still runs after this slot.
    f.Close();
    ProgramSettings settings;
    settings.web_server = "http://127.0.0.1:8765/";
    f.Open(settings);
    auto* panel = f.Find<QWidget>(QStringLiteral("图片框_广告"));
    QVERIFY(panel);
    auto* left = f.Find<QWidget>(QStringLiteral("浏览框_广告"));
    auto* right = f.Find<QWidget>(QStringLiteral("浏览框_广告1"));
    QVERIFY(left && right);
    QVERIFY(panel->isAncestorOf(left) && panel->isAncestorOf(right));
    // The two boxes must stand side by side, with "浏览框_广告" to the left of "浏览框_广告1".
    QVERIFY(left->x() < right->x());
    // Each address joins the server with its own path, and the trailing slash of the server is not
    // doubled, as in ".../8765/jh/login.htm".
    QCOMPARE(left->property("address").toString(), QStringLiteral("http://127.0.0.1:8765/jh/login.htm"));
    QCOMPARE(right->property("address").toString(), QStringLiteral("http://127.0.0.1:8765/jh/index.htm"));
  }

  void advertAddressesFollowTheServerSetting() {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"   ", ""},
        {"http://example.test", "http://example.test/jh/index.htm"},
        {"http://example.test//", "http://example.test/jh/index.htm"},
        {"127.0.0.1:9000", "http://127.0.0.1:9000/jh/index.htm"},
        {" https://a.test/sub/ ", "https://a.test/sub/jh/index.htm"},
    };
    for (const auto& [server, address] : cases)
      QCOMPARE(AdvertAddress(server, "/jh/index.htm"), QString::fromUtf8(address));
  }

  void sizesStartFromTheDefinition() {
    // The status bar's nine parts (850 pixels and their gaps) may widen the window a little.
    QVERIFY(f.window->width() >= 848 && f.window->width() < 920);
    QCOMPARE(f.window->height(), 727);
    QCOMPARE(f.Find<QGroupBox>(QStringLiteral("分组框2"))->width(), 140);
    QCOMPARE(f.Find<QGroupBox>(QStringLiteral("分组框4"))->width(), 120);
  }
};

LQ_WINDOW_TEST_MAIN(MainWindowLayoutTest)
#include "main_window_layout_test.moc"
