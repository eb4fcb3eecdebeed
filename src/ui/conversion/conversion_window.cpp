#include "ui/conversion/conversion_window.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QTabWidget>
#include <QVBoxLayout>
#include <vector>

#include "tools/twostar/conversion.h"
#include "tools/twostar/number_list.h"
#include "ui/common/control_table.h"
#include "ui/common/message_box.h"

namespace lq::ui {

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

using K = ControlKind;

std::vector<ControlRow> ConversionLayout() {
  const QString tabs = S("高级选择夹2"), p1 = S("页_二星转换三星"), p2 = S("页_二星三星交集");
  // Places inside the pages, below the page tabs; the count labels are as wide as
  // "大底注数：10000注！" needs.
  return {
      {K::Tabs, tabs, {}, {0, 0, 638, 480}, {}},
      {K::Page, p1, tabs, {}, S("二星转换三星")},
      {K::Group, S("分组框9"), p1, {2, 2, 235, 420}, {}},
      {K::Button, S("按钮6"), S("分组框9"), {4, 9, 44, 24}, S("清空")},
      {K::Button, S("按钮15"), S("分组框9"), {50, 9, 44, 24}, S("复制")},
      {K::Label, S("透明标签8"), S("分组框9"), {96, 9, 137, 24}, {}},
      {K::Memo, S("编辑框4"), S("分组框9"), {3, 37, 229, 375}, {}},
      {K::Group, S("分组框10"), p1, {396, 2, 235, 420}, {}},
      {K::Button, S("按钮7"), S("分组框10"), {4, 9, 44, 24}, S("清空")},
      {K::Button, S("按钮16"), S("分组框10"), {50, 9, 44, 24}, S("复制")},
      {K::Label, S("透明标签7"), S("分组框10"), {96, 9, 137, 24}, {}},
      {K::Memo, S("编辑框5"), S("分组框10"), {3, 37, 229, 375}, {}},
      {K::Button, S("按钮4"), p1, {272, 86, 91, 32}, S("<=二星转三星")},
      {K::Button, S("按钮3"), p1, {272, 145, 91, 32}, S("三星转二星=>")},
      {K::Button, S("按钮8"), p1, {272, 193, 91, 32}, S("全部清空")},

      {K::Page, p2, tabs, {}, S("二星=三星交集")},
      {K::Group, S("分组框11"), p2, {4, 3, 235, 414}, S("三星")},
      {K::Button, S("按钮9"), S("分组框11"), {3, 19, 44, 24}, S("清空")},
      {K::Button, S("按钮17"), S("分组框11"), {47, 19, 44, 24}, S("复制")},
      {K::Label, S("透明标签9"), S("分组框11"), {180, 19, 48, 24}, {}},
      {K::Memo, S("编辑框6"), S("分组框11"), {2, 48, 230, 356}, {}},
      {K::Group, S("分组框12"), p2, {383, 3, 235, 174}, S("二星")},
      {K::Button, S("按钮10"), S("分组框12"), {8, 15, 44, 24}, S("清空")},
      {K::Button, S("按钮18"), S("分组框12"), {54, 15, 44, 24}, S("复制")},
      {K::Label, S("透明标签10"), S("分组框12"), {193, 15, 39, 24}, {}},
      {K::Memo, S("编辑框7"), S("分组框12"), {2, 44, 230, 118}, {}},
      {K::Group, S("分组框13"), p2, {239, 177, 390, 247}, {}},
      {K::Button, S("按钮14"), S("分组框13"), {8, 10, 80, 24}, S("复制大底")},
      {K::Button, S("按钮13"), S("分组框13"), {128, 10, 80, 24}, S("清空")},
      {K::Label, S("透明标签13"), S("分组框13"), {212, 14, 62, 16}, S("交集结果")},
      {K::Label, S("透明标签14"), S("分组框13"), {276, 12, 100, 24}, {}},
      {K::Memo, S("编辑框8"), S("分组框13"), {2, 36, 375, 204}, {}},
      {K::Button, S("按钮11"), p2, {268, 51, 91, 32}, S("开始交集")},
      {K::Button, S("按钮12"), p2, {268, 95, 91, 32}, S("全部清空")},
  };
}

struct CopyButton {
  const char* button;
  const char* box;
  MessageIcon icon;
};
const CopyButton kCopyButtons[] = {
    {"按钮15", "编辑框4", MessageIcon::Information}, {"按钮16", "编辑框5", MessageIcon::Information},
    {"按钮17", "编辑框6", MessageIcon::None},        {"按钮18", "编辑框7", MessageIcon::None},
    {"按钮14", "编辑框8", MessageIcon::None},
};

struct ClearButton {
  const char* button;
  const char* box;
  const char* label;
};
const ClearButton kClearButtons[] = {
    {"按钮6", "编辑框4", "透明标签8"},   {"按钮7", "编辑框5", "透明标签7"},
    {"按钮9", "编辑框6", "透明标签9"},   {"按钮10", "编辑框7", "透明标签10"},
    {"按钮13", "编辑框8", "透明标签14"},
};

struct ClearPage {
  const char* button;
  std::vector<const char*> boxes;  // the clear buttons run in order
};
const ClearPage kClearPages[] = {
    {"按钮8", {"按钮6", "按钮7"}},
    {"按钮12", {"按钮13", "按钮9", "按钮10"}},
};

}  // namespace

