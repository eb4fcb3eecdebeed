/*
 * Describes the three-star window as a list of control rows and then builds it. MakeLayout fills a
 * Table one group at a time: each Group or Area call opens a group, and each Add appends a control
 * with its grid cell and, for this window's own kinds, a maker. Finish then flattens the groups
 * into creation order, with the tab control and pages first and the progress bar last.
 * ThreeStarLayout builds that list once and keeps it. BuildThreeStarLayout passes it to
 * BuildControls and places the left group, the tab control, the result area and the progress bar
 * on a scrolled content page.
 */
#include "ui/three_star_filter/three_star_layout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>
#include <utility>

#include "tools/threestar/filter_run.h"
#include "tools/threestar/tables.h"
#include "ui/common/control_table.h"
#include "ui/common/scroll_fit.h"
#include "ui/three_star_filter/digit_label.h"

namespace lq::ui::three_star_layout {

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }
QString U(const std::string& text) { return QString::fromStdString(text); }
// Builds a numbered control name by appending the index, e.g. N("选择框", 56) gives "选择框56".
QString N(const char* prefix, int i) { return U(prefix) + QString::number(i); }
QString Digit(int d) { return QString::number(d); }
// Caption of the tail-row check boxes: d = 3 gives " 3".
QString SpacedDigit(int d) { return QStringLiteral(" ") + QString::number(d); }

using K = ControlKind;

// The controls only this window has, made by the table's own makers.
enum class Own {
  DigitLabel,
  CountLabel,  // a label the program writes
  DrawnBox,    // one line, three characters, centred
  PairCombo,
  WorkingBox,  // hidden, not placed
};

// Any negative page keeps a group off the tab pages, because Open only sets a parent page and cell
// when page >= 0. BuildThreeStarLayout places these two areas by hand.
constexpr int kLeftArea = -1;
constexpr int kRightArea = -2;
const QString kTabs = QString::fromUtf8("高级选择夹1");
// An ASCII name for the right area, which BuildThreeStarLayout looks up to place it.
const QString kResultArea = QStringLiteral("result_area");
const QString kProgress = QString::fromUtf8("进度条1");

// E.g. page 1 gives "页_常规设置". Open and Finish both use this, so a group's parent always matches
// the page row's name.
QString PageName(int page) { return U("页_") + PageTitles().at(page); }

// Returns the factory kept in a row's make. The lambdas capture name and text by value because
// BuildControls calls them after this function has returned.
std::function<QWidget*(QWidget*)> Maker(Own kind, const QString& name, const QString& text) {
  switch (kind) {
    case Own::DigitLabel:
      return [text](QWidget* parent) { return new DigitLabel(text, parent); };
    case Own::CountLabel:
      return [name, text](QWidget* parent) {
        // As wide as the largest count it shows, so a run never widens the window.
        auto* label = new QLabel(text, parent);
        // Only the result count 标签15 is sized for ThreeStarCountText(1000). Every other count
        // label is sized for the input-count text at 1000.
        const std::string widest =
            name == U("标签15") ? threestar::ThreeStarCountText(1000) : std::string("一共输入了:1000注!");
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::fromStdString(widest)) + 4);
        return label;
      };
    case Own::DrawnBox:
      return [](QWidget* parent) {
        auto* box = new QLineEdit(parent);
        box->setMaxLength(3);
        box->setAlignment(Qt::AlignCenter);
        box->setMaximumWidth(60);
        return box;
      };
    case Own::PairCombo:
      return [text](QWidget* parent) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        // Editable but read-only, so setEditText can show a caption such as "百 十" that is not
        // among the items, while typing stays impossible.
        combo->lineEdit()->setReadOnly(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        for (const std::string& pair : threestar::ThreeStarPairComboItems()) combo->addItem(U(pair));
        combo->setEditText(text);
        return combo;
      };
    case Own::WorkingBox:
      return [text](QWidget* parent) {
        auto* box = new QLineEdit(text, parent);
        // Room for 1 << 24 characters, so long texts are not cut at QLineEdit's default limit of
        // 32767.
        box->setMaxLength(1 << 24);
        // Zero width and hidden, the box only holds text under its name in the control map.
        box->setFixedWidth(0);
        box->hide();
        return box;
      };
  }
  // Only reached for a value outside the enumerators, since every case returns.
  return nullptr;
}

