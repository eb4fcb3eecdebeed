#pragma once
// The eight controls every plan kind has on its page of the main window, built from the
// kind's row of the kind table by one routine.
#include <functional>

#include "core/kinds/plan_kind.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace lq::ui {

struct KindControls {
  const PlanKindInfo* kind = nullptr;
  QPlainTextEdit* plan_box = nullptr;  // 编辑框_<kind>
  QComboBox* periods = nullptr;        // 组合框_期数_<kind>: "1".."20"
  QComboBox* codes = nullptr;          // 组合框_码数_<kind>: "1".."9"
  QComboBox* accuracy = nullptr;       // 正确率_<kind>: "10".."90", "95"
  QPushButton* search = nullptr;       // 按钮_搜索公式_<kind> "搜索"
  QPushButton* save = nullptr;         // 按钮_保存设置_<kind> "保存设置"
  QPushButton* refresh = nullptr;      // 按钮_刷新计划_<kind> "刷新"
  QCheckBox* favourite = nullptr;      // 选择框_搜藏夹_<kind> "添加群发"
};

// Connection points of the six per-kind handler families. Each one is called on the main
// thread with the kind's table row, after the control's new selection or tick has been
// written into the shared state. Empty functions do nothing.
struct KindHandlers {
  std::function<void(const PlanKindInfo&)> search;             // 按钮_搜索公式_<kind> clicked
  std::function<void(const PlanKindInfo&)> save;               // 按钮_保存设置_<kind> clicked
  std::function<void(const PlanKindInfo&)> refresh;            // 按钮_刷新计划_<kind> clicked
  std::function<void(const PlanKindInfo&)> periods_selected;   // 组合框_期数_<kind> selected
  std::function<void(const PlanKindInfo&)> codes_selected;     // 组合框_码数_<kind> selected
  std::function<void(const PlanKindInfo&)> favourite_clicked;  // 选择框_搜藏夹_<kind> clicked
};

// Builds the kind's page: the row of labelled combo boxes, buttons and check box above the
// plan box, with the starting selections of the kind's row.
KindControls BuildKindPage(const PlanKindInfo& kind, QWidget* page);

}  // namespace lq::ui
