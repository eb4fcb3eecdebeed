#include "platform/memory_desktop.h"

#include <algorithm>

#include "core/platform/window_messages.h"

namespace lq::platform {

std::string MemoryClipboard::Text() {
  std::lock_guard lock(mutex_);
  return text_.value_or(std::string());
}

bool MemoryClipboard::SetText(const std::string& text) {
  std::lock_guard lock(mutex_);
  if (failing_) return false;
  text_ = text;
  fetched_ = false;
  ++set_count_;
  return true;
}

bool MemoryClipboard::WaitUntilFetched(std::chrono::milliseconds, std::stop_token) {
  std::lock_guard lock(mutex_);
  return fetched_;
}

std::string MemoryClipboard::Fetch() {
  std::lock_guard lock(mutex_);
  fetched_ = true;
  return text_.value_or(std::string());
}

void MemoryClipboard::SetFailing(bool failing) {
  std::lock_guard lock(mutex_);
  failing_ = failing;
}

void MemoryClipboard::HoldNonText() {
  std::lock_guard lock(mutex_);
  text_.reset();
}

bool MemoryClipboard::HoldsText() const {
  std::lock_guard lock(mutex_);
  return text_.has_value();
}

int MemoryClipboard::SetCount() const {
  std::lock_guard lock(mutex_);
  return set_count_;
}

MemoryDesktop::MemoryDesktop(MemoryClipboard* clipboard) : clipboard_(clipboard) {}

WindowHandle MemoryDesktop::AddWindow(WindowHandle parent, std::string class_name, std::string title) {
  WindowHandle handle;
  {
    std::lock_guard lock(mutex_);
    while (windows_.count(next_handle_) != 0) next_handle_ += 4;
    handle = next_handle_;
    next_handle_ += 4;
  }
  return AddWindowWithHandle(handle, parent, std::move(class_name), std::move(title));
}

WindowHandle MemoryDesktop::AddWindowWithHandle(WindowHandle handle, WindowHandle parent,
                                                std::string class_name, std::string title) {
  std::lock_guard lock(mutex_);
  if (handle == kNoWindow || windows_.count(handle) != 0) return kNoWindow;
  if (parent != kNoWindow && windows_.count(parent) == 0) return kNoWindow;
  Window window;
  window.parent = parent;
  window.class_name = std::move(class_name);
  window.title = std::move(title);
  windows_.emplace(handle, std::move(window));
  SiblingsOf(windows_.at(handle)).push_back(handle);
  return handle;
}

WindowHandle MemoryDesktop::AddChain(WindowHandle parent, int levels, const std::string& last_class) {
  WindowHandle window = parent;
  for (int level = 1; level <= levels; ++level) {
    window = AddWindow(window, level == levels ? last_class : std::string("Shell DocObject View"));
  }
  return window;
}

void MemoryDesktop::Destroy(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(handle);
  if (it == windows_.end()) return;
  auto& siblings = SiblingsOf(it->second);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
  std::vector<WindowHandle> doomed{handle};
  for (std::size_t i = 0; i < doomed.size(); ++i) {
    const auto& children = windows_.at(doomed[i]).children;
    doomed.insert(doomed.end(), children.begin(), children.end());
  }
  for (auto window : doomed) windows_.erase(window);
  released_.notify_all();
}

void MemoryDesktop::SetTitle(WindowHandle window, std::string title) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(window); it != windows_.end()) it->second.title = std::move(title);
}

void MemoryDesktop::SetDocument(WindowHandle window, std::string title, bool answers) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(window); it != windows_.end()) {
    it->second.document = std::move(title);
    it->second.answers = answers;
  }
}

void MemoryDesktop::SetAnswers(WindowHandle window, bool answers) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(window); it != windows_.end()) it->second.answers = answers;
}

void MemoryDesktop::SetFetchesOnPaste(WindowHandle window, bool fetches) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(window); it != windows_.end()) it->second.fetches_on_paste = fetches;
}

bool MemoryDesktop::IsShown(WindowHandle window) const {
  std::lock_guard lock(mutex_);
  const Window* found = Find(window);
  return found != nullptr && found->shown;
}

std::vector<MemoryDesktop::Received> MemoryDesktop::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<MemoryDesktop::Pasted> MemoryDesktop::Pastes() const {
  std::lock_guard lock(mutex_);
  return pastes_;
}

void MemoryDesktop::ClearLogs() {
  std::lock_guard lock(mutex_);
  messages_.clear();
  pastes_.clear();
}