// The table as it is written: the areas and group boxes, each with its controls in grid cells.
// Finish gives the rows in creation order: the tab control and its pages, then every group
// followed by its controls, then the progress bar.
class Table {
 public:
  // Returns the group's name so the caller can pass it straight to Add.
  QString Group(const QString& name, const QString& title, int page, int page_row, int page_col) {
    return Open(ControlKind::Group, name, title, page, page_row, page_col);
  }
  // page_span lets an area stretch across columns of its page, as the A/B button row does with 2.
  QString Area(const QString& name, int page, int page_row, int page_col, int page_span = 1) {
    return Open(ControlKind::Area, name, QString(), page, page_row, page_col, page_span);
  }
  void Add(const QString& group, ControlKind kind, const QString& name, const QString& text, int row, int col,
           int span = 1) {
    // A control's parent is its group's name, which BuildControls is given in place of a widget.
    ControlRow r{kind, name, group, {}, text};
    r.cell = GridCell{row, col, span};
    // at() throws std::out_of_range if the group was not opened first by Group or Area.
    groups_.at(group).push_back(std::move(r));
  }
  void Add(const QString& group, Own kind, const QString& name, const QString& text, int row, int col,
           int span = 1) {
    ControlRow r{ControlKind::Own, name, group, {}, text};
    if (kind != Own::WorkingBox) r.cell = GridCell{row, col, span};  // nobody sees a working box
    r.make = Maker(kind, name, text);
    groups_.at(group).push_back(std::move(r));
  }

  // The rows are moved out of groups_, so only the first call returns them whole.
  std::vector<ControlRow> Finish() {
    std::vector<ControlRow> rows;
    // The tab control comes first because every page row names it as parent, and every group on a
    // page names that page.
    rows.push_back({ControlKind::Tabs, kTabs, {}, {}, {}});
    for (int page = 0; page < PageTitles().size(); ++page)
      rows.push_back({ControlKind::Page, PageName(page), kTabs, {}, PageTitles().at(page)});
    // order_ keeps the groups in opening order; iterating the std::map would sort them by name
    // instead.
    for (const QString& group : order_) {
      for (ControlRow& r : groups_.at(group)) rows.push_back(std::move(r));
    }
    ControlRow progress{ControlKind::Own, kProgress, {}, {}, {}};
    progress.make = [](QWidget* parent) {
      auto* bar = new QProgressBar(parent);
      bar->setRange(0, 140);
      bar->setValue(0);
      // The bar keeps its room while hidden, so showing it during a run does not grow the window.
      QSizePolicy policy = bar->sizePolicy();
      // Without this, a hidden bar gives up its room and the layout would change when the run
      // shows it.
      policy.setRetainSizeWhenHidden(true);
      bar->setSizePolicy(policy);
      bar->hide();
      return bar;
    };
    rows.push_back(std::move(progress));
    return rows;
  }

 private:
  // The left and right areas stand beside the tab control; the others sit in a page's grid.
  QString Open(ControlKind kind, const QString& name, const QString& title, int page, int page_row,
               int page_col, int page_span = 1) {
    ControlRow r{kind, name, {}, {}, title};
    // Only groups on a tab page get a parent and a cell (page_row, page_col); the two side areas
    // get neither.
    if (page >= 0) {
      r.parent = PageName(page);
      r.cell = GridCell{page_row, page_col, page_span};
    }
    order_.push_back(name);
    // The group's own row is first in its vector, so Finish emits each group before its controls.
    groups_[name].push_back(std::move(r));
    return name;
  }

  std::vector<QString> order_;
  std::map<QString, std::vector<ControlRow>> groups_;
};

