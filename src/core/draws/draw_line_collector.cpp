// DrawLineCollector: the lines of one source under the rule that a line already found anywhere in
// the lines before it is dropped, decided a batch of rows at a time.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "core/draws/draw_source_parsing.h"

namespace lq {

namespace {

// Rows read or decided, and bytes or automaton nodes gone through, between two looks at the
// cancel token: each batch takes well under a millisecond.
constexpr std::size_t kRowsBetweenCancelChecks = 4096;
constexpr std::size_t kBytesBetweenCancelChecks = 64 * 1024;

// An Aho-Corasick automaton of a set of texts: fed a text piece by piece, it marks each of its
// texts as seen once the text fed so far holds it. Node 0 is the root; a node's children are a
// list (first child, next sibling), so memory stays a few words a node.
class TextsAutomaton {
 public:
  // Empties the automaton for texts of about `bytes` bytes in all; its buffers are kept.
  void Reset(std::size_t bytes) {
    for (auto* v : {&first_child_, &next_sibling_, &fail_, &entry_below_}) {
      v->clear();
      v->reserve(bytes + 1);
    }
    for (auto* v : {&byte_, &entry_, &seen_}) {
      v->clear();
      v->reserve(bytes + 1);
    }
    queue_.clear();
    state_ = 0;
    AddNode(0, 0);
  }

  // Adds a text that is not empty; its entry.
  int Add(std::string_view text) {
    int node = 0;
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      int child = Child(node, byte);
      if (child < 0) child = AddNode(node, byte);
      node = child;
    }
    entry_[static_cast<std::size_t>(node)] = 1;
    return node;
  }

  // After the last Add: the failure links, breadth first. False when cancelled.
  bool Link(const CancelToken* cancel) {
    std::vector<int>& queue = queue_;
    queue.reserve(first_child_.size());
    for (int c = first_child_[0]; c >= 0; c = next_sibling_[At(c)]) queue.push_back(c);
    for (std::size_t q = 0; q < queue.size(); ++q) {
      if (q % kBytesBetweenCancelChecks == 0 && Stopped(cancel)) return false;
      const int node = queue[q];
      for (int c = first_child_[At(node)]; c >= 0; c = next_sibling_[At(c)]) {
        const int fail = node == 0 ? 0 : Next(fail_[At(node)], byte_[At(c)]);
        fail_[At(c)] = fail;
        entry_below_[At(c)] = entry_[At(fail)] ? fail : entry_below_[At(fail)];
        queue.push_back(c);
      }
    }
    return true;
  }

  // Feeds the next bytes of the text; false when cancelled.
  bool Feed(std::string_view text, const CancelToken* cancel = nullptr) {
    for (std::size_t k = 0; k < text.size(); ++k) {
      if (k % kBytesBetweenCancelChecks == kBytesBetweenCancelChecks - 1 && Stopped(cancel)) return false;
      state_ = Next(state_, static_cast<unsigned char>(text[k]));
      // every entry ending here: the state's own and those down its chain of entries; a
      // seen one has had its chain marked already
      int e = entry_[At(state_)] ? state_ : entry_below_[At(state_)];
      while (e >= 0 && !seen_[At(e)]) {
        seen_[At(e)] = 1;
        e = entry_below_[At(e)];
      }
    }
    return true;
  }

  bool Seen(int entry) const { return seen_[At(entry)] != 0; }

 private:
  static std::size_t At(int node) { return static_cast<std::size_t>(node); }

  int AddNode(int parent, unsigned char byte) {
    const int node = static_cast<int>(first_child_.size());
    first_child_.push_back(-1);
    next_sibling_.push_back(node == 0 ? -1 : first_child_[At(parent)]);
    fail_.push_back(0);
    entry_below_.push_back(-1);
    byte_.push_back(byte);
    entry_.push_back(0);
    seen_.push_back(0);
    if (node != 0) first_child_[At(parent)] = node;
    return node;
  }

  int Child(int node, unsigned char byte) const {
    int c = first_child_[At(node)];
    while (c >= 0 && byte_[At(c)] != byte) c = next_sibling_[At(c)];
    return c;
  }

  // The node after `node` on `byte`: the longest text of the trie that ends the text so far.
  int Next(int node, unsigned char byte) const {
    for (;;) {
      const int c = Child(node, byte);
      if (c >= 0) return c;
      if (node == 0) return 0;
      node = fail_[At(node)];
    }
  }

  std::vector<int> first_child_;
  std::vector<int> next_sibling_;
  std::vector<int> fail_;
  std::vector<int> entry_below_;  // the nearest entry down the failure chain, -1 when none
  std::vector<unsigned char> byte_;
  std::vector<unsigned char> entry_;  // a text ends at this node
  std::vector<unsigned char> seen_;
  std::vector<int> queue_;
  int state_ = 0;
};

}  // namespace

class DrawLineCollector::Automaton : public TextsAutomaton {};

