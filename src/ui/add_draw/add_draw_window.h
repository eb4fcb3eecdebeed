#pragma once
// AddDrawWindow ("添加号码"): one draw typed by hand is appended to the draw list, the list is
// sorted newest first, the newest draw announced and every plan reloaded and recomputed. The
// window stays open after each addition; nothing typed is checked.
#include <QDialog>
#include <functional>
#include <string>

#include "core/jobs/job_runner.h"
#include "core/state/app_state.h"

class QLineEdit;
class QPushButton;

namespace lq::ui {

struct AddDrawServices {
  AppState* state = nullptr;
  JobRunner* runner = nullptr;
  // AnnounceLatestDraw with row 0's number (empty: nothing). Defaults to the voice announcer.
  std::function<void(const std::string& newest_number)> announce;
  // LoadPlanSettings on the main thread.
  std::function<void(const CancelToken&)> load_plan_settings;
};

class AddDrawWindow : public QDialog {
  Q_OBJECT
 public:
  explicit AddDrawWindow(AddDrawServices services, QWidget* parent = nullptr);

  // 按钮1: asks "确定添加号码？" and on Yes queues the addition as a main-thread job.
  void AddDrawManually();

 private:
  void OnAddDrawWindowCreated();
  AddDrawServices services_;
  QLineEdit* period_box_;
  QLineEdit* number_box_;
  QPushButton* add_button_;
};

// The addition itself (a main-thread job): append, sort, announce, reload the plans.
void AddDrawToList(const AddDrawServices& services, const std::string& period, const std::string& number,
                   const CancelToken& cancel);

}  // namespace lq::ui