// Ten digit labels of a row, from column `col`.
void DigitRow(Table& t, const QString& group, const char* prefix, int first_index, int row, int col) {
  // Names continue from first_index, e.g. prefix "胆码" with first_index 20 gives 胆码20..胆码29 in
  // columns col..col+9, captioned 0..9.
  for (int d = 0; d < 10; ++d)
    t.Add(group, Own::DigitLabel, N(prefix, first_index + d), Digit(d), row, col + d);
}

// Ten check boxes " 0" .. " 9" named prefix + (first + d).
void TailRow(Table& t, const QString& group, const QString& prefix, int first, int row) {
  // E.g. prefix 选择框 with first 93 gives 选择框93..选择框102 in columns 0..9.
  for (int d = 0; d < 10; ++d)
    t.Add(group, K::Check, prefix + QString::number(first + d), SpacedDigit(d), row, d);
}

std::vector<ControlRow> MakeLayout() {
  Table t;

  // Left: the base list.
  const QString base = t.Group(U("分组框20"), QString(), kLeftArea, 0, 0);
  t.Add(base, K::Check, U("选择框_大底"), U("选择大底"), 0, 0);
  // The base list spans both columns, under the check box and above the two buttons.
  t.Add(base, K::Memo, U("编辑框结果1"), {}, 1, 0, 2);
  t.Add(base, K::Button, U("按钮大底浏览"), U("大底浏览"), 2, 0);
  t.Add(base, K::Button, U("按钮1"), U("清空大底"), 2, 1);
  t.Add(base, Own::CountLabel, U("标签24"), {}, 3, 0, 2);

  // Right: the result.
  const QString result = t.Area(kResultArea, kRightArea, 0, 0);
  t.Add(result, K::MemoReadOnly, U("编辑框结果"), {}, 0, 0, 2);
  t.Add(result, Own::CountLabel, U("标签15"), {}, 1, 0, 2);
  t.Add(result, K::Button, U("按钮3"), U("缩水"), 2, 0);
  t.Add(result, K::Button, U("按钮2"), U("复制大抵"), 2, 1);
  t.Add(result, Own::DrawnBox, U("编辑框5"), {}, 3, 0);
  t.Add(result, K::Button, U("按钮4"), U("兑奖匹配"), 3, 1);
  // Working boxes get no cell, so the row and column passed here are ignored.
  t.Add(result, Own::WorkingBox, U("编辑框1"), {}, 4, 0);

  // Page 0 "基本组建".
  const QString rows = t.Area(U("digit_rows_area"), 0, 0, 0);
  const char* row_captions[] = {"百位", "十位", "个位"};
  const char* row_prefixes[] = {"后三百标签", "后三十标签", "后三个标签"};
  const char* row_buttons[] = {"按钮_百位清", "按钮_十位清", "按钮_个位清"};
  // Each position row holds a caption in column 0, ten digit labels in columns 1..10, a clear
  // button in 11 and a working box 编辑框2..4.
  for (int r = 0; r < 3; ++r) {
    t.Add(rows, K::Label, {}, U(row_captions[r]), r, 0);
    DigitRow(t, rows, row_prefixes[r], 0, r, 1);
    t.Add(rows, K::Button, U(row_buttons[r]), U("清"), r, 11);
    t.Add(rows, Own::WorkingBox, N("编辑框", 2 + r), {}, r, 12);
  }
  // The two banker groups sit on page 0, rows 1 and 2. The first uses labels 胆码0..9 and boxes
  // 选择框56..59; the second uses 胆码20..29 and 选择框61..64. The 出N个 boxes span two columns at 0, 2, 4
  // and 6, with the clear button at 8.
  for (int g = 0; g < 2; ++g) {
    const QString banker = t.Group(N("分组框", 3 + g), g == 0 ? U("胆码组1") : U("胆码组2"), 0, 1 + g, 0);
    DigitRow(t, banker, "胆码", g == 0 ? 0 : 20, 0, 0);
    for (int c = 0; c < 4; ++c) {
      t.Add(banker, K::Check, N("选择框", (g == 0 ? 56 : 61) + c), U("出") + Digit(c) + U("个"), 1, c * 2, 2);
    }
    t.Add(banker, K::Button, g == 0 ? U("按钮_胆码清") : U("按钮_胆码清1"), U("清"), 1, 8, 2);
    t.Add(banker, Own::WorkingBox, N("编辑框过滤", 1 + g), {}, 1, 10);
  }
  const QString mixed = t.Group(U("分组框9"), U("杀混合"), 0, 3, 0);
  const std::pair<int, const char*> families[] = {{119, "000路"}, {120, "111路"}, {121, "222路"},
                                                  {122, "顺 子"}, {124, "组 三"}, {125, "组 六"}};
  int col = 0;
  // The column follows the list order, not the box number.
  for (const auto& [box, caption] : families) t.Add(mixed, K::Check, N("选择框", box), U(caption), 0, col++);
  t.Add(mixed, K::Button, U("按钮_混合清"), U("清"), 0, col);
  const QString spans = t.Group(U("分组框6"), U("杀跨度"), 0, 4, 0);
  TailRow(t, spans, U("选择框"), 93, 0);
  t.Add(spans, K::Button, U("按钮_三星跨度清"), U("清"), 0, 10);
  const QString tails = t.Group(U("分组框12"), U("杀合尾"), 0, 5, 0);
  TailRow(t, tails, U("三星合尾"), 0, 0);
  t.Add(tails, K::Button, U("按钮_三星合尾清"), U("清"), 0, 10);
  // This working box has the check boxes' prefix with no number.
  t.Add(tails, Own::WorkingBox, U("三星合尾"), {}, 0, 11);

  // Page 1 "常规设置".
  const QString pairs = t.Group(U("分组框2"), U("杀组选二码"), 1, 0, 0);
  // Box numbers run 1..55 over pairs with d <= e: 00 is 选择框1, 09 is 选择框10 and 11 is 选择框11. (box -
  // 1) / 10 and % 10 put ten in a row, so 选择框55 (99) lands in row 5, column 4.
  for (int d = 0, box = 1; d < 10; ++d) {
    for (int e = d; e < 10; ++e, ++box) {
      t.Add(pairs, K::Check, N("选择框", box), Digit(d) + Digit(e), (box - 1) / 10, (box - 1) % 10);
    }
  }
  const QString sums = t.Group(U("分组框5"), U("杀和值"), 1, 1, 0);
  // Sums 0..26 become 选择框66..92, nine to a row, with a two-digit caption. Sum 5 shows "05" at row
  // 0, column 5, and sum 26 lands at row 2, column 8.
  for (int sum = 0; sum <= 26; ++sum) {
    t.Add(sums, K::Check, N("选择框", 66 + sum), QStringLiteral("%1").arg(sum, 2, 10, QLatin1Char('0')),
          sum / 9, sum % 9);
  }
  // Sum 27 uses 选择框65 and fills the free column 9 of row 0.
  t.Add(sums, K::Check, U("选择框65"), U("27"), 0, 9);
  const std::pair<int, const char*> big_small[] = {{103, "大大大"}, {104, "大大小"}, {105, "大小大"},
                                                   {106, "大小小"}, {107, "小小小"}, {108, "小小大"},
                                                   {109, "小大小"}, {110, "小大大"}};
  const std::pair<int, const char*> odd_even[] = {{115, "单单单"}, {116, "单单双"}, {117, "单双单"},
                                                  {118, "单双双"}, {111, "双双双"}, {112, "双双单"},
                                                  {113, "双单双"}, {114, "双单单"}};
  const QString bs = t.Group(U("分组框7"), U("杀大小排列"), 1, 2, 0);
  const QString oe = t.Group(U("分组框8"), U("杀奇偶排列"), 1, 3, 0);
  // Both groups lay out their eight boxes in list order along one row, so the column comes from i,
  // not the box number.
  for (int i = 0; i < 8; ++i) {
    t.Add(bs, K::Check, N("选择框", big_small[i].first), U(big_small[i].second), 0, i);
    t.Add(oe, K::Check, N("选择框", odd_even[i].first), U(odd_even[i].second), 0, i);
  }
  const QString values = t.Group(U("分组框1"), U("杀 两 码 综 合"), 1, 4, 0);
  const std::pair<int, const char*> value_boxes[] = {{9, "百十差"},    {8, "百个差"},    {7, "十个差"},
                                                     {12, "百十合"},   {11, "百个合"},   {10, "十个合"},
                                                     {14, "位合总值"}, {13, "位差总值"}, {15, "位 积 合"}};
  // Three label-and-line pairs per row. Entry i goes to row i / 3, its label in column (i % 3) * 2
  // and its line beside it. E.g. i = 4 (百个合, 编辑框11) takes row 1, columns 2 and 3.
  for (int i = 0; i < 9; ++i) {
    t.Add(values, K::Label, {}, U(value_boxes[i].second), i / 3, (i % 3) * 2);
    t.Add(values, K::Line, N("编辑框", value_boxes[i].first), {}, i / 3, (i % 3) * 2 + 1);
  }

  // Page 2 "更多设置".
  const QString roads = t.Group(U("分组框16"), U("杀012路"), 2, 0, 0);
  const char* road_rows[4][8] = {{"000", "001", "002", "010", "011", "012", "220", "221"},
                                 {"100", "101", "102", "110", "111", "112", "222", nullptr},
                                 {"200", "201", "202", "210", "211", "212", nullptr, nullptr},
                                 {"020", "021", "022", "120", "121", "122", nullptr, nullptr}};
  for (int r = 0; r < 4; ++r) {
    // A nullptr ends a row early, so the four rows hold 8, 7, 6 and 6 boxes, each named 选择框_三星路
    // plus its three digits.
    for (int c = 0; c < 8 && road_rows[r][c]; ++c) {
      t.Add(roads, K::Check, U("选择框_三星路") + U(road_rows[r][c]), U(road_rows[r][c]), r, c);
    }
  }
  const QString junk = t.Group(U("分组框13"), QString(), 2, 1, 0);
  t.Add(junk, K::Label, {}, U("垃圾大底"), 0, 0);
  t.Add(junk, Own::CountLabel, U("标签2"), {}, 0, 1);
  t.Add(junk, K::Button, U("按钮_清空垃圾大底"), U("清空"), 0, 2);
  t.Add(junk, K::Memo, U("编辑框_垃圾大底"), {}, 1, 0, 3);
  // The hidden 编辑框_号码 starts out holding ThreeStarUniverseBoxText().
  t.Add(junk, Own::WorkingBox, U("编辑框_号码"), U(threestar::ThreeStarUniverseBoxText()), 2, 0);

  // Page 3 "两码常规".
  const QString position_pairs = t.Group(U("分组框11"), U("杀二码组合"), 3, 0, 0);
  const char* pair_rows[] = {"百 十", "百 个 位", "十 个 位"};
  const char* combo_texts[] = {"百 十", "百 个", "十 个"};
  // Each position pair gets a read-only line 编辑框21..23 and a combo 组合框1..3 whose shown text starts
  // as the pair's caption.
  for (int r = 0; r < 3; ++r) {
    t.Add(position_pairs, K::Label, {}, U(pair_rows[r]), r, 0);
    t.Add(position_pairs, K::LineReadOnly, N("编辑框", 21 + r), {}, r, 1);
    t.Add(position_pairs, Own::PairCombo, N("组合框", 1 + r), U(combo_texts[r]), r, 2);
  }
  t.Add(position_pairs, K::Button, U("按钮5"), U("清"), 3, 2);
  // Shares page 3, row 0 with the previous group, in column 1.
  const QString junk_digits = t.Group(U("分组框10"), U("垃圾复式过滤"), 3, 0, 1);
  const char* junk_rows[] = {"百", "十 位", "个 位"};
  for (int r = 0; r < 3; ++r) {
    t.Add(junk_digits, K::Label, {}, U(junk_rows[r]), r, 0);
    t.Add(junk_digits, K::Line, N("编辑框", 16 + r), {}, r, 1);
  }
  t.Add(junk_digits, K::Button, U("按钮6"), U("清"), 3, 1);
  const std::pair<const char*, const char*> keep_groups[] = {{"定百十与百个两码合数", "百十与百个"},
                                                             {"定百十与十个两码合数", "百十与十个"},
                                                             {"定百个与十个两码合数", "百个与十个"}};
  // Groups 分组框17..19 fill page 3, rows 1..3. Each has ten boxes named prefix + 0..9 in row 0 and
  // three 必出 boxes spanning three columns at 0, 3 and 6, e.g. 选择框_百十与百个合数出2个.
  for (int g = 0; g < 3; ++g) {
    const QString keep = t.Group(N("分组框", 17 + g), U(keep_groups[g].first), 3, 1 + g, 0);
    const QString prefix = U("选择框_") + U(keep_groups[g].second) + U("合数");
    TailRow(t, keep, prefix, 0, 0);
    for (int c = 0; c < 3; ++c) {
      t.Add(keep, K::Check, prefix + U("出") + Digit(c) + U("个"), U("必出") + Digit(c) + U("个"), 1, c * 3,
            3);
    }
  }

  // Page 4 "号码交集".
  const QString a = t.Group(U("分组框14"), U("A"), 4, 0, 0);
  t.Add(a, K::Memo, U("编辑框_A"), {}, 0, 0);
  t.Add(a, Own::CountLabel, U("标签19"), {}, 1, 0);
  const QString b = t.Group(U("分组框15"), U("B"), 4, 0, 1);
  t.Add(b, K::Memo, U("编辑框_B"), {}, 0, 0);
  t.Add(b, Own::CountLabel, U("标签23"), {}, 1, 0);
  // The buttons span both boxes, so that A and B share the page's width equally.
  const QString ab_buttons = t.Area(U("ab_buttons_area"), 4, 1, 0, 2);
  const std::pair<const char*, const char*> buttons[] = {{"A排除B", "A排除B"},
                                                         {"按钮8", "B排除A"},
                                                         {"按钮9", "AB合并"},
                                                         {"按钮10", "AB交集"},
                                                         {"按钮AB全清", "AB全清"}};
  // col is reused from the mixed group, so it is reset here.
  col = 0;
  for (const auto& [name, caption] : buttons) t.Add(ab_buttons, K::Button, U(name), U(caption), 0, col++);
  return t.Finish();
}

}  // namespace

