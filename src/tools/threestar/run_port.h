#pragma once
// What a three-star filter run reads from and writes to its window. Every read returns the
// control's state at that moment, so an option changed during a run counts from its next read.
#include <string>

#include "tools/threestar/controls.h"

namespace lq::threestar {

class ThreeStarRunPort {
 public:
  virtual ~ThreeStarRunPort() = default;

  // Whether a digit label is chosen (grey).
  virtual bool IsChosen(ControlKey label) = 0;
  // Whether a check box is ticked.
  virtual bool IsTicked(ControlKey box) = 0;
  // The text of an edit box or working box.
  virtual std::string Text(ControlKey box) = 0;
  // Whether the character occurs in the box's text (one read of the box).
  virtual bool TextHasChar(ControlKey box, char c) { return Text(box).find(c) != std::string::npos; }
  // Writes a hidden working box.
  virtual void SetWorkingText(ControlKey box, const std::string& text) = 0;

  virtual void SetProgress(int position) = 0;
  virtual void HideProgress() = 0;
  // The result box and the count label.
  virtual void ShowResult(const std::string& text) = 0;
  virtual void ShowCount(const std::string& text) = 0;
  // The run is over: the run button is usable again.
  virtual void RunEnded() = 0;

  // A point where the window may take its pending events (after a number of the stages that
  // allow it); `stage` is 1 to 17.
  virtual void MessagePoint(int stage) { (void)stage; }
};

}  // namespace lq::threestar