namespace {

// A batch of rows of at most this many lengths is decided with rolling hashes.
constexpr std::size_t kHashedLengths = 8;

// Rolling hashes modulo the prime 2^61 - 1 with a base drawn once a process, so that no answer
// can be made to collide often (a collision only costs a comparison).
constexpr std::uint64_t kHashPrime = (std::uint64_t{1} << 61) - 1;

std::uint64_t MulMod(std::uint64_t a, std::uint64_t b) {
  __extension__ typedef unsigned __int128 Wide;
  const Wide product = static_cast<Wide>(a) * b;
  const std::uint64_t sum =
      static_cast<std::uint64_t>(product & kHashPrime) + static_cast<std::uint64_t>(product >> 61);
  return sum >= kHashPrime ? sum - kHashPrime : sum;
}

std::uint64_t AddMod(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return sum >= kHashPrime ? sum - kHashPrime : sum;
}

std::uint64_t HashBase() {
  static const std::uint64_t base = [] {
    std::random_device device;
    const std::uint64_t drawn = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    return drawn % (kHashPrime - 512) + 256;
  }();
  return base;
}

std::uint64_t HashOf(std::string_view text) {
  const std::uint64_t base = HashBase();
  std::uint64_t h = 0;
  for (const char c : text) h = AddMod(MulMod(h, base), static_cast<unsigned char>(c) + 1u);
  return h;
}

std::uint64_t PowMod(std::uint64_t base, std::size_t exponent) {
  std::uint64_t result = 1;
  while (exponent > 0) {
    if (exponent & 1u) result = MulMod(result, base);
    base = MulMod(base, base);
    exponent >>= 1;
  }
  return result;
}

}  // namespace

DrawLineCollector::DrawLineCollector(const CancelToken* cancel, std::size_t batch_bytes)
    : cancel_(cancel),
      batch_bytes_(batch_bytes == 0 ? 1 : batch_bytes),
      batch_rows_(batch_bytes == 0 ? 1 : batch_bytes) {}

DrawLineCollector::~DrawLineCollector() = default;

std::string_view DrawLineCollector::Row(std::size_t i) const {
  const std::size_t begin = i == 0 ? kept_ : ends_[i - 1];
  return std::string_view(lines_).substr(begin, ends_[i] - 2 - begin);
}

// Moves row i with its line break to the end of the lines kept (never past where it stands).
void DrawLineCollector::Keep(std::size_t i) {
  const std::size_t begin = i == 0 ? kept_ : ends_[i - 1];
  const std::size_t size = ends_[i] - begin;
  if (begin != kept_) std::memmove(lines_.data() + kept_, lines_.data() + begin, size);
  kept_ += size;
}

void DrawLineCollector::Append(std::string_view period, std::string_view number) {
  if (cancelled_) return;
  const std::size_t length = period.size() + 1 + number.size();
  const bool new_length =
      !many_lengths_ && std::find(lengths_.begin(), lengths_.end(), length) == lengths_.end();
  const std::size_t waiting = lines_.size() - kept_;
  // a row of one length too many turns a batch into one of many lengths, which stays within
  // batch_bytes_: a batch that cannot take the row so is decided first, by its few lengths
  const bool becomes_many = many_lengths_ || (new_length && lengths_.size() == kHashedLengths);
  if (!ends_.empty() && becomes_many && waiting + length + 2 > batch_bytes_) Decide();
  if (!many_lengths_ && std::find(lengths_.begin(), lengths_.end(), length) == lengths_.end()) {
    if (lengths_.size() == kHashedLengths) {
      many_lengths_ = true;
    } else {
      lengths_.push_back(length);
    }
  }
  lines_ += period;
  lines_ += ' ';
  lines_ += number;
  lines_ += "\r\n";
  ends_.push_back(lines_.size());
  if (!many_lengths_ && ends_.size() >= batch_rows_) Decide();
  if (many_lengths_ && lines_.size() - kept_ >= batch_bytes_) Decide();
}

const std::string& DrawLineCollector::Lines() {
  Decide();
  return lines_;
}

std::string DrawLineCollector::TakeLines() {
  Decide();
  if (lines_.size() < lines_.capacity() / 2) lines_.shrink_to_fit();
  kept_ = 0;
  return std::move(lines_);
}

void DrawLineCollector::Decide() {
  if (!ends_.empty() && !cancelled_) {
    const bool going = many_lengths_ ? DecideByAutomaton() : DecideByHashes();
    cancelled_ = !going;
  }
  if (cancelled_) kept_ = 0;
  lines_.resize(kept_);
  ends_.clear();
  lengths_.clear();
  many_lengths_ = false;
}

