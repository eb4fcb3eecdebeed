#include "platform/x11_compound_text.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <map>

namespace lq::platform {

namespace {

constexpr char kEsc = 0x1b;
constexpr unsigned char kCsi = 0x9b;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// How the bytes of one half (GL 0x21..0x7e, GR 0xa1..0xfe) are read.
struct Charset {
  enum class Kind { Ascii, Single, Double, Katakana, Unknown } kind = Kind::Ascii;
  const char* iconv_name = nullptr;  // for Single: the 8-bit code; for Double: the EUC code
  std::size_t width = 1;             // bytes a character takes
};

constexpr Charset kAscii{Charset::Kind::Ascii, nullptr};
constexpr Charset kLatin1{Charset::Kind::Single, "ISO-8859-1"};
constexpr Charset kUnknown{Charset::Kind::Unknown, nullptr};

// The ISO 8859 part an escape's final byte names for a 96-character set (ESC - F).
Charset NinetySixSet(char final) {
  static constexpr std::array<std::pair<char, const char*>, 14> kParts{{
      {'A', "ISO-8859-1"},
      {'B', "ISO-8859-2"},
      {'C', "ISO-8859-3"},
      {'D', "ISO-8859-4"},
      {'F', "ISO-8859-7"},
      {'G', "ISO-8859-6"},
      {'H', "ISO-8859-8"},
      {'L', "ISO-8859-5"},
      {'M', "ISO-8859-9"},
      {'V', "ISO-8859-10"},
      {'Y', "ISO-8859-13"},
      {'_', "ISO-8859-14"},
      {'b', "ISO-8859-15"},
      {'f', "ISO-8859-16"},
  }};
  for (const auto& [f, name] : kParts)
    if (f == final) return {Charset::Kind::Single, name};
  return kUnknown;
}

// The two-byte set an escape's final byte names (ESC $ ( F, ESC $ ) F), by its EUC code.
Charset DoubleSet(char final) {
  switch (final) {
    case 'A':
      return {Charset::Kind::Double, "EUC-CN", 2};
    case '@':
    case 'B':
      return {Charset::Kind::Double, "EUC-JP", 2};
    case 'C':
      return {Charset::Kind::Double, "EUC-KR", 2};
    default:
      return {Charset::Kind::Unknown, nullptr, 2};
  }
}

// The iconv code of an extended segment's encoding name ("big5-0", "gbk-0", "koi8-r").
std::string ExtendedSegmentCode(std::string_view name) {
  std::string code;
  for (char c : name) code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (code.size() > 2 && code.ends_with("-0")) code.resize(code.size() - 2);
  if (code == "ISO10646-1") return "UTF-8";
  if (code == "BIG5HKSCS") return "BIG5-HKSCS";
  if (code.starts_with("ISO8859-")) code = "ISO-" + code.substr(3);
  return code;
}

// `bytes` through `cd` into UTF-8; U+FFFD for each piece of `unit` bytes the code cannot read.
std::string Converted(iconv_t cd, std::string_view bytes, std::size_t unit = 1) {
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(kReplacement);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  std::array<char, 256> buffer{};
  while (in_left > 0) {
    char* o = buffer.data();
    std::size_t o_left = buffer.size();
    const std::size_t done = iconv(cd, &in, &in_left, &o, &o_left);
    out.append(buffer.data(), buffer.size() - o_left);
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += kReplacement;  // a piece the code cannot read, or a character cut short
      const std::size_t skip = std::min(unit, in_left);
      in += skip;
      in_left -= skip;
    }
  }
  return out;
}

class Decoder {
 public:
  explicit Decoder(std::string_view bytes) : bytes_(bytes) {}
  ~Decoder() {
    for (const auto& [code, cd] : codes_)
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  std::string Run() {
    while (at_ < bytes_.size()) {
      const auto c = static_cast<unsigned char>(bytes_[at_]);
      if (c == kEsc) {
        Escape();
      } else if (c == kCsi) {
        SkipDirection();
      } else if (c == '\t' || c == '\n' || c == ' ') {
        Flush();
        out_ += static_cast<char>(c);
        ++at_;
      } else if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0 && c != kCsi)) {
        ++at_;  // a control character a title does not show
      } else {
        Character(c >= 0xa0 ? gr_ : gl_, c >= 0xa0);
      }
    }
    Flush();
    return std::move(out_);
  }

