#include "core/web/char_set.h"

#include <algorithm>
#include <cctype>

#include "core/text/gbk.h"
#include "core/web/regex_matcher.h"

namespace lq {

namespace {

constexpr std::size_t kDeclarationWindow = 1024;
constexpr std::string_view kMetaCharsetPattern = R"(<meta.+?charset=[^\w]?([-\w]+))";

// Names that browsers treat as the GBK code page.
std::string IconvName(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (name == "gbk" || name == "gb2312" || name == "cp936" || name == "x-gbk" || name == "windows-936" ||
      name == "ms936") {
    return "CP936";
  }
  return name;
}

}  // namespace

std::string DeclaredCharset(std::string_view text) {
  RegexMatcher matcher;
  if (!matcher.Create(kMetaCharsetPattern, text.substr(0, kDeclarationWindow))) return {};
  return matcher.SubMatchText(1, 1);
}

std::string DecodePageText(std::string_view body_bytes) {
  const std::string_view text = body_bytes.substr(0, body_bytes.find('\0'));
  const std::string charset = DeclaredCharset(text);
  if (charset.empty()) return ReplaceInvalidUtf8(GbkToUtf8(text));
  std::string converted;
  if (!ConvertToUtf8(text, IconvName(charset), &converted)) return {};
  // Whatever the converter let through that Unicode does not have is replaced here, the same
  // way for every set.
  return ReplaceInvalidUtf8(converted);
}

}  // namespace lq
