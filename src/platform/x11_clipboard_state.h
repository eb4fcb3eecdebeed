#pragma once
// What the parts of the X11 clipboard owner share: its limits, the state its thread works with,
// and the wait for an event that a stop ends. Only the owner's own sources include it.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/x11_clipboard.h"
#include "platform/x11_window_ping.h"

namespace lq::platform {

// How long another owner may take over each answer, and over its whole text.
inline constexpr auto kAnswerTimeout = std::chrono::milliseconds(1000);
inline constexpr auto kReadTimeout = std::chrono::milliseconds(5000);
// Texts above this size go in INCR pieces of kIncrPiece bytes.
inline constexpr std::size_t kIncrThreshold = 256 * 1024;
inline constexpr std::size_t kIncrPiece = 64 * 1024;
inline constexpr int kPollSliceMs = 20;

// Puts `data` (items of `format` bits, those of 16 and 32 as 2 and 4 bytes) on `property` of
// `window`, as Xlib takes them.
void PutItems(Display* d, Window window, Atom property, Atom type, int format, const char* data,
              std::size_t bytes);

// Reads events until one fits `wanted`, the deadline passes or `stop` is requested; every
// other event goes to `other`.
bool WaitForEventOrStop(Display* d, std::chrono::steady_clock::time_point deadline, std::stop_token stop,
                        const std::function<bool(const XEvent&)>& wanted, XEvent* found,
                        const std::function<void(XEvent&)>& other);

// A form of the clipboard held to be served as it was kept.
struct X11ClipboardOwner::OwnedForm {
  Atom target = None;
  Atom type = None;
  int format = 8;
  std::string data;  // items of 16 and 32 bits as 2 and 4 bytes
};

// A text or another form going to one requestor in pieces.
struct IncrTransfer {
  Window requestor = 0;
  Atom property = None;
  Atom type = None;
  int format = 8;
  std::string text;
  std::size_t offset = 0;
  bool last_written = false;  // the empty piece that ends it has been written
  std::uint64_t serial = 0;
  std::uint64_t generation = 0;
};

// Everything the owner thread works with; only that thread touches it after start.
struct X11ClipboardOwner::State {
  Display* display = nullptr;
  Window window = 0;
  Atom clipboard = None;
  Atom targets = None;
  Atom utf8_string = None;
  Atom text = None;
  Atom mime_utf8 = None;
  Atom mime_plain = None;
  Atom incr = None;
  Atom transfer = None;   // where fetched texts arrive
  Atom timestamp = None;  // a property appended to learn the server's time
  int wake[2] = {-1, -1};
  bool owns = false;
  Time owned_since = CurrentTime;
  std::string owned_text;
  // The forms offered besides the text's own: what Restore gave back. None: the text alone, in
  // its text forms.
  std::vector<OwnedForm> forms;
  std::size_t keep_limit = 0;
  std::uint64_t owned_generation = 0;
  std::vector<IncrTransfer> transfers;
  // Pings to a chat that another process fetched for (Wine's desktop process): its answer says
  // the chat has taken the paste. Answers are kept under the owner's mutex.
  WindowPings pings;
  unsigned long last_ping = 0;
};

}  // namespace lq::platform
