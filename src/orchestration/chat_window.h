#pragma once
// ChatWindow: one messenger chat window, written to by a clipboard paste and a typed Enter.
#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/platform/foreign_windows.h"
#include "core/platform/text_clipboard.h"

namespace lq {

inline constexpr std::string_view kMessengerClass = "TXGuiFoundation";

class ChatWindow {
 public:
  // How long one message may take to be handled, and how long a paste may take to fetch
  // its text from the clipboard.
  static constexpr std::chrono::milliseconds kMessageTimeout{2000};
  static constexpr std::chrono::milliseconds kFetchTimeout{1000};

  // Once `stop` is requested no further message goes out and no wait goes on: a paste under
  // way puts the clipboard's earlier text back and gives false.
  ChatWindow(platform::ForeignWindows& windows, platform::TextClipboard& clipboard,
             std::stop_token stop = {});

  // Keeps the handle of the window Find(title) gives, and returns it.
  platform::WindowHandle Bind(std::string_view title);
  void SetHandle(platform::WindowHandle handle);
  platform::WindowHandle Handle() const { return handle_; }
  // Puts the text on the clipboard, sends the paste messages and puts the clipboard's
  // earlier text back. False when the chat did not take the text: the text could not be
  // put on the clipboard (nothing is sent then), no one fetched it within kFetchTimeout, or
  // the object was stopped.
  bool PasteText(const std::string& text);
  // The messenger's top-level window with exactly this title, or kNoWindow.
  platform::WindowHandle Find(std::string_view title);
  void PressEnter();
  void Hide();
  void Show();

 private:
  // False, sending nothing, once stopped.
  bool Send(std::uint32_t message, std::uint32_t wparam, std::uint32_t lparam);

  platform::ForeignWindows& windows_;
  platform::TextClipboard& clipboard_;
  std::stop_token stop_;
  platform::WindowHandle handle_ = platform::kNoWindow;
};

}  // namespace lq
