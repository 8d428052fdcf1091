// The program's hashes of bytes. They tell one content from another; neither is a guard
// against forgery. docs/save-journal.md ("Hashes") gives both as the journal uses them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace wb {

// FNV-1a, 64 bits, continued from `h`: the save journal's own hash, the identity of libraries
// written in place and the whole contents in journals of earlier builds (save_journal.h; begun
// from kHashStart), and the short form of a long name in a temporary file's name.
std::uint64_t hash_add(std::uint64_t h, const std::uint8_t* p, std::size_t n);
// Not the published FNV-1a offset basis (14695981039346656037, one digit longer): journals on
// disk carry hashes begun from this one, so it stays as it is.
inline constexpr std::uint64_t kHashStart = 1469598103934665603ull;

// The hash of whole contents in today's save journals (a file rewritten whole, a library
// deleted): four 64-bit lanes side by side, some nine times faster than FNV-1a's one byte at
// a time (docs/save-journal.md, "Hashes", gives it). Bytes may be added in pieces of any size.
class ContentHash {
 public:
  void add(const std::uint8_t* p, std::size_t n);
  std::uint64_t value() const;

 private:
  std::array<std::uint64_t, 4> lanes_{kHashStart, kHashStart, kHashStart, kHashStart};
  std::array<std::uint8_t, 32> part_{};  // a group of 32 bytes begun
  std::size_t held_ = 0;
  std::uint64_t length_ = 0;
};
std::uint64_t content_hash(const std::uint8_t* p, std::size_t n);

}  // namespace wb
