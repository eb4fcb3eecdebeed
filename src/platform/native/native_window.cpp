#include "platform/native/native_window.h"

#include <string_view>
#include <utility>

namespace lq::platform::native {

namespace {

// The app name of a browser's app window's app_id; "" for any other app_id. The profile is the
// last part: a profile folder's name ("Default", "Profile 1") has no '-', an app name may.
std::string BrowserAppName(std::string_view app_id) {
  constexpr std::string_view kPrefix = "chrome-";
  if (!app_id.starts_with(kPrefix)) return "";
  app_id.remove_prefix(kPrefix.size());
  const std::size_t profile = app_id.rfind('-');
  if (profile == std::string_view::npos || profile == 0 || profile + 1 == app_id.size()) return "";
  return std::string(app_id.substr(0, profile));
}

}  // namespace

ClientWindow NativeClientWindow(WindowHandle handle, std::string title, const std::string& app_id,
                                bool normal) {
  const std::string app_name = BrowserAppName(app_id);
  return {handle, std::move(title), app_name.empty() ? app_id : app_name, app_id, normal};
}

}  // namespace lq::platform::native