void MemoryDesktop::SetMessageHook(std::function<void(const Received&)> hook) {
  std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

std::vector<WindowHandle> MemoryDesktop::TopLevelWindows() {
  std::lock_guard lock(mutex_);
  return top_level_;
}

std::string MemoryDesktop::WindowTitle(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const Window* found = Find(window);
  return found ? found->title : std::string();
}

std::string MemoryDesktop::ClassName(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const Window* found = Find(window);
  return found ? found->class_name : std::string();
}

WindowHandle MemoryDesktop::FirstChild(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const Window* found = Find(window);
  return found && !found->children.empty() ? found->children.front() : kNoWindow;
}

WindowHandle MemoryDesktop::NextSibling(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const Window* found = Find(window);
  if (!found) return kNoWindow;
  const auto& siblings = SiblingsOf(*found);
  auto it = std::find(siblings.begin(), siblings.end(), window);
  if (it == siblings.end() || it + 1 == siblings.end()) return kNoWindow;
  return *(it + 1);
}

bool MemoryDesktop::IsWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  return Find(window) != nullptr;
}

WindowHandle MemoryDesktop::FindTopLevel(std::string_view class_name, std::string_view title) {
  std::lock_guard lock(mutex_);
  for (auto handle : top_level_) {
    const Window& window = windows_.at(handle);
    if (window.class_name == class_name && window.title == title) return handle;
  }
  return kNoWindow;
}

void MemoryDesktop::ShowWindow(WindowHandle window, bool show) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(window); it != windows_.end()) it->second.shown = show;
}

MessageReply MemoryDesktop::SendMessage(WindowHandle window, std::uint32_t message, std::uint32_t wparam,
                                        std::uint32_t lparam, std::chrono::milliseconds,
                                        std::stop_token stop) {
  MessageReply reply;
  std::function<void(const Received&)> hook;
  Received received{window, message, wparam, lparam};
  bool fetch = false;
  {
    std::unique_lock lock(mutex_);
    const Window* found = Find(window);
    if (!found) return reply;
    messages_.push_back(received);
    hook = hook_;
    if (found->holds) {
      ++waiting_senders_;
      senders_changed_.notify_all();
      const bool let_go = released_.wait(lock, stop, [&] {
        found = Find(window);
        return found == nullptr || !found->holds;
      });
      --waiting_senders_;
      senders_changed_.notify_all();
      if (!let_go || found == nullptr) return reply;
    }
    if (!found->answers) return reply;
    reply.handled = true;
    if (found->document && message == RegisteredLocked(kHtmlGetObjectMessage)) reply.result = 1;
    fetch = message == kWmPaste && found->fetches_on_paste && clipboard_ != nullptr;
  }
  if (fetch) {
    std::string text = clipboard_->Fetch();
    std::lock_guard lock(mutex_);
    pastes_.push_back({window, std::move(text)});
  }
  if (hook) hook(received);
  return reply;
}

void MemoryDesktop::SetHolds(WindowHandle window, bool holds) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = windows_.find(window); it != windows_.end()) it->second.holds = holds;
  }
  released_.notify_all();
}

int MemoryDesktop::WaitingSenders() const {
  std::lock_guard lock(mutex_);
  return waiting_senders_;
}

bool MemoryDesktop::WaitForWaitingSenders(int count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return senders_changed_.wait_for(lock, limit, [&] { return waiting_senders_ >= count; });
}

std::uint32_t MemoryDesktop::RegisterMessage(std::string_view name) {
  std::lock_guard lock(mutex_);
  return RegisteredLocked(name);
}

std::uint32_t MemoryDesktop::RegisteredLocked(std::string_view name) {
  auto it = registered_.find(name);
  if (it == registered_.end()) {
    it = registered_.emplace(std::string(name), 0xC000u + static_cast<std::uint32_t>(registered_.size()))
             .first;
  }
  return it->second;
}

std::optional<HtmlDocument> MemoryDesktop::ObjectFromResult(WindowHandle window, std::uint32_t result) {
  std::lock_guard lock(mutex_);
  const Window* found = Find(window);
  if (result == 0 || !found || !found->document) return std::nullopt;
  return HtmlDocument{*found->document};
}

std::vector<WindowHandle>& MemoryDesktop::SiblingsOf(const Window& window) {
  return window.parent == kNoWindow ? top_level_ : windows_.at(window.parent).children;
}

const MemoryDesktop::Window* MemoryDesktop::Find(WindowHandle window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

}  // namespace lq::platform
