/*
 * Extracts two-star numbers from arbitrary text. TwoStarPairScanner marks every pair of adjacent
 * ASCII digits in a 100-bit set and carries the last digit across Feed calls, so a pair split
 * between chunks is still found. Result lists the marked numbers once each, in TwoStarNumbers
 * order. The text normalisers and the file scan all share this scanner and add their count labels.
 */
#include "tools/twostar/normalisers.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/text/number_text.h"
#include "tools/twostar/number_list.h"

namespace lq::twostar {

void TwoStarPairScanner::Feed(std::string_view bytes) {
  for (char c : bytes) {
    if (c >= '0' && c <= '9') {
      const int digit = c - '0';
      // Pairs overlap: "1234" marks 12, 23 and 34; any non-digit byte breaks the chain.
      if (previous_digit_ >= 0) found_.set(static_cast<std::size_t>(previous_digit_ * 10 + digit));
      previous_digit_ = digit;
    } else {
      previous_digit_ = -1;
    }
  }
}

std::string TwoStarPairScanner::Result() const {
  std::string out;
  const auto& numbers = TwoStarNumbers();
  for (std::size_t i = 0; i < numbers.size(); ++i)
    if (found_.test(i)) out += numbers[i] + " ";
  return out;
}

std::string NormaliseTwoStarText(std::string_view text) {
  TwoStarPairScanner scanner;
  scanner.Feed(text);
  return scanner.Result();
}

NormalisedBox NormaliseTwoStarInput(std::string_view text) {
  // Empty input gives an empty text and an empty label, rather than a zero count.
  if (text.empty()) return {"", ""};
  NormalisedBox box;
  box.text = NormaliseTwoStarText(text);
  box.label = "一共输入了:" + IntToText(static_cast<std::int64_t>(CountItems(box.text))) + "注!";
  return box;
}

std::string BaseCountText(std::size_t count) {
  return "大底注数：" + IntToText(static_cast<std::int64_t>(count)) + "注！";
}

NormalisedBox ParseTwoStarBase(std::string_view text) {
  NormalisedBox box;
  box.text = NormaliseTwoStarText(text);
  box.label = BaseCountText(CountItems(box.text));
  return box;
}

BaseFileResult ScanTwoStarBaseFile(const std::string& path) {
  BaseFileResult result;
  std::error_code ec;
  const std::filesystem::path file(path);
  // A missing file, a non-regular file or a filesystem error returns the default-constructed
  // result.
  if (!std::filesystem::is_regular_file(file, ec) || ec) return result;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return result;
  // The size limit is checked before any byte is read.
  if (size > kMaxBaseFileBytes) {
    result.status = BaseFileStatus::TooLarge;
    return result;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return result;
  TwoStarPairScanner scanner;
  std::vector<char> buffer(64 * 1024);
  bool ended = false;
  // Reads 64 KiB chunks; gcount makes sure the last short chunk is still fed.
  while (!ended && in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    std::string_view piece(buffer.data(), static_cast<std::size_t>(in.gcount()));
    // A NUL or Ctrl-Z byte ends the scan; the bytes before it in that chunk are still fed.
    const std::size_t stop = piece.find_first_of(std::string_view("\0\x1a", 2));
    if (stop != std::string_view::npos) {
      piece = piece.substr(0, stop);
      ended = true;
    }
    scanner.Feed(piece);
  }
  // bad() separates a read error from the normal end-of-file failure that ends the loop.
  if (in.bad()) return result;
  result.status = BaseFileStatus::Ok;
  result.list = scanner.Result();
  return result;
}

}  // namespace lq::twostar
