#include "ui/three_star_filter/three_star_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "tools/threestar/filter_run.h"
#include "tools/threestar/tables.h"
#include "ui/three_star_filter/digit_label.h"

namespace lq::ui::three_star_layout {

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }
QString U(const std::string& text) { return QString::fromStdString(text); }
QString N(const char* prefix, int i) { return U(prefix) + QString::number(i); }
QString Digit(int d) { return QString::number(d); }
QString SpacedDigit(int d) { return QStringLiteral(" ") + QString::number(d); }

void Add(std::vector<Item>& items, Kind kind, const QString& name, const QString& text, int row, int col,
         int span = 1) {
  items.push_back({kind, name, text, row, col, span});
}

// Ten digit labels of a row, from column `col`.
void DigitRow(std::vector<Item>& items, const char* prefix, int first_index, int row, int col) {
  for (int d = 0; d < 10; ++d)
    Add(items, Kind::DigitLabel, N(prefix, first_index + d), Digit(d), row, col + d);
}

// Ten check boxes " 0" .. " 9" named prefix + (first + d).
void TailRow(std::vector<Item>& items, const QString& prefix, int first, int row) {
  for (int d = 0; d < 10; ++d)
    Add(items, Kind::CheckBox, prefix + QString::number(first + d), SpacedDigit(d), row, d);
}

