/*
 * Implements the header's three text rules with one scanner. It tracks a run of consecutive digits
 * and, wherever the run reaches three, checks the bytes around the last three digits against the
 * rule. Accepted numbers are marked in a 1000-bit set, so the output is ascending and lists each
 * number once however often it occurs. The focus-out and file entry points add the count text; the
 * file loader caps the size both before and during reading.
 */
#include "tools/threestar/normalisers.h"

#include <bitset>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/threestar/number_list.h"

namespace lq::threestar {

namespace {

enum Rule { kSeparators, kAnywhere, kFile };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Keeps the numbers whose three digits at i..i+2 stand in a form the rule accepts.
std::string Normalise(std::string_view t, Rule rule) {
  std::bitset<kThreeStarNumbers> kept;
  const std::size_t n = t.size();
  std::size_t run = 0;  // digits in a row ending at i
  // The windows overlap: in "12345", the windows 123, 234 and 345 are all tested. The anywhere
  // rule keeps all three, while the separator rule keeps none, since none touches a separator and
  // 345 ends the text after a '2'.
  for (std::size_t i = 0; i < n; ++i) {
    run = IsDigit(t[i]) ? run + 1 : 0;
    if (run < 3) continue;
    // A run of at least three means i >= 2, so start cannot underflow.
    const std::size_t start = i - 2;
    const char before = start > 0 ? t[start - 1] : '\0';
    const bool has_before = start > 0;
    const bool at_end = i + 1 == n;
    const char after = at_end ? '\0' : t[i + 1];
    const bool crlf_after = i + 2 < n && t[i + 1] == '\r' && t[i + 2] == '\n';
    const bool blank_or_tab_before = has_before && (before == ' ' || before == '\t');
    bool keep = false;
    switch (rule) {
      case kAnywhere:
        keep = true;
        break;
      case kSeparators:
        // In "123 456", 123 counts for the blank after it and 456 for the blank before it; a lone
        // "456" counts as the whole text.
        keep =
            (!at_end && (after == ',' || after == '\t' || after == ' ')) || crlf_after ||
            blank_or_tab_before ||
            (at_end && (!has_before || before == ',' || before == '\n' || before == ' ' || before == '\t'));
        break;
      case kFile:
        // Unlike the separator rule, ending the text is enough, so a file without a final newline
        // keeps its last number.
        keep = (!at_end && (after == '\t' || after == ' ' || after == '\n')) || crlf_after || at_end ||
               blank_or_tab_before;
        break;
    }
    // The three bytes are digits by construction, so the value is always 0 to 999.
    if (keep) kept.set(static_cast<std::size_t>(ThreeDigitValue(t.substr(start, 3))));
  }
  std::string out;
  for (int c = 0; c < kThreeStarNumbers; ++c) {
    if (kept.test(static_cast<std::size_t>(c))) {
      out += ThreeStarNumberText(c);
      out += ' ';
    }
  }
  return out;
}

NormalisedInput WithCount(std::string list) {
  NormalisedInput input{std::move(list), {}};
  input.count_text = ThreeStarInputCountText(input.list);
  return input;
}

}  // namespace

std::string NormaliseBySeparators(std::string_view text) { return Normalise(text, kSeparators); }
std::string NormaliseAnywhere(std::string_view text) { return Normalise(text, kAnywhere); }

std::string NormaliseFileText(std::string_view bytes) {
  // The explicit length puts the NUL byte in the search set. When neither byte occurs, end is npos
  // and substr keeps the whole text.
  const std::size_t end = bytes.find_first_of(std::string_view("\0\x1A", 2));
  return Normalise(bytes.substr(0, end), kFile);
}

std::string ThreeStarInputCountText(std::string_view list) {
  return "一共输入了:" + std::to_string(ThreeStarList::Read(list).Count()) + "注!";
}

std::optional<NormalisedInput> NormaliseThreeStarInput(std::string_view text) {
  // An empty box gives nothing, whereas a non-empty text without numbers gives an empty list with
  // count 0.
  if (text.empty()) return std::nullopt;
  return WithCount(NormaliseBySeparators(text));
}

std::optional<NormalisedInput> NormaliseJunkBase(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return WithCount(NormaliseAnywhere(text));
}

BaseFileResult LoadThreeStarBaseFile(const std::string& path) {
  using Status = BaseFileResult::Status;
  std::error_code error;
  const std::filesystem::path file(path);
  if (!std::filesystem::is_regular_file(file, error)) return {Status::Unreadable, {}};
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) return {Status::Unreadable, {}};
  // The size is also rechecked while reading, because the file may grow after file_size was taken.
  if (size > kMaxThreeStarFileBytes) return {Status::TooLarge, {}};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {Status::Unreadable, {}};
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(size));
  char buffer[65536];
  // A short last read fails read() but leaves gcount above zero, so those bytes are still
  // appended.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxThreeStarFileBytes) return {Status::TooLarge, {}};
  }
  // bad() separates a read error from the eof and fail bits that every finished loop leaves.
  if (in.bad()) return {Status::Unreadable, {}};
  return {Status::Loaded, WithCount(NormaliseFileText(bytes))};
}

}  // namespace lq::threestar
