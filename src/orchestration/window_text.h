#pragma once
// Titles and class names as the chat routines compare them: read into fixed buffers of
// GBK bytes, so only the first (buffer - 1) bytes of a long text take part.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/platform/foreign_windows.h"
#include "core/text/byte_text.h"

namespace lq {

inline constexpr std::size_t kWindowTextBuffer = 255;
// The search for the embedded browser reads class names into a larger buffer.
inline constexpr std::size_t kBrowserClassBuffer = 256;

std::string ReadWindowTitle(platform::ForeignWindows& windows, platform::WindowHandle window,
                            std::size_t buffer_bytes = kWindowTextBuffer);
std::string ReadClassName(platform::ForeignWindows& windows, platform::WindowHandle window,
                          std::size_t buffer_bytes = kWindowTextBuffer);

}  // namespace lq
