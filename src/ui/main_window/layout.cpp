// The regions of the main window: draw-list group, roll-up column, plan tabs, the hidden
// settings mirrors and the advert panel, all in a scroll area that scrolls them only when the
// window is smaller than they are (a small screen, a large scale factor).
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/common/scroll_fit.h"
#include "ui/main_window/advert_panel.h"
#include "ui/main_window/draw_list_view.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/rollup_menu.h"
#include "ui/main_window/round_follow.h"

namespace lq::ui {

namespace {

// The explicit length means the views need not end in a null.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

struct OuterPage {
  std::string_view caption;
  std::string_view inner_tab;  // empty: the page stays empty
};

// The outer tabs in tab order; the two with an empty inner tab still take their tab position but
// hold nothing.
constexpr OuterPage kOuterPages[] = {
    {"三星", "选择夹_前三"},  {"中三", "选择夹_中三"},   {"后三", "选择夹_后三"},
    {"二星1", "选择夹_后二"}, {"二星2", "选择夹_后二1"}, {"二星3", ""},
    {"个位1", "选择夹_个"},   {"个位2", "选择夹_个1"},   {"个位3", ""},
};

// A favourites box placed inside an inner tab among the kind pages, at `page_index`; `which` picks
// its box name and its slot in the window's favourites arrays.
struct FavouritesPage {
  std::string_view inner_tab;
  int page_index;
  std::string_view caption;
  FavouritesText which;
};

constexpr FavouritesPage kFavouritesPages[] = {
    {"选择夹_后三", 5, "综合", FavouritesText::ThreeStar},
    {"选择夹_后二1", 3, "收藏夹", FavouritesText::TwoStar},
    {"选择夹_个1", 4, "收藏夹", FavouritesText::Position},
};

QGroupBox* PlainGroup(const char* name, QWidget* parent) {
  auto* group = new QGroupBox(parent);
  group->setObjectName(QString::fromUtf8(name));
  return group;
}

}  // namespace

// The window top to bottom: toolbar strip, the middle row, then the advert panel. In the middle
// row only the plan tabs stretch, since the draw and roll-up groups have fixed widths.
void MainWindow::BuildLayout() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(2, 0, 2, 0);
  column->setSpacing(2);

  column->addWidget(BuildToolbarStrip());

  auto* middle = new QHBoxLayout;
  middle->setSpacing(2);
  middle->addWidget(BuildDrawGroup());
  middle->addWidget(BuildRollUpColumn());
  middle->addWidget(BuildPlanTabs(), 1);
  middle->addWidget(BuildMirrorGroup());  // hidden: under the plan tabs, out of sight
  column->addLayout(middle, 1);

  column->addWidget(BuildAdvertPanel());
  setCentralWidget(ContentScrollArea(central, this));
}

QWidget* MainWindow::BuildDrawGroup() {
  QGroupBox* group = PlainGroup("分组框2", this);
  group->setFixedWidth(140);
  group->setMinimumHeight(400);
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(3);

  draw_list_ = new DrawListView(group);
  draw_list_->setMinimumHeight(200);
  layout->addWidget(draw_list_, 1);

  lottery_combo_ = new QComboBox(group);
  lottery_combo_->setObjectName(QStringLiteral("组合框_开奖"));
  // A single item whose text comes from the state; a refresh rewrites item 0 rather than adding
  // items.
  lottery_combo_->addItem(QString::fromStdString(state_.LotteryText()));
  lottery_combo_->setCurrentIndex(0);
  layout->addWidget(lottery_combo_);

  voice_check_ = new QCheckBox(QStringLiteral("语音"), group);
  voice_check_->setObjectName(QStringLiteral("选择框_报号"));
  voice_check_->setChecked(state_.AnnounceDraws());
  layout->addWidget(voice_check_);

  update_button_ = new QPushButton(QStringLiteral("手动更新"), group);
  update_button_->setObjectName(QStringLiteral("按钮_更新"));
  add_button_ = new QPushButton(QStringLiteral("添加号码"), group);
  add_button_->setObjectName(QStringLiteral("按钮_添加"));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(2);
  buttons->addWidget(update_button_);
  buttons->addWidget(add_button_);
  layout->addLayout(buttons);

  update_timer_ = new QTimer(this);
  update_timer_->setObjectName(QStringLiteral("时钟_更新"));  // stopped until the first update ends

  connect(draw_list_, &DrawListView::DoubleClicked, this, &MainWindow::OnDrawListDoubleClicked);
  // activated fires only on a user's choice, even of the same item, so every choice restarts the
  // draw update.
  connect(lottery_combo_, &QComboBox::activated, this, [this](int) { OnLotteryComboSelected(); });
  // The tick goes straight into the state; a refresh writes it back with the box's signals
  // blocked, so it does not loop.
  connect(voice_check_, &QCheckBox::clicked, this, [this](bool ticked) { state_.SetAnnounceDraws(ticked); });
  connect(update_button_, &QPushButton::clicked, this, &MainWindow::OnManualUpdateClicked);
  connect(add_button_, &QPushButton::clicked, this, &MainWindow::OnAddDrawClicked);
  connect(update_timer_, &QTimer::timeout, this, &MainWindow::OnUpdateTimer);
  return group;
}

