#include "orchestration/chat_window.h"

#include "core/platform/window_messages.h"

namespace lq {

using namespace platform;

ChatWindow::ChatWindow(ForeignWindows& windows, TextClipboard& clipboard, std::stop_token stop)
    : windows_(windows), clipboard_(clipboard), stop_(std::move(stop)) {}

WindowHandle ChatWindow::Bind(std::string_view title) {
  handle_ = Find(title);
  return handle_;
}

void ChatWindow::SetHandle(WindowHandle handle) { handle_ = handle; }

bool ChatWindow::Send(std::uint32_t message, std::uint32_t wparam, std::uint32_t lparam) {
  if (stop_.stop_requested()) return false;
  windows_.SendMessage(handle_, message, wparam, lparam, kMessageTimeout, stop_);
  return true;
}

bool ChatWindow::PasteText(const std::string& text) {
  if (stop_.stop_requested()) return false;
  const std::string kept = clipboard_.Text();
  if (!clipboard_.SetText(text)) return false;
  const bool sent = Send(kWmChar, 0x16, 0x001FBDC1)  // Ctrl+V as a character
                    && Send(kWmPaste, 0, 0) && Send(kWmKeyUp, kVkV, 0xC02F0001) &&
                    Send(kWmKeyUp, kVkControl, 0xC01D0001);
  // The chat fetches the text from the clipboard's owner; only once it has (or the send
  // stops) may the user's own text go back. It goes back in every case.
  const bool taken = sent && clipboard_.WaitUntilFetched(kFetchTimeout, stop_);
  clipboard_.SetText(kept);
  return taken && !stop_.stop_requested();
}

WindowHandle ChatWindow::Find(std::string_view title) {
  return windows_.FindTopLevel(kMessengerClass, title);
}

void ChatWindow::PressEnter() {
  if (Send(kWmKeyDown, kVkReturn, 0x011C0001) && Send(kWmChar, 13, 0x011C0001))
    Send(kWmKeyUp, kVkReturn, 0xC11C0001);
}

void ChatWindow::Hide() { windows_.ShowWindow(handle_, false); }

void ChatWindow::Show() { windows_.ShowWindow(handle_, true); }

}  // namespace lq
