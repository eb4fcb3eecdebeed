// Feeds bytes to the draw sources' readers as a site's answer brings them: decoded as the
// request routine decodes a page, then read as a chart page and as a chart-data answer. They
// must not crash or read outside their buffers, and what they give is whole lines of valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "core/draws/draw_source_parsing.h"
#include "core/text/gbk.h"
#include "core/web/char_set.h"

namespace {

// Whether `lines` is a text of whole lines, each ended by CR LF, in valid UTF-8 (the rows' cells
// are what the site wrote, so only the shape is certain).
bool WholeLines(std::string_view lines) {
  return lq::IsValidUtf8(lines) &&
         (lines.empty() || (lines.size() >= 2 && lines.substr(lines.size() - 2) == "\r\n"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = lq::DecodePageText(bytes);
  const std::time_t now = 1'546'300'800;  // 2019-01-01
  if (!WholeLines(lq::DrawLinesFromChartPage(text, now))) __builtin_trap();
  if (!WholeLines(lq::DrawLinesFromChartData(text))) __builtin_trap();
  return 0;
}