QWidget* MainWindow::BuildRollUpColumn() {
  QGroupBox* group = PlainGroup("分组框4", this);
  group->setFixedWidth(120);
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(2, 2, 2, 2);
  roll_up_ = new RollUpMenu(group);
  layout->addWidget(roll_up_);
  connect(roll_up_, &RollUpMenu::ItemClicked, this, &MainWindow::OnPlanMenuItem);

  countdown_timer_ = new QTimer(this);
  countdown_timer_->setObjectName(QStringLiteral("时钟1"));
  // Ticks once a second.
  countdown_timer_->setInterval(1000);
  connect(countdown_timer_, &QTimer::timeout, this, &MainWindow::UpdateCountdown);
  countdown_timer_->start();  // from creation, never stopped
  return group;
}

QWidget* MainWindow::BuildPlanTabs() {
  main_tab_ = new QTabWidget(this);
  main_tab_->setObjectName(QStringLiteral("选择夹_主菜单"));
  main_tab_->setMinimumSize(585, 400);
  // Both the outer and the inner tabs report the shown kind this way; ShownKindRecord gives 0 when
  // the shown page holds no kind.
  connect(main_tab_, &QTabWidget::currentChanged, this, [this] { emit ShownKindChanged(ShownKindRecord()); });

  for (const OuterPage& outer : kOuterPages) {
    auto* page = new QWidget(main_tab_);
    main_tab_->addTab(page, Q(outer.caption));
    if (outer.inner_tab.empty()) continue;

    auto* inner = new QTabWidget(page);
    inner->setObjectName(Q(outer.inner_tab));
    auto* page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(2, 2, 0, 0);
    page_layout->addWidget(inner);
    // Kept by name for InnerTab and for ShownKindRecord, which searches these tabs.
    inner_tabs_.emplace(std::string(outer.inner_tab), inner);
    connect(inner, &QTabWidget::currentChanged, this, [this] { emit ShownKindChanged(ShownKindRecord()); });

    // The pages of this inner tab: the kinds it holds and its favourites box, by page index.
    struct Entry {
      int index;
      std::string_view caption;
      const PlanKindInfo* kind;
      const FavouritesPage* favourites;
    };
    std::vector<Entry> entries;
    for (const PlanKindInfo& kind : PlanKinds())
      if (kind.tab == outer.inner_tab)
        entries.push_back({kind.page_index, kind.page_caption, &kind, nullptr});
    for (const FavouritesPage& fav : kFavouritesPages)
      if (fav.inner_tab == outer.inner_tab) entries.push_back({fav.page_index, fav.caption, nullptr, &fav});
    // Sorting by page index makes each tab's position equal its page index. ShownKindRecord
    // depends on this, because it compares a kind's page_index with the inner tab's current index.
    // That match holds only when the indexes of one inner tab run from 0 without gaps.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.index < b.index; });

    for (const Entry& entry : entries) {
      auto* inner_page = new QWidget(inner);
      inner->addTab(inner_page, Q(entry.caption));
      if (entry.kind != nullptr) {
        // Records are 1-based, so record 1 fills slot 0.
        KindControls& controls = kinds_[static_cast<std::size_t>(entry.kind->record - 1)];
        controls = BuildKindPage(*entry.kind, inner_page);
        plan_followers_[static_cast<std::size_t>(entry.kind->record - 1)] =
            new RoundFollower(controls.plan_box);
        // Each control writes its new value into the state before calling its handler.
        ConnectKind(controls);
        continue;
      }
      // The same index picks the box's name and its slots among the boxes and followers.
      const auto which = static_cast<std::size_t>(entry.favourites->which);
      auto* box = new QPlainTextEdit(inner_page);
      box->setObjectName(Q(kFavouritesBoxes[which]));
      box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      box->setLineWrapMode(QPlainTextEdit::NoWrap);
      auto* box_layout = new QVBoxLayout(inner_page);
      box_layout->setContentsMargins(3, 3, 3, 3);
      box_layout->addWidget(box);
      favourites_boxes_[which] = box;
      favourites_followers_[which] = new RoundFollower(box);
      // What the user types in a favourites box is what the group send pastes.
      connect(box, &QPlainTextEdit::textChanged, this, [this, box, which] {
        // A refresh writes these boxes with their signals blocked, so only the user's edits reach
        // the state here.
        state_.SetFavouritesShown(static_cast<FavouritesText>(which), box->toPlainText().toStdString());
      });
    }
  }
  return main_tab_;
}

QWidget* MainWindow::BuildMirrorGroup() {
  mirror_group_ = new QGroupBox(QStringLiteral("三星设置"), this);
  mirror_group_->setObjectName(QStringLiteral("分组框3"));
  mirror_group_->setFixedSize(521, 116);
  auto* layout = new QVBoxLayout(mirror_group_);
  // One copy is taken, and every name ControlNames lists is looked up in it and dereferenced.
  const SettingsMirrors mirrors = state_.Mirrors();
  for (std::string_view name : SettingsMirrors::ControlNames()) {
    auto* edit = new QLineEdit(mirror_group_);
    edit->setObjectName(Q(name));
    edit->setText(QString::fromStdString(*mirrors.ByControlName(name)));
    edit->setReadOnly(true);
    layout->addWidget(edit);
    // Kept by name so a refresh can rewrite each edit from the mirrors.
    mirrors_.emplace(std::string(name), edit);
  }
  mirror_group_->setVisible(false);
  return mirror_group_;
}

// The panel gets the web server named in the program settings.
QWidget* MainWindow::BuildAdvertPanel() { return new AdvertPanel(settings_.web_server, this); }

}  // namespace lq::ui
