// The program's hashes of bytes: the one journals give whole contents by.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/common/hash.h"

namespace wb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The hash journals give whole contents by: one value however the bytes are handed to it,
// every byte and the length counting, and the values journals on the disk carry (changed, it
// would leave a save this build left pending after a power cut unfinished by the next).
TEST(ContentHashTest, AnyCutOfTheBytesGivesOneValueAndEveryByteCounts) {
  Bytes bytes(100);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  const std::uint64_t whole = content_hash(bytes.data(), bytes.size());
  EXPECT_EQ(content_hash(nullptr, 0), 0x4841d7152be5e771ull);
  EXPECT_EQ(whole, 0x332414c06ba802d8ull);
  for (const std::size_t cut : {0, 1, 7, 8, 31, 32, 33, 64, 99, 100}) {
    ContentHash h;
    h.add(bytes.data(), cut);
    h.add(bytes.data() + cut, bytes.size() - cut);
    EXPECT_EQ(h.value(), whole) << "cut at " << cut;
  }
  ContentHash by_byte;
  for (const std::uint8_t b : bytes) by_byte.add(&b, 1);
  EXPECT_EQ(by_byte.value(), whole);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    Bytes other = bytes;
    other[i] ^= 0x80;
    EXPECT_NE(content_hash(other.data(), other.size()), whole) << "byte " << i;
  }
  Bytes longer = bytes;
  longer.push_back(0);  // the last group is filled with zeros: only the length tells them apart
  EXPECT_NE(content_hash(longer.data(), longer.size()), whole);
}

}  // namespace
}  // namespace wb