ConversionWindow::ConversionWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("ConversionWindow"));
  setWindowTitle(S("蓝晴雨|二星三星交集|转换工具 "));
  setGeometry(50, 50, 638, 480);
  controls_ = BuildControls(this, ConversionLayout());
  // The tab control fills the window, also where a fractional scale factor makes the window a
  // pixel narrower than asked for.
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(controls_.As<QTabWidget>(S("高级选择夹2")));
  controls_.As<QTabWidget>(S("高级选择夹2"))->setTabToolTip(1, S("二星是三星交集"));

  auto on_click = [this](const QString& button, auto handler) { controls_.OnClick(button, this, handler); };
  on_click(S("按钮4"), [this] { TwoStarToThreeStar(); });
  on_click(S("按钮3"), [this] { ThreeStarToTwoStar(); });
  on_click(S("按钮11"), [this] { IntersectThreeStarWithTwoStar(); });
  for (const auto& c : kCopyButtons) {
    const QString b = S(c.button);
    on_click(b, [this, b] { CopyResultToClipboard(b); });
  }
  for (const auto& c : kClearButtons) {
    const QString b = S(c.button);
    on_click(b, [this, b] { ClearConversionBox(b); });
  }
  for (const auto& c : kClearPages) {
    const QString b = S(c.button);
    on_click(b, [this, b] { ClearConversionPage(b); });
  }
}

void ConversionWindow::TwoStarToThreeStar() {
  SetText(S("编辑框4"), twostar::TwoStarToThreeStar(Text(S("编辑框5"))));
  SetText(S("透明标签8"), twostar::ConversionCountText(twostar::CountItems(Text(S("编辑框4")))));
}

void ConversionWindow::ThreeStarToTwoStar() {
  SetText(S("编辑框5"), twostar::ThreeStarToTwoStar(Text(S("编辑框4"))));
  SetText(S("透明标签7"), twostar::ConversionCountText(twostar::CountItems(Text(S("编辑框5")))));
}

void ConversionWindow::IntersectThreeStarWithTwoStar() {
  const auto result = twostar::IntersectThreeStarWithTwoStar(Text(S("编辑框6")), Text(S("编辑框7")));
  if (!result) return;
  SetText(S("编辑框8"), *result);
  SetText(S("透明标签14"), twostar::IntersectionCountText(twostar::CountItems(Text(S("编辑框8")))));
}

void ConversionWindow::CopyResultToClipboard(const QString& button) {
  for (const auto& c : kCopyButtons) {
    if (S(c.button) != button) continue;
    const std::string text = Text(S(c.box));
    if (text.empty()) {
      ShowMessageBox(this, S("没有可复制的内容！"), S("信息："), c.icon);
      return;
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    ShowMessageBox(this, S("复制成功！"), S("信息："), c.icon);
  }
}

void ConversionWindow::ClearConversionBox(const QString& button) {
  for (const auto& c : kClearButtons)
    if (S(c.button) == button) {
      SetText(S(c.box), "");
      SetText(S(c.label), "");
    }
}

void ConversionWindow::ClearConversionPage(const QString& button) {
  for (const auto& page : kClearPages)
    if (S(page.button) == button)
      for (const char* b : page.boxes) ClearConversionBox(S(b));
}

}  // namespace lq::ui