std::vector<Group> MakeLayout() {
  std::vector<Group> groups;

  // Left: the base list.
  Group base{U("分组框20"), QString(), kLeftArea, 0, 0, {}};
  Add(base.items, Kind::CheckBox, U("选择框_大底"), U("选择大底"), 0, 0);
  Add(base.items, Kind::TextBox, U("编辑框结果1"), {}, 1, 0, 2);
  Add(base.items, Kind::Button, U("按钮大底浏览"), U("大底浏览"), 2, 0);
  Add(base.items, Kind::Button, U("按钮1"), U("清空大底"), 2, 1);
  Add(base.items, Kind::CountLabel, U("标签24"), {}, 3, 0, 2);
  groups.push_back(std::move(base));

  // Right: the result.
  Group result{QString(), QString(), kRightArea, 0, 0, {}};
  Add(result.items, Kind::ResultBox, U("编辑框结果"), {}, 0, 0, 2);
  Add(result.items, Kind::CountLabel, U("标签15"), {}, 1, 0, 2);
  Add(result.items, Kind::Button, U("按钮3"), U("缩水"), 2, 0);
  Add(result.items, Kind::Button, U("按钮2"), U("复制大抵"), 2, 1);
  Add(result.items, Kind::DrawnBox, U("编辑框5"), {}, 3, 0);
  Add(result.items, Kind::Button, U("按钮4"), U("兑奖匹配"), 3, 1);
  Add(result.items, Kind::WorkingBox, U("编辑框1"), {}, 4, 0);
  groups.push_back(std::move(result));

  // Page 0 "基本组建".
  Group rows{QString(), QString(), 0, 0, 0, {}};
  const char* row_captions[] = {"百位", "十位", "个位"};
  const char* row_prefixes[] = {"后三百标签", "后三十标签", "后三个标签"};
  const char* row_buttons[] = {"按钮_百位清", "按钮_十位清", "按钮_个位清"};
  for (int r = 0; r < 3; ++r) {
    Add(rows.items, Kind::Caption, {}, U(row_captions[r]), r, 0);
    DigitRow(rows.items, row_prefixes[r], 0, r, 1);
    Add(rows.items, Kind::Button, U(row_buttons[r]), U("清"), r, 11);
    Add(rows.items, Kind::WorkingBox, N("编辑框", 2 + r), {}, r, 12);
  }
  groups.push_back(std::move(rows));
  for (int g = 0; g < 2; ++g) {
    Group banker{N("分组框", 3 + g), g == 0 ? U("胆码组1") : U("胆码组2"), 0, 1 + g, 0, {}};
    DigitRow(banker.items, "胆码", g == 0 ? 0 : 20, 0, 0);
    for (int c = 0; c < 4; ++c) {
      Add(banker.items, Kind::CheckBox, N("选择框", (g == 0 ? 56 : 61) + c), U("出") + Digit(c) + U("个"), 1,
          c * 2, 2);
    }
    Add(banker.items, Kind::Button, g == 0 ? U("按钮_胆码清") : U("按钮_胆码清1"), U("清"), 1, 8, 2);
    Add(banker.items, Kind::WorkingBox, N("编辑框过滤", 1 + g), {}, 1, 10);
    groups.push_back(std::move(banker));
  }
  Group mixed{U("分组框9"), U("杀混合"), 0, 3, 0, {}};
  const std::pair<int, const char*> families[] = {{119, "000路"}, {120, "111路"}, {121, "222路"},
                                                  {122, "顺 子"}, {124, "组 三"}, {125, "组 六"}};
  int col = 0;
  for (const auto& [box, caption] : families)
    Add(mixed.items, Kind::CheckBox, N("选择框", box), U(caption), 0, col++);
  Add(mixed.items, Kind::Button, U("按钮_混合清"), U("清"), 0, col);
  groups.push_back(std::move(mixed));
  Group spans{U("分组框6"), U("杀跨度"), 0, 4, 0, {}};
  TailRow(spans.items, U("选择框"), 93, 0);
  Add(spans.items, Kind::Button, U("按钮_三星跨度清"), U("清"), 0, 10);
  groups.push_back(std::move(spans));
  Group tails{U("分组框12"), U("杀合尾"), 0, 5, 0, {}};
  TailRow(tails.items, U("三星合尾"), 0, 0);
  Add(tails.items, Kind::Button, U("按钮_三星合尾清"), U("清"), 0, 10);
  Add(tails.items, Kind::WorkingBox, U("三星合尾"), {}, 0, 11);
  groups.push_back(std::move(tails));

  // Page 1 "常规设置".
  Group pairs{U("分组框2"), U("杀组选二码"), 1, 0, 0, {}};
  for (int d = 0, box = 1; d < 10; ++d) {
    for (int e = d; e < 10; ++e, ++box) {
      Add(pairs.items, Kind::CheckBox, N("选择框", box), Digit(d) + Digit(e), (box - 1) / 10, (box - 1) % 10);
    }
  }
  groups.push_back(std::move(pairs));
  Group sums{U("分组框5"), U("杀和值"), 1, 1, 0, {}};
  for (int sum = 0; sum <= 26; ++sum) {
    Add(sums.items, Kind::CheckBox, N("选择框", 66 + sum),
        QStringLiteral("%1").arg(sum, 2, 10, QLatin1Char('0')), sum / 9, sum % 9);
  }
  Add(sums.items, Kind::CheckBox, U("选择框65"), U("27"), 0, 9);
  groups.push_back(std::move(sums));
  const std::pair<int, const char*> big_small[] = {{103, "大大大"}, {104, "大大小"}, {105, "大小大"},
                                                   {106, "大小小"}, {107, "小小小"}, {108, "小小大"},
                                                   {109, "小大小"}, {110, "小大大"}};
  const std::pair<int, const char*> odd_even[] = {{115, "单单单"}, {116, "单单双"}, {117, "单双单"},
                                                  {118, "单双双"}, {111, "双双双"}, {112, "双双单"},
                                                  {113, "双单双"}, {114, "双单单"}};
  Group bs{U("分组框7"), U("杀大小排列"), 1, 2, 0, {}};
  Group oe{U("分组框8"), U("杀奇偶排列"), 1, 3, 0, {}};
  for (int i = 0; i < 8; ++i) {
    Add(bs.items, Kind::CheckBox, N("选择框", big_small[i].first), U(big_small[i].second), 0, i);
    Add(oe.items, Kind::CheckBox, N("选择框", odd_even[i].first), U(odd_even[i].second), 0, i);
  }
  groups.push_back(std::move(bs));
  groups.push_back(std::move(oe));
  Group values{U("分组框1"), U("杀 两 码 综 合"), 1, 4, 0, {}};
  const std::pair<int, const char*> value_boxes[] = {{9, "百十差"},    {8, "百个差"},    {7, "十个差"},
                                                     {12, "百十合"},   {11, "百个合"},   {10, "十个合"},
                                                     {14, "位合总值"}, {13, "位差总值"}, {15, "位 积 合"}};
  for (int i = 0; i < 9; ++i) {
    Add(values.items, Kind::Caption, {}, U(value_boxes[i].second), i / 3, (i % 3) * 2);
    Add(values.items, Kind::LineEdit, N("编辑框", value_boxes[i].first), {}, i / 3, (i % 3) * 2 + 1);
  }
  groups.push_back(std::move(values));

  // Page 2 "更多设置".
  Group roads{U("分组框16"), U("杀012路"), 2, 0, 0, {}};
  const char* road_rows[4][8] = {{"000", "001", "002", "010", "011", "012", "220", "221"},
                                 {"100", "101", "102", "110", "111", "112", "222", nullptr},
                                 {"200", "201", "202", "210", "211", "212", nullptr, nullptr},
                                 {"020", "021", "022", "120", "121", "122", nullptr, nullptr}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 8 && road_rows[r][c]; ++c) {
      Add(roads.items, Kind::CheckBox, U("选择框_三星路") + U(road_rows[r][c]), U(road_rows[r][c]), r, c);
    }
  }
  groups.push_back(std::move(roads));
  Group junk{U("分组框13"), QString(), 2, 1, 0, {}};
  Add(junk.items, Kind::Caption, {}, U("垃圾大底"), 0, 0);
  Add(junk.items, Kind::CountLabel, U("标签2"), {}, 0, 1);
  Add(junk.items, Kind::Button, U("按钮_清空垃圾大底"), U("清空"), 0, 2);
  Add(junk.items, Kind::TextBox, U("编辑框_垃圾大底"), {}, 1, 0, 3);
  Add(junk.items, Kind::WorkingBox, U("编辑框_号码"), U(threestar::ThreeStarUniverseBoxText()), 2, 0);
  groups.push_back(std::move(junk));

  // Page 3 "两码常规".
  Group position_pairs{U("分组框11"), U("杀二码组合"), 3, 0, 0, {}};
  const char* pair_rows[] = {"百 十", "百 个 位", "十 个 位"};
  const char* combo_texts[] = {"百 十", "百 个", "十 个"};
  for (int r = 0; r < 3; ++r) {
    Add(position_pairs.items, Kind::Caption, {}, U(pair_rows[r]), r, 0);
    Add(position_pairs.items, Kind::PairBox, N("编辑框", 21 + r), {}, r, 1);
    Add(position_pairs.items, Kind::PairCombo, N("组合框", 1 + r), U(combo_texts[r]), r, 2);
  }
  Add(position_pairs.items, Kind::Button, U("按钮5"), U("清"), 3, 2);
  groups.push_back(std::move(position_pairs));
  Group junk_digits{U("分组框10"), U("垃圾复式过滤"), 3, 0, 1, {}};
  const char* junk_rows[] = {"百", "十 位", "个 位"};
  for (int r = 0; r < 3; ++r) {
    Add(junk_digits.items, Kind::Caption, {}, U(junk_rows[r]), r, 0);
    Add(junk_digits.items, Kind::LineEdit, N("编辑框", 16 + r), {}, r, 1);
  }
  Add(junk_digits.items, Kind::Button, U("按钮6"), U("清"), 3, 1);
  groups.push_back(std::move(junk_digits));
  const std::pair<const char*, const char*> keep_groups[] = {{"定百十与百个两码合数", "百十与百个"},
                                                             {"定百十与十个两码合数", "百十与十个"},
                                                             {"定百个与十个两码合数", "百个与十个"}};
  for (int g = 0; g < 3; ++g) {
    Group keep{N("分组框", 17 + g), U(keep_groups[g].first), 3, 1 + g, 0, {}};
    const QString prefix = U("选择框_") + U(keep_groups[g].second) + U("合数");
    TailRow(keep.items, prefix, 0, 0);
    for (int c = 0; c < 3; ++c) {
      Add(keep.items, Kind::CheckBox, prefix + U("出") + Digit(c) + U("个"), U("必出") + Digit(c) + U("个"),
          1, c * 3, 3);
    }
    groups.push_back(std::move(keep));
  }

  // Page 4 "号码交集".
  Group a{U("分组框14"), U("A"), 4, 0, 0, {}};
  Add(a.items, Kind::TextBox, U("编辑框_A"), {}, 0, 0);
  Add(a.items, Kind::CountLabel, U("标签19"), {}, 1, 0);
  Group b{U("分组框15"), U("B"), 4, 0, 1, {}};
  Add(b.items, Kind::TextBox, U("编辑框_B"), {}, 0, 0);
  Add(b.items, Kind::CountLabel, U("标签23"), {}, 1, 0);
  groups.push_back(std::move(a));
  groups.push_back(std::move(b));
  Group ab_buttons{QString(), QString(), 4, 1, 0, {}};
  const std::pair<const char*, const char*> buttons[] = {{"A排除B", "A排除B"},
                                                         {"按钮8", "B排除A"},
                                                         {"按钮9", "AB合并"},
                                                         {"按钮10", "AB交集"},
                                                         {"按钮AB全清", "AB全清"}};
  col = 0;
  for (const auto& [name, caption] : buttons)
    Add(ab_buttons.items, Kind::Button, U(name), U(caption), 0, col++);
  groups.push_back(std::move(ab_buttons));
  return groups;
}