 private:
  // One character of `set` at at_: its bytes join the run of that set.
  void Character(const Charset& set, bool right_half) {
    const std::size_t width = set.width;
    if (at_ + width > bytes_.size()) {
      at_ = bytes_.size();
      Flush();
      out_ += kReplacement;
      return;
    }
    std::string chars;
    for (std::size_t i = 0; i < width; ++i) {
      const auto b = static_cast<unsigned char>(bytes_[at_ + i]);
      const unsigned low = b & 0x7fU;  // a 96-character set also has 0x20 and 0x7f in its half
      const bool in_set = set.kind == Charset::Kind::Single ? low >= 0x20 : (low > 0x20 && low < 0x7f);
      if (!in_set || (b >= 0x80) != right_half) {
        ++at_;
        Flush();
        out_ += kReplacement;
        return;
      }
      chars += static_cast<char>(set.kind == Charset::Kind::Ascii ? b : (b | 0x80));
    }
    at_ += width;
    switch (set.kind) {
      case Charset::Kind::Ascii:
        Append(nullptr, chars);
        break;
      case Charset::Kind::Single:
      case Charset::Kind::Double:  // one at a time: a code with no character is one U+FFFD
        Flush();
        out_ += Converted(Code(set.iconv_name), chars, chars.size());
        break;
      case Charset::Kind::Katakana: {  // JIS X 0201 0xa1..0xdf: U+FF61..U+FF9F
        const unsigned b = static_cast<unsigned char>(chars[0]);
        if (b > 0xdf) {
          Flush();
          out_ += kReplacement;
        } else {
          const unsigned code_point = 0xff61 + (b - 0xa1);
          Append(nullptr, std::string{'\xEF', static_cast<char>(0x80 | ((code_point >> 6) & 0x3f)),
                                      static_cast<char>(0x80 | (code_point & 0x3f))});
        }
        break;
      }
      case Charset::Kind::Unknown:
        Flush();
        out_ += kReplacement;
        break;
    }
  }

  // Bytes of one code, gathered until the code changes so multi-byte runs convert at once.
  void Append(const char* code, const std::string& chars) {
    if (run_code_ != code) Flush();
    run_code_ = code;
    run_ += chars;
  }
  void Flush() {
    if (run_.empty()) return;
    out_ += run_code_ == nullptr ? run_ : Converted(Code(run_code_), run_);
    run_.clear();
  }
  iconv_t Code(const std::string& name) {
    auto [it, added] = codes_.try_emplace(name, reinterpret_cast<iconv_t>(-1));
    if (added) it->second = iconv_open("UTF-8", name.c_str());
    return it->second;
  }

  // An escape sequence at at_: a designation, UTF-8 between ESC % G and ESC % @, or an
  // extended segment ESC % / F M L name STX bytes.
  void Escape() {
    const std::string_view rest = bytes_.substr(at_ + 1);
    const auto starts = [&](std::string_view p) { return rest.starts_with(p) && rest.size() > p.size(); };
    if (starts("(")) {
      gl_ = rest[1] == 'B' || rest[1] == 'J' ? kAscii : kUnknown;
      at_ += 3;
    } else if (starts(")")) {
      gr_ = rest[1] == 'I' ? Charset{Charset::Kind::Katakana, nullptr} : kUnknown;
      at_ += 3;
    } else if (starts("-")) {
      gr_ = NinetySixSet(rest[1]);
      at_ += 3;
    } else if (starts("$(") || starts("$)")) {
      (rest[1] == '(' ? gl_ : gr_) = DoubleSet(rest[2]);
      at_ += 4;
    } else if (starts("$") && (rest[1] == 'A' || rest[1] == 'B' || rest[1] == '@')) {
      gl_ = DoubleSet(rest[1]);
      at_ += 3;
    } else if (rest.starts_with("%G")) {
      const std::size_t end = bytes_.find("\x1b%@", at_ + 3);
      const std::size_t stop = end == std::string_view::npos ? bytes_.size() : end;
      Append("UTF-8", std::string(bytes_.substr(at_ + 3, stop - (at_ + 3))));
      at_ = end == std::string_view::npos ? stop : end + 3;
    } else if (starts("%/") && rest.size() >= 5) {
      ExtendedSegment();
    } else {
      at_ += 1;  // an escape this decoder does not know: its own bytes are shown as they come
    }
  }

  void ExtendedSegment() {
    const std::size_t length_at = at_ + 4;
    const unsigned m = static_cast<unsigned char>(bytes_[length_at]);
    const unsigned l = static_cast<unsigned char>(bytes_[length_at + 1]);
    const std::size_t begin = length_at + 2;
    const std::size_t length = m >= 0x80 && l >= 0x80 ? ((m - 0x80) << 7) + (l - 0x80) : 0;
    const std::size_t end = std::min(bytes_.size(), begin + length);
    const std::string_view segment = bytes_.substr(begin, end - begin);
    const std::size_t stx = segment.find('\x02');
    at_ = end;
    Flush();
    if (stx == std::string_view::npos) {
      out_ += kReplacement;
      return;
    }
    const std::string code = ExtendedSegmentCode(segment.substr(0, stx));
    out_ += Converted(Code(code), segment.substr(stx + 1));
  }

  // A direction mark, CSI 1 ], CSI 2 ] or CSI ]: a title is shown left to right.
  void SkipDirection() {
    ++at_;
    while (at_ < bytes_.size() && bytes_[at_] != ']') ++at_;
    if (at_ < bytes_.size()) ++at_;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  Charset gl_ = kAscii;
  Charset gr_ = kLatin1;
  std::string out_;
  std::string run_;
  const char* run_code_ = nullptr;
  std::map<std::string, iconv_t> codes_;
};

}  // namespace

std::string CompoundTextToUtf8(std::string_view bytes) { return Decoder(bytes).Run(); }

}  // namespace lq::platform