// Index i of this list is page i for every page number passed to Group, Area and PageName.
QStringList PageTitles() {
  return {U("基本组建"), U("常规设置"), U("更多设置"), U("两码常规"), U("号码交集")};
}

const std::vector<ControlRow>& ThreeStarLayout() {
  // Built on the first call and kept for the program's life; C++ makes this static initialisation
  // thread-safe.
  static const std::vector<ControlRow> layout = MakeLayout();
  return layout;
}

ControlMap BuildThreeStarLayout(QWidget* window) {
  // The controls stand on a page that the window scrolls when it is smaller than they need.
  auto* content = new QWidget(window);
  // BuildControls creates every row under content; only the four top-level widgets are then placed
  // here.
  ControlMap made = BuildControls(content, ThreeStarLayout());
  auto* outer = new QVBoxLayout(content);
  auto* areas = new QHBoxLayout();
  outer->addLayout(areas, 1);
  // Stretch factors 1 : 4 : 1 give the tab control four times the spare width of each side area.
  areas->addWidget(made.Find(U("分组框20")), 1);
  areas->addWidget(made.Find(kTabs), 4);
  areas->addWidget(made.Find(kResultArea), 1);
  outer->addWidget(made.Find(kProgress));
  ScrollWhenCramped(window, content);
  // It opens at least as large as the page, so scroll bars appear only where the screen has no
  // room for it.
  window->resize(window->size().expandedTo(content->minimumSizeHint()));
  return made;
}

}  // namespace lq::ui::three_star_layout