QWidget* MakeControl(const Item& item, QWidget* parent, ControlMap& made) {
  QWidget* w = nullptr;
  switch (item.kind) {
    case Kind::CheckBox:
      w = new QCheckBox(item.text, parent);
      break;
    case Kind::DigitLabel:
      w = new DigitLabel(item.text, parent);
      break;
    case Kind::Button:
      w = new QPushButton(item.text, parent);
      break;
    case Kind::Caption:
      w = new QLabel(item.text, parent);
      break;
    case Kind::CountLabel: {
      // As wide as the largest count it shows, so a run never widens the window.
      auto* label = new QLabel(item.text, parent);
      const std::string widest =
          item.name == U("标签15") ? threestar::ThreeStarCountText(1000) : std::string("一共输入了:1000注!");
      label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::fromStdString(widest)) + 4);
      w = label;
      break;
    }
    case Kind::LineEdit:
      w = new QLineEdit(parent);
      break;
    case Kind::PairBox: {
      auto* box = new QLineEdit(parent);
      box->setReadOnly(true);
      w = box;
      break;
    }
    case Kind::DrawnBox: {
      auto* box = new QLineEdit(parent);
      box->setMaxLength(3);
      box->setAlignment(Qt::AlignCenter);
      box->setMaximumWidth(60);
      w = box;
      break;
    }
    case Kind::TextBox:
    case Kind::ResultBox: {
      auto* box = new QPlainTextEdit(parent);
      box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      box->setReadOnly(item.kind == Kind::ResultBox);
      w = box;
      break;
    }
    case Kind::PairCombo: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(true);
      combo->lineEdit()->setReadOnly(true);
      combo->setInsertPolicy(QComboBox::NoInsert);
      for (const std::string& pair : threestar::ThreeStarPairComboItems()) combo->addItem(U(pair));
      combo->setEditText(item.text);
      w = combo;
      break;
    }
    case Kind::WorkingBox: {
      auto* box = new QLineEdit(item.text, parent);
      box->setMaxLength(1 << 24);
      box->setFixedWidth(0);
      box->hide();
      w = box;
      break;
    }
  }
  if (!item.name.isEmpty()) w->setObjectName(item.name);
  made.Add(w);
  return w;
}

