#pragma once
// The two-star run's view of TwoStarFilterWindow. Every call checks that the window still
// exists, so a run whose window went during a message point touches nothing destroyed.
#include <QPointer>

#include "tools/twostar/run_port.h"
#include "ui/two_star_filter/two_star_filter_window.h"

namespace lq::ui {

class TwoStarWindowPort : public twostar::TwoStarRunPort {
 public:
  explicit TwoStarWindowPort(TwoStarFilterWindow* window) : window_(window) {}

  std::string Text(std::string_view control) override;
  void SetText(std::string_view control, const std::string& text) override;
  void AppendText(std::string_view control, const std::string& text) override;
  bool IsTicked(std::string_view control) override;
  bool IsChosen(std::string_view control) override;
  void SetCaption(std::string_view control, const std::string& text) override;
  void MessagePoint() override;

 private:
  QWidget* Find(std::string_view control) const;
  QPointer<TwoStarFilterWindow> window_;
};

}  // namespace lq::ui