bool DrawLineCollector::DecideByHashes() {
  const std::size_t rows = ends_.size();
  std::size_t slot_count = 16;
  while (slot_count < 2 * rows) slot_count *= 2;
  const std::size_t mask = slot_count - 1;
  slots_.resize(slot_count);
  tags_.assign(slot_count, 0);
  // texts a byte apart have hashes a step apart: the slot and the tag come from the hash mixed
  const auto mixed = [](std::uint64_t hash) { return hash * 0x9E3779B97F4A7C15u; };
  const auto slot_of = [&](std::uint64_t hash) { return static_cast<std::size_t>(mixed(hash) >> 24) & mask; };
  const auto tag_of = [&](std::uint64_t hash) {
    return static_cast<unsigned char>((mixed(hash) >> 56) | 1u);
  };
  hashes_.resize(rows);
  first_alike_.resize(rows);
  seen_.assign(rows, 0);
  // one slot for each text of the batch; a row alike an earlier one shares its slot
  for (std::size_t i = 0; i < rows; ++i) {
    if (i % kRowsBetweenCancelChecks == 0 && Stopped(cancel_)) return false;
    const std::string_view row = Row(i);
    hashes_[i] = HashOf(row);
    first_alike_[i] = static_cast<std::uint32_t>(i);
    for (std::size_t s = slot_of(hashes_[i]);; s = (s + 1) & mask) {
      if (tags_[s] == 0) {
        tags_[s] = tag_of(hashes_[i]);
        slots_[s] = static_cast<std::uint32_t>(i);
        break;
      }
      const std::size_t other = slots_[s];
      if (hashes_[other] == hashes_[i] && Row(other) == row) {
        first_alike_[i] = static_cast<std::uint32_t>(other);
        break;
      }
    }
  }
  // one rolling window a length over the lines kept so far, then over each row kept in its turn
  struct Window {
    std::size_t length = 0;
    std::uint64_t hash = 0;
    std::uint64_t leaving[256] = {};  // what a byte leaving the window takes off its hash
  };
  const std::uint64_t base = HashBase();
  std::vector<Window> windows(lengths_.size());
  for (std::size_t k = 0; k < lengths_.size(); ++k) {
    windows[k].length = lengths_[k];
    const std::uint64_t power = PowMod(base, lengths_[k]);
    for (unsigned byte = 0; byte < 256; ++byte)
      windows[k].leaving[byte] = kHashPrime - MulMod(byte + 1u, power);
  }
  // each window in its turn over the new bytes (a row found is marked whichever finds it first)
  std::size_t scanned = 0;
  const auto scan_to = [&](std::size_t end) {
    const auto* text = reinterpret_cast<const unsigned char*>(lines_.data());
    const unsigned char* tags = tags_.data();
    for (Window& w : windows) {
      std::uint64_t hash = w.hash;
      for (std::size_t at = scanned; at < end; ++at) {
        if (at % kBytesBetweenCancelChecks == 0 && Stopped(cancel_)) return false;
        hash = AddMod(MulMod(hash, base), text[at] + 1u);
        if (at + 1 < w.length) continue;
        if (at >= w.length) hash = AddMod(hash, w.leaving[text[at - w.length]]);
        const unsigned char tag = tag_of(hash);
        for (std::size_t s = slot_of(hash); tags[s] != 0; s = (s + 1) & mask) {
          if (tags[s] != tag) continue;
          const std::size_t row = slots_[s];
          if (seen_[row] || hashes_[row] != hash || Row(row).size() != w.length) continue;
          if (Row(row) == std::string_view(lines_).substr(at + 1 - w.length, w.length)) seen_[row] = 1;
        }
      }
      w.hash = hash;
    }
    scanned = end;
    return true;
  };
  if (!scan_to(kept_)) return false;
  for (std::size_t i = 0; i < rows; ++i) {
    if (seen_[first_alike_[i]]) continue;
    seen_[i] = 1;  // its text is about to move: the windows never compare with it again
    Keep(i);
    if (!scan_to(kept_)) return false;
  }
  return true;
}

bool DrawLineCollector::DecideByAutomaton() {
  if (!automaton_) automaton_ = std::make_unique<Automaton>();
  Automaton& automaton = *automaton_;
  const std::size_t rows = ends_.size();
  automaton.Reset(lines_.size() - kept_);
  first_alike_.resize(rows);
  for (std::size_t i = 0; i < rows; ++i) first_alike_[i] = static_cast<std::uint32_t>(automaton.Add(Row(i)));
  if (!automaton.Link(cancel_) || !automaton.Feed(std::string_view(lines_).substr(0, kept_), cancel_)) {
    return false;
  }
  for (std::size_t i = 0; i < rows; ++i) {
    if (i % kRowsBetweenCancelChecks == 0 && Stopped(cancel_)) return false;
    if (automaton.Seen(static_cast<int>(first_alike_[i]))) continue;
    const std::size_t from = kept_;
    Keep(i);
    automaton.Feed(std::string_view(lines_).substr(from, kept_ - from));
  }
  return true;
}

}  // namespace lq
