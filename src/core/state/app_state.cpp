/*
 * Holds the program's shared state in one StateData and hands it out only through small accessors,
 * each running one lambda through Read or Write so that a read or change happens as one step.
 * Every setter passes Write a change flag naming the part it touched, such as kChangeDraws or
 * kChangePlanSettings. Listeners live in a separate list under listeners_mutex_, and Notify passes
 * the changed flags to each of them.
 */
#include "core/state/app_state.h"

namespace lq {

// Returns a copy of the whole state taken under mutex_, so the caller can read it without further
// locking.
StateData AppState::Snapshot() const {
  std::lock_guard lock(mutex_);
  return data_;
}

int AppState::AddListener(Listener listener) {
  std::lock_guard lock(listeners_mutex_);
  // Ids come from a counter and are never handed out twice by this code; RemoveListener with an
  // unknown id changes nothing.
  const int id = next_listener_id_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void AppState::RemoveListener(int id) {
  std::lock_guard lock(listeners_mutex_);
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void AppState::Notify(std::uint32_t changes) {
  // An empty change set calls no listener.
  if (changes == kChangeNone) return;
  std::lock_guard lock(listeners_mutex_);
  const auto listeners = listeners_;  // a listener may add or remove listeners
  // Listeners are called in the order they were added, and an empty std::function is skipped.
  for (const auto& [id, listener] : listeners)
    if (listener) listener(changes);
}

// ---- DrawList ----
int AppState::DrawCount() const {
  return Read([](const StateData& d) { return d.draws.RowCount(); });
}
std::string AppState::DrawCell(int row, int column) const {
  return Read([&](const StateData& d) { return d.draws.CellText(row, column); });
}
int AppState::InsertDraw(int position, Draw draw) {
  // The position returned by the draw list's InsertDraw is passed back unchanged.
  return Write(kChangeDraws, [&](StateData& d) { return d.draws.InsertDraw(position, std::move(draw)); });
}
void AppState::SetDrawCell(int row, int column, std::string text) {
  Write(kChangeDraws, [&](StateData& d) { d.draws.SetCellText(row, column, std::move(text)); });
}
void AppState::DeleteDraw(int row) {
  Write(kChangeDraws, [&](StateData& d) { d.draws.DeleteRow(row); });
}
void AppState::DeleteAllDraws() {
  Write(kChangeDraws, [](StateData& d) { d.draws.DeleteAll(); });
}
DrawList AppState::Draws() const {
  // Returns a copy of the list, so later changes do not show in it.
  return Read([](const StateData& d) { return d.draws; });
}

std::string AppState::StartPeriod() const {
  return Read([](const StateData& d) { return d.start_period; });
}
void AppState::SetStartPeriod(std::string period) {
  Write(kChangePeriods, [&](StateData& d) { d.start_period = std::move(period); });
}
std::string AppState::LastSeenPeriod() const {
  return Read([](const StateData& d) { return d.last_seen_period; });
}
void AppState::SetLastSeenPeriod(std::string period) {
  Write(kChangePeriods, [&](StateData& d) { d.last_seen_period = std::move(period); });
}

// ---- Per kind ----
PlanSettings AppState::Plan(int record) const {
  return Read([&](const StateData& d) { return d.Plan(record); });
}
void AppState::SetPeriodIndex(int record, int index) {
  // Plan(record) gives the kind's settings by reference, so one field is changed in place and the
  // plan's other fields stay as they were.
  Write(kChangePlanSettings, [&](StateData& d) { d.Plan(record).period_index = index; });
}
void AppState::SetCodeIndex(int record, int index) {
  Write(kChangePlanSettings, [&](StateData& d) { d.Plan(record).code_index = index; });
}
void AppState::SetAccuracyIndex(int record, int index) {
  Write(kChangePlanSettings, [&](StateData& d) { d.Plan(record).accuracy_index = index; });
}
void AppState::SetFavourite(int record, bool ticked) {
  Write(kChangePlanSettings, [&](StateData& d) { d.Plan(record).favourite = ticked; });
}
std::string AppState::AppliedFormula(int record) const {
  return Read([&](const StateData& d) { return d.Plan(record).applied_formula; });
}
void AppState::SetAppliedFormula(int record, std::string formula) {
  Write(kChangePlanSettings, [&](StateData& d) { d.Plan(record).applied_formula = std::move(formula); });
}
std::string AppState::PlanText(int record) const {
  return Read([&](const StateData& d) { return d.PlanText(record); });
}
void AppState::SetPlanText(int record, std::string text) {
  // Plan texts have their own change flag, so listeners can tell a text change from a settings
  // change.
  Write(kChangePlanTexts, [&](StateData& d) { d.PlanText(record) = std::move(text); });
}

// ---- Mirrors and favourites ----
SettingsMirrors AppState::Mirrors() const {
  return Read([](const StateData& d) { return d.mirrors; });
}
void AppState::SetMirrors(SettingsMirrors mirrors) {
  Write(kChangeMirrors, [&](StateData& d) { d.mirrors = std::move(mirrors); });
}
std::string AppState::FavouritesTextOf(FavouritesText which) const {
  return Read([&](const StateData& d) { return d.favourites_texts[static_cast<std::size_t>(which)]; });
}
std::string AppState::FavouritesShown(FavouritesText which) const {
  return Read([&](const StateData& d) { return d.favourites_shown[static_cast<std::size_t>(which)]; });
}
void AppState::SetFavouritesShown(FavouritesText which, std::string text) {
  Write(kChangeFavourites, [&](StateData& d) { d.FavouritesShownOf(which) = std::move(text); });
}

// ---- Search ----
SearchGlobals AppState::Search() const {
  return Read([](const StateData& d) { return d.search; });
}
int AppState::SearchStopFlag() const {
  return Read([](const StateData& d) { return d.search.stop_flag; });
}
void AppState::SetSearchStopFlag(int flag) {
  // The stop flag is stored in the search globals, so Search() copies it along with the rest.
  Write(kChangeSearch, [&](StateData& d) { d.search.stop_flag = flag; });
}

// ---- Group send ----
GroupSendFlags AppState::SendFlags() const {
  return Read([](const StateData& d) { return d.send_flags; });
}

// Gathers the group send fields into one copy in a single Read, so they come from one state.
GroupSendData AppState::GroupSendCopy() const {
  return Read([](const StateData& d) {
    return GroupSendData{d.send_flags, d.chat_handles, d.suffix_text, d.chat_titles, d.last_send_report};
  });
}
// The fields are moved out into a GroupSendData, handed to change, then moved back, all inside one
// Write, so the caller edits the whole group send state as one step without copying it; send_flags
// is copied, and the rest are moved.
void AppState::ChangeGroupSend(const std::function<void(GroupSendData&)>& change) {
  Write(kChangeGroupSend, [&](StateData& d) {
    GroupSendData data{d.send_flags, std::move(d.chat_handles), std::move(d.suffix_text),
                       std::move(d.chat_titles), std::move(d.last_send_report)};
    change(data);
    d.send_flags = data.flags;
    d.chat_handles = std::move(data.chat_handles);
    d.chat_titles = std::move(data.chat_titles);
    d.last_send_report = std::move(data.last_send_report);
    d.suffix_text = std::move(data.suffix_text);
  });
}

// ---- Draw group and status bar ----
bool AppState::AnnounceDraws() const {
  return Read([](const StateData& d) { return d.announce_draws; });
}
void AppState::SetAnnounceDraws(bool ticked) {
  Write(kChangeDrawGroup, [&](StateData& d) { d.announce_draws = ticked; });
}
std::string AppState::LotteryText() const {
  return Read([](const StateData& d) { return d.lottery_text; });
}
int AppState::UpdateTimerMs() const {
  return Read([](const StateData& d) { return d.update_timer_ms; });
}
void AppState::SetUpdateTimerMs(int ms) {
  Write(kChangeUpdateTimer, [&](StateData& d) { d.update_timer_ms = ms; });
}
std::pair<std::string, std::string> AppState::StatusDraw() const {
  return Read([](const StateData& d) { return std::pair{d.status_period, d.status_number}; });
}
void AppState::SetStatusDraw(std::string period, std::string number) {
  // Period and number change in one Write, and StatusDraw reads both in one Read.
  Write(kChangeStatus, [&](StateData& d) {
    d.status_period = std::move(period);
    d.status_number = std::move(number);
  });
}

}  // namespace lq
