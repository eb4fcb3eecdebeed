#pragma once
// What the two-star run needs of its window: the texts, ticks and digit buttons of the
// controls, named as the window names them, and a point where pending window messages run.
#include <string>
#include <string_view>

namespace lq::twostar {

class TwoStarRunPort {
 public:
  virtual ~TwoStarRunPort() = default;

  // Text of an edit box.
  virtual std::string Text(std::string_view control) = 0;
  virtual void SetText(std::string_view control, const std::string& text) = 0;
  virtual void AppendText(std::string_view control, const std::string& text) = 0;
  // Whether a check box is ticked.
  virtual bool IsTicked(std::string_view control) = 0;
  // Whether a digit button is chosen (disabled).
  virtual bool IsChosen(std::string_view control) = 0;
  // Caption of a label.
  virtual void SetCaption(std::string_view control, const std::string& text) = 0;
  // A point where pending window messages run. A run whose stop token is set by then ends at
  // once and touches the port no more.
  virtual void MessagePoint() = 0;
};

}  // namespace lq::twostar
