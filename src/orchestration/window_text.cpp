/*
 * Reads a foreign window's title or class name and cuts it to what a buffer of `buffer_bytes`
 * holds, so every comparison sees the same prefix.
 */
#include "orchestration/window_text.h"

namespace lq {

std::string ReadWindowTitle(platform::ForeignWindows& windows, platform::WindowHandle window,
                            std::size_t buffer_bytes) {
  return CutToBuffer(windows.WindowTitle(window), buffer_bytes);
}

std::string ReadClassName(platform::ForeignWindows& windows, platform::WindowHandle window,
                          std::size_t buffer_bytes) {
  return CutToBuffer(windows.ClassName(window), buffer_bytes);
}

}  // namespace lq