QWidget* MakeGroup(const Group& group, QWidget* parent, ControlMap& made) {
  QWidget* box = group.name.isEmpty() && group.title.isEmpty() ? new QWidget(parent)
                                                               : new QGroupBox(group.title, parent);
  if (!group.name.isEmpty()) box->setObjectName(group.name);
  made.Add(box);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setSpacing(2);
  for (const Item& item : group.items) {
    QWidget* control = MakeControl(item, box, made);
    if (item.kind == Kind::WorkingBox) continue;  // not placed: nobody sees it
    grid->addWidget(control, item.row, item.col, 1, item.col_span);
  }
  return box;
}

}  // namespace

QStringList PageTitles() {
  return {U("基本组建"), U("常规设置"), U("更多设置"), U("两码常规"), U("号码交集")};
}

const std::vector<Group>& ThreeStarLayout() {
  static const std::vector<Group> layout = MakeLayout();
  return layout;
}

ControlMap BuildThreeStarLayout(QWidget* window) {
  ControlMap made;
  auto* outer = new QVBoxLayout(window);
  auto* areas = new QHBoxLayout();
  outer->addLayout(areas, 1);

  auto* tabs = new QTabWidget(window);
  tabs->setObjectName(U("高级选择夹1"));
  made.Add(tabs);
  std::vector<QGridLayout*> pages;
  for (const QString& title : PageTitles()) {
    auto* page = new QWidget(tabs);
    pages.push_back(new QGridLayout(page));
    tabs->addTab(page, title);
  }
  QWidget* left = nullptr;
  QWidget* right = nullptr;
  for (const Group& group : ThreeStarLayout()) {
    if (group.page == kLeftArea) {
      left = MakeGroup(group, window, made);
    } else if (group.page == kRightArea) {
      right = MakeGroup(group, window, made);
    } else {
      QGridLayout* page = pages[static_cast<std::size_t>(group.page)];
      page->addWidget(MakeGroup(group, page->parentWidget(), made), group.page_row, group.page_col);
    }
  }
  areas->addWidget(left, 1);
  areas->addWidget(tabs, 4);
  areas->addWidget(right, 1);

  auto* progress = new QProgressBar(window);
  progress->setObjectName(U("进度条1"));
  progress->setRange(0, 140);
  progress->setValue(0);
  // The bar keeps its room while hidden, so showing it during a run does not grow the window.
  QSizePolicy policy = progress->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  progress->setSizePolicy(policy);
  progress->hide();
  outer->addWidget(progress);
  made.Add(progress);
  return made;
}

}  // namespace lq::ui::three_star_layout
