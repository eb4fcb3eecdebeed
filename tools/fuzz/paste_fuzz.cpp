// Pasted text for the two filter tools and the conversion tool, as the user's clipboard brings
// it: GBK or UTF-8 bytes up to the boxes' limit. The first byte chooses the reader; the readers
// must not crash or read outside their buffers, and what they give back is valid UTF-8 made of
// the characters the tools write (digits, separators and line ends).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/gbk.h"
#include "tools/threestar/normalisers.h"
#include "tools/twostar/conversion.h"
#include "tools/twostar/normalisers.h"

namespace {

bool Plain(std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || (u < 0x20 && c != '\r' && c != '\n' && c != '\t')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 256 * 1024) return 0;
  const unsigned choice = data[0];
  const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);
  // What the clipboard holds reaches the boxes as UTF-8: GBK bytes are converted first.
  const std::string text = (choice & 0x80) ? lq::GbkToUtf8(raw) : std::string(raw);
  std::string out;
  switch (choice % 8) {
    case 0:
      out = lq::twostar::NormaliseTwoStarText(text);
      break;
    case 1:
      out = lq::twostar::NormaliseTwoStarInput(text).text;
      break;
    case 2:
      out = lq::twostar::TwoStarToThreeStar(text);
      break;
    case 3:
      out = lq::twostar::ThreeStarToTwoStar(text);
      break;
    case 4: {
      const std::size_t half = text.size() / 2;
      if (auto both = lq::twostar::IntersectThreeStarWithTwoStar(std::string_view(text).substr(0, half),
                                                                 std::string_view(text).substr(half)))
        out = *both;
      break;
    }
    case 5:
      if (auto input = lq::threestar::NormaliseThreeStarInput(text)) out = input->list;
      break;
    case 6:
      out = lq::threestar::NormaliseAnywhere(text);
      break;
    default:
      out = lq::threestar::NormaliseBySeparators(text);
      break;
  }
  if (!lq::IsValidUtf8(out) || !Plain(out)) __builtin_trap();
  return 0;
}
