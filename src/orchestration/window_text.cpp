#include "orchestration/window_text.h"

#include "core/text/gbk.h"

namespace lq {

std::string CutToBuffer(std::string text, std::size_t buffer_bytes) {
  const std::size_t limit = buffer_bytes == 0 ? 0 : buffer_bytes - 1;
  if (GbkByteLength(text) <= limit) return text;
  const std::string gbk = Utf8ToGbk(text);
  std::size_t end = 0;
  while (end < gbk.size()) {
    const std::size_t width = static_cast<unsigned char>(gbk[end]) >= 0x81 ? 2 : 1;
    if (end + width > limit) break;
    end += width;
  }
  return GbkToUtf8(std::string_view(gbk).substr(0, end));
}

std::string ReadWindowTitle(platform::ForeignWindows& windows, platform::WindowHandle window,
                            std::size_t buffer_bytes) {
  return CutToBuffer(windows.WindowTitle(window), buffer_bytes);
}

std::string ReadClassName(platform::ForeignWindows& windows, platform::WindowHandle window,
                          std::size_t buffer_bytes) {
  return CutToBuffer(windows.ClassName(window), buffer_bytes);
}

}  // namespace lq
