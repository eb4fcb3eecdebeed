/*
 * Builds the two-star filter window's controls as a flat list of ControlRow entries, one per
 * control, each with a kind, an object name, the name of its parent (empty for the window itself),
 * a rectangle and a caption. Some rows carry a trailing true. Each parent is pushed before its
 * children, so a builder that walks the list in order always finds the parent already made. Three
 * helpers fill the tab pages 基本设置, 更多设置 and 号码交集 under the tab control 高级选择夹1. TwoStarFilterLayout
 * adds the base list on the left, the result and action groups on the right, and some controls
 * placed at the origin or beyond the window's right edge.
 */
#include "ui/two_star_filter/two_star_filter_layout.h"

namespace lq::ui {

namespace {

// S converts a UTF-8 literal. N appends a decimal number, so N("按钮_十位", 3) gives "按钮_十位3". N2 pads
// the number to two digits, so N2("选择框_和值", 7) gives "选择框_和值07".
QString S(const char* utf8) { return QString::fromUtf8(utf8); }
QString N(const char* prefix, int n) { return QString::fromUtf8(prefix) + QString::number(n); }
QString N2(const char* prefix, int n) {
  return QString::fromUtf8(prefix) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

using K = ControlKind;

void AddBasicPage(std::vector<ControlRow>& r) {
  const QString page = S("页_基本设置");
  r.push_back({K::Page, page, S("高级选择夹1"), {}, S("基本设置")});

  const QString filters = S("分组框17");
  r.push_back({K::Group, filters, page, {4, 2, 350, 44}, {}});
  r.push_back({K::Label, S("透明标签23"), filters, {8, 16, 40, 20}, S("胆码：")});
  r.push_back({K::LineDigits, S("编辑框过滤2"), filters, {48, 14, 110, 22}, {}});
  r.push_back({K::Label, S("透明标签24"), filters, {176, 16, 40, 20}, S("杀码：")});
  r.push_back({K::LineCentered, S("编辑框过滤1"), filters, {216, 14, 110, 22}, {}});
  // Two triples of check boxes are pushed, the suffix 2 ones first, at the same three rectangles
  // (x 8, 78, 148, y 40), with the same captions 必出0个 to 必出2个.
  for (int f : {2, 1})
    for (int c = 0; c < 3; ++c)
      r.push_back({K::Check,
                   S("选择框_出") + QString::number(c) + S("个") + QString::number(f),
                   filters,
                   {8 + c * 70, 40, 70, 20},
                   S("必出") + QString::number(c) + S("个"),
                   true});

  const QString digits = S("分组框2");
  r.push_back({K::Group, digits, page, {4, 48, 350, 68}, {}});
  r.push_back({K::Label, S("透明标签21"), digits, {8, 14, 30, 20}, S("十位")});
  r.push_back({K::Label, S("透明标签22"), digits, {8, 40, 30, 20}, S("个位")});
  const char* rows[2] = {"按钮_十位", "按钮_个位"};
  // The digit buttons sit at x = 42 + d × 26 and y = 14 + row × 26; for example digit 9 of the 个位
  // row is at (276, 40). Each row's 清 button follows at x 310.
  for (int row = 0; row < 2; ++row) {
    for (int d = 0; d < 10; ++d)
      r.push_back(
          {K::Button, N(rows[row], d), digits, {42 + d * 26, 14 + row * 26, 20, 20}, QString::number(d)});
    r.push_back(
        {K::Button, QString::fromUtf8(rows[row]) + S("清"), digits, {310, 14 + row * 26, 30, 20}, S("清")});
  }
  // The transparent labels lie over the buttons and take their clicks.
  for (int row = 0; row < 2; ++row)
    for (int d = 0; d < 10; ++d)
      r.push_back(
          {K::ClickLabel, N("透明标签", row * 10 + d + 1), digits, {42 + d * 26, 14 + row * 26, 20, 20}, {}});

  // Each check box as wide as its number needs; the "清" buttons on the row below.
  auto ten_boxes = [&](const char* group, const char* caption, int y, const char* prefix, const char* clear) {
    // The group is 64 high, so the first one at y 118 ends at 182, just above the second at 184.
    r.push_back({K::Group, S(group), page, {4, y, 350, 64}, S(caption)});
    // 33 pixels per box, so box 9 starts at 303. The 清 button at (316, 38) is on the next row
    // down.
    for (int k = 0; k < 10; ++k)
      r.push_back({K::Check, N(prefix, k), S(group), {6 + k * 33, 18, 33, 20}, QString::number(k)});
    r.push_back({K::Button, S(clear), S(group), {316, 38, 28, 22}, S("清")});
  };
  ten_boxes("分组框16", "杀合尾", 118, "选择框_杀合尾", "按钮_合尾清");
  ten_boxes("分组框6", "杀跨度", 184, "选择框_杀跨度", "按钮_跨度清");

  r.push_back({K::Group, S("分组框5"), page, {4, 250, 350, 88}, S("杀和值")});
  // The sums 0..18 are laid out in rows of seven; sum 18 falls in column 4, row 2, at (194, 62).
  // Captions are zero-padded, "00" to "18".
  for (int s = 0; s < 19; ++s)
    r.push_back({K::Check,
                 N2("选择框_和值", s),
                 S("分组框5"),
                 {6 + (s % 7) * 47, 18 + (s / 7) * 22, 46, 20},
                 QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'))});
  r.push_back({K::Button, S("按钮_和值清"), S("分组框5"), {316, 62, 28, 22}, S("清")});

  r.push_back({K::Group, S("分组框12"), page, {4, 340, 350, 46}, S("杀条件")});
  // Five types in one row at 60-pixel steps, x 6 to 246, leaving room for the 清 button at 316.
  const char* types[] = {"对子", "连号", "杂号", "假对", "假连"};
  for (int i = 0; i < 5; ++i)
    r.push_back({K::Check, S("选择框_") + S(types[i]), S("分组框12"), {6 + i * 60, 18, 58, 20}, S(types[i])});
  r.push_back({K::Button, S("按钮_类型清"), S("分组框12"), {316, 16, 28, 22}, S("清")});
}

void AddMorePage(std::vector<ControlRow>& r) {
  const QString page = S("页_更多设置");
  r.push_back({K::Page, page, S("高级选择夹1"), {}, S("更多设置")});

  r.push_back({K::Group, S("分组框4"), page, {4, 2, 350, 66}, S("杀012路")});
  // The nine patterns "00" to "22" are laid out in rows of five; i = 7 ("21") lands at column 2,
  // row 1, at (106, 40).
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) {
      const int i = x * 3 + y;
      const QString pattern = QString::number(x) + QString::number(y);
      r.push_back({K::Check,
                   S("选择框_路") + pattern,
                   S("分组框4"),
                   {6 + (i % 5) * 50, 18 + (i / 5) * 22, 48, 20},
                   pattern});
    }
  r.push_back({K::Button, S("按钮_012路清"), S("分组框4"), {316, 38, 28, 22}, S("清")});

  // Three alike groups, each 172 wide at its own corner, with four boxes in a 2 × 2 grid 62 apart
  // across and 22 apart down.
  struct ClassGroup {
    const char* group;
    const char* caption;
    const char* boxes[4];
    const char* clear;
    QPoint at;
  } classes[] = {
      {"分组框7", "杀大小", {"大大", "大小", "小大", "小小"}, "按钮_大小清", {4, 70}},
      {"分组框18", "杀单双", {"单单", "单双", "双单", "双双"}, "按钮_单双清", {180, 70}},
      {"分组框19", "杀质合", {"质质", "质合", "合合", "合质"}, "按钮_质合清", {4, 138}},
  };
  for (const auto& g : classes) {
    r.push_back({K::Group, S(g.group), page, {g.at.x(), g.at.y(), 172, 66}, S(g.caption)});
    for (int i = 0; i < 4; ++i)
      r.push_back({K::Check,
                   S("选择框_") + S(g.boxes[i]),
                   S(g.group),
                   {6 + (i % 2) * 62, 18 + (i / 2) * 22, 60, 20},
                   S(g.boxes[i])});
    r.push_back({K::Button, S(g.clear), S(g.group), {136, 38, 28, 22}, S("清")});
  }

  r.push_back({K::Group, S("分组框10"), page, {180, 138, 172, 116}, S("杀垃圾复试")});
  // Three rows 24 apart (y 18, 42, 66), each with a 十位 and a 个位 edit box numbered by k from 1 to
  // 3.
  for (int k = 1; k <= 3; ++k) {
    const int y = 18 + (k - 1) * 24;
    r.push_back({K::Label, N("标签_垃圾十位", k), S("分组框10"), {6, y + 2, 28, 20}, S("十位")});
    r.push_back({K::Line, N("编辑框_垃圾十位", k), S("分组框10"), {34, y, 48, 22}, {}});
    r.push_back({K::Label, N("标签_垃圾个位", k), S("分组框10"), {88, y + 2, 28, 20}, S("个位")});
    r.push_back({K::Line, N("编辑框_垃圾个位", k), S("分组框10"), {116, y, 48, 22}, {}});
  }
  r.push_back({K::Button, S("按钮_复式清"), S("分组框10"), {136, 90, 28, 22}, S("清")});

  r.push_back({K::Group, S("分组框21"), page, {4, 206, 172, 190}, S("杀垃圾单式")});
  r.push_back({K::Memo, S("编辑框_垃圾单式"), S("分组框21"), {4, 18, 164, 140}, {}});
  r.push_back({K::Label, S("透明标签25"), S("分组框21"), {4, 162, 120, 22}, {}});
  r.push_back({K::Button, S("按钮_复式清1"), S("分组框21"), {136, 162, 28, 22}, S("清")});
}

void AddSetsPage(std::vector<ControlRow>& r) {
  const QString page = S("页_号码交集");
  r.push_back({K::Page, page, S("高级选择夹1"), {}, S("号码交集")});
  // The A and B groups stand side by side, 172 wide each at x 4 and 180, with their four operation
  // buttons and the clear-all button below them.
  r.push_back({K::Group, S("分组框14"), page, {4, 2, 172, 320}, S("A")});
  r.push_back({K::Memo, S("编辑框_A"), S("分组框14"), {4, 18, 164, 272}, {}});
  r.push_back({K::Label, S("标签19"), S("分组框14"), {4, 294, 164, 22}, {}});
  r.push_back({K::Group, S("分组框15"), page, {180, 2, 172, 320}, S("B")});
  r.push_back({K::Memo, S("编辑框_B"), S("分组框15"), {4, 18, 164, 272}, {}});
  r.push_back({K::Label, S("标签23"), S("分组框15"), {4, 294, 164, 22}, {}});
  r.push_back({K::Button, S("A排除B"), page, {4, 330, 84, 26}, S("A排除B")});
  r.push_back({K::Button, S("按钮8"), page, {92, 330, 84, 26}, S("B排除A")});
  r.push_back({K::Button, S("按钮9"), page, {180, 330, 84, 26}, S("AB合并")});
  r.push_back({K::Button, S("按钮10"), page, {268, 330, 84, 26}, S("AB交集")});
  r.push_back({K::Button, S("按钮AB全清"), page, {4, 362, 348, 26}, S("AB全清")});
}

}  // namespace

// The window's own columns: the 大底 group at x 2 (118 wide), the tab control at x 122 (364 wide),
// and the result and action groups at x 488 (131 wide).
std::vector<ControlRow> TwoStarFilterLayout() {
  std::vector<ControlRow> r;
  r.push_back({K::Group, S("分组框13"), {}, {2, 2, 118, 390}, S("大底")});
  r.push_back({K::Memo, S("编辑框2"), S("分组框13"), {4, 18, 110, 340}, {}});
  r.push_back({K::Label, S("标签11"), S("分组框13"), {4, 362, 110, 22}, {}});
  r.push_back({K::Button, S("按钮1"), {}, {16, 398, 90, 28}, S("打开文本")});

  r.push_back({K::Tabs, S("高级选择夹1"), {}, {122, 2, 364, 428}, {}});
  AddBasicPage(r);
  AddMorePage(r);
  AddSetsPage(r);

  // The working boxes of a run lie inside the result box's area, under it, never shown.
  r.push_back({K::Group, S("分组框1"), {}, {488, 2, 131, 330}, S("缩水结果")});
  // All three memos share one rectangle; only 编辑框过程2 is pushed without the trailing true.
  r.push_back({K::Memo, S("编辑框过程"), S("分组框1"), {4, 18, 123, 280}, {}, true});
  r.push_back({K::Memo, S("编辑框过程1"), S("分组框1"), {4, 18, 123, 280}, {}, true});
  r.push_back({K::Memo, S("编辑框过程2"), S("分组框1"), {4, 18, 123, 280}, {}});
  r.push_back({K::Label, S("标签_显示组数"), S("分组框1"), {4, 302, 123, 22}, {}});

  r.push_back({K::Group, S("分组框20"), {}, {488, 334, 131, 96}, {}});
  r.push_back({K::Button, S("按钮_缩水"), S("分组框20"), {6, 14, 58, 32}, S("缩水")});
  r.push_back({K::Button, S("按钮_复制大底"), S("分组框20"), {68, 14, 58, 32}, S("复制")});
  r.push_back({K::Button, S("按钮_全清"), S("分组框20"), {6, 54, 120, 32}, S("全清")});

  // A 10 × 10 memo and a check box at the window's origin, both with the trailing true.
  r.push_back({K::Memo, S("编辑框_号码"), {}, {0, 0, 10, 10}, {}, true});
  r.push_back({K::Check, S("选择框_大底"), {}, {0, 0, 60, 20}, S("大底"), true});

  // Two 胆码 groups beyond the window's right edge, never shown: their "清" buttons are out
  // of reach.
  r.push_back({K::Group, S("分组框11"), {}, {946, 10, 100, 60}, S("胆码"), true});
  r.push_back({K::Button, S("超级按钮1"), S("分组框11"), {10, 24, 40, 24}, S("清")});
  r.push_back({K::Group, S("分组框3"), {}, {946, 80, 100, 60}, S("胆码"), true});
  r.push_back({K::Button, S("超级按钮2"), S("分组框3"), {10, 24, 40, 24}, S("清")});
  return r;
}

}  // namespace lq::ui
