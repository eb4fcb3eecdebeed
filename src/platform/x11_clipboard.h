#pragma once
// The X11 clipboard (the CLIPBOARD selection) with an owner of our own: a thread with its own
// connection that serves the text it holds whenever another program asks for it, so a paste
// works while the thread that put the text there is busy waiting for the paste.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/platform/text_clipboard.h"

namespace lq::platform {

class X11ClipboardOwner : public TextClipboard {
 public:
  // nullptr when the display cannot be opened (nullptr name: $DISPLAY).
  static std::unique_ptr<X11ClipboardOwner> Start(const char* display_name = nullptr);
  ~X11ClipboardOwner() override;
  X11ClipboardOwner(const X11ClipboardOwner&) = delete;
  X11ClipboardOwner& operator=(const X11ClipboardOwner&) = delete;

  std::string Text() override;
  bool SetText(const std::string& text) override;
  bool WaitUntilFetched(std::chrono::milliseconds timeout, std::stop_token stop) override;

 private:
  struct State;
  explicit X11ClipboardOwner(std::unique_ptr<State> state);
  // Runs `command` on the owner thread and waits for it.
  void RunOnOwner(const std::function<void()>& command);
  void Run();

  std::unique_ptr<State> state_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<std::function<void()>> commands_;
  std::uint64_t generation_ = 0;          // counts the texts put on the clipboard
  std::uint64_t fetched_generation_ = 0;  // the last of them that was fetched
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace lq::platform
