/*
 * Keeps a flat list of Intake records for the current text. Watch adds a pending record after
 * selecting PropertyChangeMask, Taken adds one already done, and Deleted marks matching pending
 * records done. The queries filter the list by text generation, by serial (0 for a TARGETS answer)
 * and through FetchesForChat. Clear unselects the windows of pending records that keep does not
 * claim, then empties the list.
 */
#include "platform/x11_clipboard_intake.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace lq::platform {

void ClipboardIntakes::Watch(Display* display, unsigned long requestor, unsigned long property,
                             std::uint64_t text, std::uint64_t serial, const ProcessFacts& process) {
  // The mask is selected first, so the requestor's later deletion of the answer reaches this
  // connection.
  XSelectInput(display, requestor, PropertyChangeMask);
  intakes_.push_back({requestor, property, text, serial, process, false});
}

void ClipboardIntakes::Taken(std::uint64_t text, std::uint64_t serial, const ProcessFacts& process) {
  intakes_.push_back({0, 0, text, serial, process, true});
}

// Every pending record for the window and property is marked, so duplicates finish together. Done
// records are skipped.
bool ClipboardIntakes::Deleted(unsigned long window, unsigned long property) {
  bool watched = false;
  for (Intake& intake : intakes_) {
    if (intake.done || intake.requestor != window || intake.property != property) continue;
    intake.done = true;
    watched = true;
  }
  return watched;
}

bool ClipboardIntakes::TakenIn(std::uint64_t text, const ProcessFacts& chat) const {
  return std::any_of(intakes_.begin(), intakes_.end(), [&](const Intake& intake) {
    return intake.done && intake.text == text && intake.serial == 0 && intake.process.wine_desktop &&
           FetchesForChat(intake.process, chat);
  });
}

bool ClipboardIntakes::TargetsAsked(std::uint64_t text, const ProcessFacts& chat) const {
  return std::any_of(intakes_.begin(), intakes_.end(), [&](const Intake& intake) {
    // Unlike TakenIn, a pending record counts too: the request alone is enough.
    return intake.text == text && intake.serial == 0 && intake.process.wine_desktop &&
           FetchesForChat(intake.process, chat);
  });
}

bool ClipboardIntakes::TextTakenIn(std::uint64_t text, std::uint64_t mark, const ProcessFacts& chat) const {
  return std::any_of(intakes_.begin(), intakes_.end(), [&](const Intake& intake) {
    // mark is unsigned, so a TARGETS record (serial 0) can never pass the serial > mark test.
    return intake.done && intake.text == text && intake.serial > mark && intake.process.wine_desktop &&
           FetchesForChat(intake.process, chat);
  });
}

bool ClipboardIntakes::Watches(unsigned long window) const {
  return std::any_of(intakes_.begin(), intakes_.end(),
                     [window](const Intake& intake) { return !intake.done && intake.requestor == window; });
}

void ClipboardIntakes::Clear(Display* display, const std::function<bool(unsigned long window)>& keep) {
  // Done records are skipped because their masks were already handled when they finished.
  for (const Intake& intake : intakes_)
    if (!intake.done && !keep(intake.requestor)) XSelectInput(display, intake.requestor, NoEventMask);
  intakes_.clear();
}

}  // namespace lq::platform
