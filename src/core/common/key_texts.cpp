/*
 * Turns records' key fields into the texts the lists show. A field of ASCII bytes comes back as a
 * view of its own bytes. Any other field is looked up in an open table by the hash of its bytes;
 * the first time it is met it is decoded from GBK. Both the bytes and their text are then copied
 * into blocks that this object owns, so later fields with the same bytes reuse that text.
 * find_or_add grows the table before it is half full, and keep hands out the block space.
 */
#include "core/common/key_texts.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/common/gbk.h"

namespace wb {

namespace {

bool ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string_view without_blanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Kept bytes go into blocks of 16 kB, doubling, up to 256 kB in all; then blocks of 2 MB (a
// library of distinct names at the limit keeps about 1.5 MB).
constexpr std::size_t kFirstBlock = 16 * 1024;
constexpr std::size_t kSmallBlocks = 256 * 1024;
constexpr std::size_t kBigBlock = std::size_t{2} << 20;
constexpr std::size_t kFirstSlots = 64;

}  // namespace

KeyTexts::KeyTexts() = default;

KeyTexts::~KeyTexts() = default;

const char* KeyTexts::keep(std::string_view s) {
  if (s.size() > room_) {
    // Blocks grow with what is already kept: 16 kB, 16, 32, 64 and 128 kB bring kept_ to 256 kB,
    // and each block after that is 2 MB. A string longer than that gets a block of its own size.
    // The room left in the block before is not used again.
    std::size_t size = kept_ < kSmallBlocks ? std::max(kFirstBlock, kept_) : kBigBlock;
    size = std::max(size, s.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    kept_ += size;
    free_ = blocks_.back().get();
    room_ = size;
  }
  char* at = free_;
  // An empty string copies nothing, and its pointer is only ever read with a length of 0.
  if (!s.empty()) std::memcpy(at, s.data(), s.size());
  free_ += s.size();
  room_ -= s.size();
  return at;
}

void KeyTexts::grow() {
  // The table starts at 64 slots and doubles each time. Its size stays a power of two so that `&
  // mask` can stand for a remainder. Every kept entry is placed again, probing linearly from its
  // hash.
  std::vector<Entry> old(slots_.empty() ? kFirstSlots : slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Entry& e : old) {
    if (!e.bytes) continue;
    std::size_t i = e.hash & mask;
    while (slots_[i].bytes) i = (i + 1) & mask;
    slots_[i] = e;
  }
}

std::string_view KeyTexts::find_or_add(std::string_view bytes) {
  // At most half the slots are taken, so a search ends at a free one soon.
  if ((used_ + 1) * 2 > slots_.size()) grow();
  const std::uint64_t h = std::hash<std::string_view>{}(bytes);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = h & mask;
  // A slot matches only when the hash, the length and every byte agree. Otherwise the search moves
  // to the next slot, wrapping at the end, until it reaches a free slot.
  for (; slots_[i].bytes; i = (i + 1) & mask) {
    const Entry& e = slots_[i];
    if (e.hash == h && e.bytes_len == bytes.size() && std::memcmp(e.bytes, bytes.data(), bytes.size()) == 0)
      return std::string_view(e.text, e.text_len);
  }
  // The field was not found, so i is the free slot that ended the search. It takes copies of both
  // the bytes and their decoded text.
  gbk_to_utf8(bytes, decoded_);
  Entry& e = slots_[i];
  e.hash = h;
  e.bytes = keep(bytes);
  e.bytes_len = static_cast<std::uint32_t>(bytes.size());
  e.text = keep(decoded_);
  e.text_len = static_cast<std::uint32_t>(decoded_.size());
  ++used_;
  return std::string_view(e.text, e.text_len);
}

std::string_view KeyTexts::text(std::span<const std::uint8_t> field) {
  const std::string_view bytes(reinterpret_cast<const char*>(field.data()), field.size());
  return ascii(bytes) ? bytes : find_or_add(bytes);
}

std::string_view KeyTexts::trimmed(std::span<const std::uint8_t> field) { return without_blanks(text(field)); }

}  // namespace wb
