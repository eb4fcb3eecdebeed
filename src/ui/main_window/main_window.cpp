#include "ui/main_window/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "ui/common/message_box.h"
#include "ui/common/program_end.h"
#include "ui/main_window/draw_list_view.h"
#include "ui/main_window/round_follow.h"

namespace lq::ui {

namespace {

struct ToolWindowTraits {
  bool owned_by_main;
  bool modal;
};

constexpr ToolWindowTraits kToolWindows[kToolWindowCount] = {
    {false, true},   // Settings
    {false, true},   // AddDraw
    {true, false},   // ThreeStarFilter
    {true, false},   // TwoStarFilter
    {false, false},  // Conversion
    {false, false},  // BetCalculator
    {false, false},  // GroupSend
    {false, true},   // DrawSources
    {false, false},  // TrendChart
};

constexpr Qt::WindowFlags kOwnedWindowFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                              Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

// The caption the window takes at start-up.
const char kCaption[] = "重庆时时彩计划";

void CallKindHandler(const std::function<void(const PlanKindInfo&)>& handler, const PlanKindInfo& kind) {
  if (handler) handler(kind);
}

// A combo box shows a stored index: past the last item selects the last, below 0 none.
void ShowIndex(QComboBox* combo, int index) {
  const int shown = PlanSettings::ShownIndex(index, combo->count());
  if (combo->currentIndex() != shown) combo->setCurrentIndex(shown);
}

}  // namespace

MainWindow::MainWindow(AppState& state, JobRunner& runner, ProgramSettings settings, QWidget* parent)
    : QMainWindow(parent), state_(state), runner_(runner), settings_(std::move(settings)) {
  setObjectName(QStringLiteral("MainWindow"));
  setAttribute(Qt::WA_DeleteOnClose);  // every way of closing destroys the window and what it owns
  resize(848, 727);
  BuildMenus();
  BuildLayout();
  BuildStatusBar();
  // The window opens as wide as its content and its status bar's one row, so scroll bars and
  // a second status row appear only where the screen has no room for them.
  if (auto* scroll = qobject_cast<QScrollArea*>(centralWidget()); scroll && scroll->widget())
    resize(size().expandedTo(
        QSize(std::max(scroll->widget()->minimumSizeHint().width(), statusBar()->sizeHint().width()), 0)));
  listener_id_ = state_.AddListener([this](std::uint32_t changes) { ScheduleRefresh(changes); });
  RefreshFromState(kChangeAll);
}

MainWindow::~MainWindow() { state_.RemoveListener(listener_id_); }

void MainWindow::SetToolWindowFactory(ToolWindow which, ToolWindowFactory factory) {
  tool_factories_[static_cast<std::size_t>(which)] = std::move(factory);
}

// ---- start-up and ways of closing ----

void MainWindow::OnMainWindowCreated() {
  setWindowTitle(QString::fromUtf8(kCaption));
  database_opening_ = true;
  QPointer<MainWindow> self(this);
  auto rest = [self] {
    // The remaining steps belong to the program's life: once it has begun to end (the window
    // closed during the version check, an accepted update, any other end) they never run.
    if (!self || ProgramEnding()) return;
    if (self->hooks_.open_database) self->hooks_.open_database();
    // A job after the opening's job: what waited for the database runs now.
    self->runner_.PostMain("设置数据库已打开", [self](const CancelToken&) {
      if (!self) return;
      self->database_opening_ = false;
      std::vector<std::function<void()>> waiting;
      waiting.swap(self->after_database_opened_);
      for (const auto& call : waiting) call();
    });
    self->StartDrawUpdate();
  };
  if (hooks_.version_check) {
    hooks_.version_check(rest);
  } else {
    rest();
  }
}

void MainWindow::WhenSettingsDatabaseOpened(std::function<void()> call) {
  if (!call) return;
  if (database_opening_) {
    after_database_opened_.push_back(std::move(call));
    return;
  }
  call();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (close_without_question_ ||
      ShowMessageBox(this, QStringLiteral("您确定关闭程序？"), QStringLiteral("关闭软件"),
                     MessageIcon::Question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
    if (hooks_.closing) hooks_.closing();
    event->accept();
    return;
  }
  close_without_question_ = false;
  event->ignore();
}

// ---- accessors ----

const KindControls& MainWindow::Kind(int record) const {
  return kinds_.at(static_cast<std::size_t>(record - 1));
}

QPlainTextEdit* MainWindow::FavouritesBox(FavouritesText which) const {
  return favourites_boxes_[static_cast<std::size_t>(which)];
}

QTabWidget* MainWindow::InnerTab(std::string_view name) const {
  const auto it = inner_tabs_.find(name);
  return it == inner_tabs_.end() ? nullptr : it->second;
}

QWidget* MainWindow::ToolWindowOpen(ToolWindow which) const {
  return tool_windows_[static_cast<std::size_t>(which)].Window();
}

int MainWindow::ShownKindRecord() const {
  const QWidget* page = main_tab_->currentWidget();
  if (page == nullptr) return 0;
  for (const auto& [name, inner] : inner_tabs_) {
    if (!page->isAncestorOf(inner)) continue;
    for (const PlanKindInfo& kind : PlanKinds())
      if (kind.tab == name && kind.page_index == inner->currentIndex()) return kind.record;
  }
  return 0;
}

// ---- tool windows ----

QWidget* MainWindow::OpenToolWindow(ToolWindow which) {
  const auto i = static_cast<std::size_t>(which);
  const ToolWindowFactory& factory = tool_factories_[i];
  if (!factory) return nullptr;  // its window does not exist yet: the command stays inert
  const ToolWindowTraits traits = kToolWindows[i];
  WindowSlot& slot = tool_windows_[i];
  QWidget* owner = traits.owned_by_main ? this : nullptr;
  QWidget* window = slot.ShowOrRaise([&]() -> QWidget* {
    QWidget* made = factory(owner);
    if (made == nullptr) return nullptr;
    if (owner != nullptr && made->parentWidget() != owner) made->setParent(owner);
    // An owned window is a dialog of its owner to the window manager (WM_TRANSIENT_FOR names
    // the owner), so it stays above the main window; it keeps its minimise and maximise boxes.
    // Changing the flags would take the window's place for that of its frame: it keeps its own.
    const QRect placed = made->geometry();
    const bool moved = made->testAttribute(Qt::WA_Moved);
    made->setWindowFlags(owner != nullptr ? kOwnedWindowFlags : made->windowFlags() | Qt::Window);
    if (moved) made->setGeometry(placed);
    if (traits.modal) made->setWindowModality(Qt::ApplicationModal);
    return made;
  });
  if (traits.modal) {
    // Runs until the window is closed; the window deletes itself then.
    if (auto* dialog = qobject_cast<QDialog*>(window); dialog != nullptr && !dialog->isHidden())
      dialog->exec();
    return slot.Window();
  }
  return window;
}

// ---- draw-list group ----

void MainWindow::StartDrawUpdate() {
  if (hooks_.start_draw_update) hooks_.start_draw_update();
}

void MainWindow::OnAddDrawClicked() { OpenToolWindow(ToolWindow::AddDraw); }

void MainWindow::OnManualUpdateClicked() {
  runner_.PostMain("手动更新", [state = &state_](const CancelToken&) { state->DeleteAllDraws(); });
  StartDrawUpdate();
}

void MainWindow::OnLotteryComboSelected() { StartDrawUpdate(); }

void MainWindow::OnUpdateTimer() { StartDrawUpdate(); }

void MainWindow::OnDrawListDoubleClicked() {
  const int row = draw_list_->SelectedRow();
  if (row < 0) return;  // no selection: nothing to delete
  const Draw shown = draw_list_->ShownDraw(row);
  // The list may have changed since the view last showed it (an update inserts at the top):
  // delete the row the user saw.
  runner_.PostMain("删除开奖号码", [state = &state_, row, shown](const CancelToken&) {
    state->Write(kChangeDraws, [&](StateData& d) {
      const auto& rows = d.draws.Rows();
      auto matches = [&](int r) {
        return d.draws.Period(r) == shown.period && d.draws.Number(r) == shown.number;
      };
      if (matches(row)) {
        d.draws.DeleteRow(row);
        return;
      }
      for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        if (matches(r)) {
          d.draws.DeleteRow(r);
          return;
        }
    });
  });
}

// ---- kind controls: the control's new value goes into the state, then the handler ----

void MainWindow::ConnectKind(KindControls& c) {
  const PlanKindInfo& kind = *c.kind;
  const int record = kind.record;
  connect(c.periods, &QComboBox::activated, this, [this, &kind, record](int index) {
    state_.SetPeriodIndex(record, index);
    CallKindHandler(kind_handlers_.periods_selected, kind);
  });
  connect(c.codes, &QComboBox::activated, this, [this, &kind, record](int index) {
    state_.SetCodeIndex(record, index);
    CallKindHandler(kind_handlers_.codes_selected, kind);
  });
  connect(c.accuracy, &QComboBox::activated, this,
          [this, record](int index) { state_.SetAccuracyIndex(record, index); });
  connect(c.favourite, &QCheckBox::clicked, this, [this, &kind, record](bool ticked) {
    state_.SetFavourite(record, ticked);
    CallKindHandler(kind_handlers_.favourite_clicked, kind);
  });
  connect(c.search, &QPushButton::clicked, this,
          [this, &kind] { CallKindHandler(kind_handlers_.search, kind); });
  connect(c.save, &QPushButton::clicked, this, [this, &kind] { CallKindHandler(kind_handlers_.save, kind); });
  connect(c.refresh, &QPushButton::clicked, this,
          [this, &kind] { CallKindHandler(kind_handlers_.refresh, kind); });
}

// ---- state to widgets ----

void MainWindow::ScheduleRefresh(std::uint32_t changes) {
  pending_changes_.fetch_or(changes);
  if (refresh_scheduled_.exchange(true)) return;
  to_window_([this] { ApplyScheduledRefresh(); });
}

void MainWindow::ApplyScheduledRefresh() {
  refresh_scheduled_ = false;
  const std::uint32_t changes = pending_changes_.exchange(0);
  if (changes != kChangeNone) RefreshFromState(changes);
}

namespace {

// The parts of the state that a refresh of `changes` shows, copied under one lock; the rest of
// the copy keeps its starting values. The draws are shared, not copied.
StateData CopyForRefresh(const AppState& state, std::uint32_t changes) {
  StateData d;
  state.Read([&](const StateData& s) {
    d.last_seen_period = s.last_seen_period;
    if (changes & kChangeDraws) d.draws = s.draws;
    if (changes & kChangeStatus) {
      d.status_period = s.status_period;
      d.status_number = s.status_number;
    }
    if (changes & kChangePlanTexts) d.plan_texts = s.plan_texts;
    if (changes & kChangePlanSettings) d.plans = s.plans;
    if (changes & kChangeFavourites) d.favourites_shown = s.favourites_shown;
    if (changes & kChangeMirrors) d.mirrors = s.mirrors;
    if (changes & kChangeUpdateTimer) d.update_timer_ms = s.update_timer_ms;
    if (changes & kChangeDrawGroup) {
      d.announce_draws = s.announce_draws;
      d.lottery_text = s.lottery_text;
    }
  });
  return d;
}

}  // namespace

void MainWindow::RefreshFromState(std::uint32_t changes) {
  const StateData d = CopyForRefresh(state_, changes);
  if (d.last_seen_period != shown_last_seen_period_) {
    // A new draw: every box follows its open round again.
    shown_last_seen_period_ = d.last_seen_period;
    for (RoundFollower* follower : plan_followers_)
      if (follower != nullptr) follower->NewDraw();
    for (RoundFollower* follower : favourites_followers_)
      if (follower != nullptr) follower->NewDraw();
  }
  if (changes & kChangeDraws) draw_list_->ShowDraws(d.draws);
  if (changes & kChangeStatus) {
    status_parts_[2]->setText(QString::fromStdString(d.status_period));
    status_parts_[4]->setText(QString::fromStdString(d.status_number));
  }
  for (const KindControls& c : kinds_) {
    const int record = c.kind->record;
    if (changes & kChangePlanTexts) {
      plan_followers_[static_cast<std::size_t>(record - 1)]->ShowText(d.PlanText(record));
    }
    if (changes & kChangePlanSettings) {
      const PlanSettings& plan = d.Plan(record);
      const QSignalBlocker b1(c.periods), b2(c.codes), b3(c.accuracy), b4(c.favourite);
      ShowIndex(c.periods, plan.period_index);
      ShowIndex(c.codes, plan.code_index);
      ShowIndex(c.accuracy, plan.accuracy_index);
      c.favourite->setChecked(plan.favourite);
    }
  }
  if (changes & kChangeFavourites) {
    for (std::size_t i = 0; i < favourites_boxes_.size(); ++i) {
      const QString text = QString::fromStdString(d.favourites_shown[i]);
      QPlainTextEdit* box = favourites_boxes_[i];
      if (box->toPlainText() == text) continue;
      const QSignalBlocker blocker(box);
      favourites_followers_[i]->ShowText(text);
    }
  }
  if (changes & kChangeMirrors) {
    for (const auto& [name, edit] : mirrors_) {
      const QString text = QString::fromStdString(*d.mirrors.ByControlName(name));
      if (edit->text() != text) edit->setText(text);
    }
  }
  if (changes & kChangeUpdateTimer) {
    if (d.update_timer_ms <= 0)
      update_timer_->stop();
    else if (!update_timer_->isActive() || update_timer_->interval() != d.update_timer_ms)
      update_timer_->start(d.update_timer_ms);
  }
  if (changes & kChangeDrawGroup) {
    const QSignalBlocker blocker(voice_check_);
    voice_check_->setChecked(d.announce_draws);
    lottery_combo_->setItemText(0, QString::fromStdString(d.lottery_text));
  }
}

}  // namespace lq::ui
