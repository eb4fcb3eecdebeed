#pragma once
// The shared state of the running program: one object, guarded by one lock, that every job
// reads and writes and that the windows only show. After each change it tells its listeners
// which parts changed; a window turns that into a queued re-read on its own thread.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/state/state_data.h"

namespace lq {

// What a change touched. Listeners re-read only those parts.
enum StateChange : std::uint32_t {
  kChangeNone = 0,
  kChangeDraws = 1u << 0,         // DrawList rows
  kChangeStatus = 1u << 1,        // the status bar's period and number
  kChangePlanTexts = 1u << 2,     // plan boxes
  kChangePlanSettings = 1u << 3,  // combo selections, favourites ticks, applied formulas
  kChangeFavourites = 1u << 4,    // the three favourites boxes (shown texts)
  kChangeMirrors = 1u << 5,       // settings mirrors
  kChangeUpdateTimer = 1u << 6,   // 时钟_更新 period
  kChangeSearch = 1u << 7,        // search globals
  kChangeGroupSend = 1u << 8,     // chat handles, send flags, suffix text
  kChangeDrawGroup = 1u << 9,     // lottery combo text, voice tick
  kChangePeriods = 1u << 10,      // StartPeriod, LastSeenPeriod
  kChangeAll = 0xFFFFFFFFu,
};

class AppState {
 public:
  using Listener = std::function<void(std::uint32_t changes)>;

  AppState() = default;
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // Runs `read` on the data under the lock and returns its result. `read` must not call
  // back into this object.
  template <class F>
  auto Read(F&& read) const -> std::invoke_result_t<F, const StateData&> {
    std::lock_guard lock(mutex_);
    return std::forward<F>(read)(static_cast<const StateData&>(data_));
  }

  // Runs `write` on the data under the lock, then tells the listeners `changes` (outside the
  // lock). `write` must not call back into this object.
  template <class F>
  auto Write(std::uint32_t changes, F&& write) -> std::invoke_result_t<F, StateData&> {
    using R = std::invoke_result_t<F, StateData&>;
    if constexpr (std::is_void_v<R>) {
      {
        std::lock_guard lock(mutex_);
        std::forward<F>(write)(data_);
      }
      Notify(changes);
    } else {
      R result = [&] {
        std::lock_guard lock(mutex_);
        return std::forward<F>(write)(data_);
      }();
      Notify(changes);
      return result;
    }
  }

  // A copy of everything (for a window's full re-read and for tests).
  StateData Snapshot() const;

  // Listeners run on the thread that made the change. Remove returns only when no call of
  // that listener is still running, so its owner may then go.
  int AddListener(Listener listener);
  void RemoveListener(int id);
  // Tells the listeners without changing anything.
  void Notify(std::uint32_t changes);

  // ---- Convenience accessors (each one lock, one notification) ----
  // DrawList
  int DrawCount() const;
  std::string DrawCell(int row, int column = 0) const;
  int InsertDraw(int position, Draw draw);  // 0 = top, negative = append
  void SetDrawCell(int row, int column, std::string text);
  void DeleteDraw(int row);  // outside the list (-1) does nothing
  void DeleteAllDraws();
  DrawList Draws() const;

  std::string StartPeriod() const;
  void SetStartPeriod(std::string period);
  std::string LastSeenPeriod() const;
  void SetLastSeenPeriod(std::string period);

  // Per kind, by settings record 1..45.
  PlanSettings Plan(int record) const;
  void SetPeriodIndex(int record, int index);
  void SetCodeIndex(int record, int index);
  void SetAccuracyIndex(int record, int index);
  void SetFavourite(int record, bool ticked);
  std::string AppliedFormula(int record) const;
  void SetAppliedFormula(int record, std::string formula);
  std::string PlanText(int record) const;
  void SetPlanText(int record, std::string text);

  SettingsMirrors Mirrors() const;
  void SetMirrors(SettingsMirrors mirrors);

  std::string FavouritesTextOf(FavouritesText which) const;
  std::string FavouritesShown(FavouritesText which) const;
  void SetFavouritesShown(FavouritesText which, std::string text);

  SearchGlobals Search() const;
  int SearchStopFlag() const;
  void SetSearchStopFlag(int flag);

  GroupSendFlags SendFlags() const;
  // The list, the flags and the suffix text together, as one copy and as one change.
  GroupSendData GroupSendCopy() const;
  void ChangeGroupSend(const std::function<void(GroupSendData&)>& change);

  bool AnnounceDraws() const;
  void SetAnnounceDraws(bool ticked);
  std::string LotteryText() const;
  int UpdateTimerMs() const;
  void SetUpdateTimerMs(int ms);
  std::pair<std::string, std::string> StatusDraw() const;  // period and number
  void SetStatusDraw(std::string period, std::string number);

 private:
  mutable std::mutex mutex_;
  StateData data_;

  std::recursive_mutex listeners_mutex_;  // held while listeners run (a listener may write)
  std::vector<std::pair<int, Listener>> listeners_;
  int next_listener_id_ = 1;
};

}  // namespace lq
