#include "core/common/hash.h"

#include <algorithm>
#include <cstdint>

namespace wb {

std::uint64_t hash_add(std::uint64_t h, const std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

namespace {

// One step of a lane of ContentHash: the word mixed in by a multiplication by an odd number
// (one-to-one), the high half of the product folded into the low one.
std::uint64_t mixed(std::uint64_t h, std::uint64_t w) {
  h = (h ^ w) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 32);
}

void add_group(std::array<std::uint64_t, 4>& lanes, const std::uint8_t* p) {
  for (std::size_t i = 0; i < lanes.size(); ++i) {
    const std::uint8_t* q = p + 8 * i;  // a little-endian word, whatever the processor
    const std::uint64_t w = std::uint64_t{q[0]} | std::uint64_t{q[1]} << 8 | std::uint64_t{q[2]} << 16 |
                            std::uint64_t{q[3]} << 24 | std::uint64_t{q[4]} << 32 | std::uint64_t{q[5]} << 40 |
                            std::uint64_t{q[6]} << 48 | std::uint64_t{q[7]} << 56;
    lanes[i] = mixed(lanes[i], w);
  }
}

}  // namespace

void ContentHash::add(const std::uint8_t* p, std::size_t n) {
  length_ += n;
  for (; held_ > 0 && n > 0; --n) {  // a group begun by the bytes before
    part_[held_++] = *p++;
    if (held_ == part_.size()) {
      add_group(lanes_, part_.data());
      held_ = 0;
    }
  }
  // Whole groups, the lanes in a copy the compiler keeps in registers (bytes read as unsigned
  // char could alias a member, which would be stored and loaded again at every word).
  std::array<std::uint64_t, 4> lanes = lanes_;
  for (; n >= part_.size(); p += part_.size(), n -= part_.size()) add_group(lanes, p);
  lanes_ = lanes;
  if (n > 0) {  // a group begun, held for the bytes after
    std::copy_n(p, n, part_.begin());
    held_ = n;
  }
}

std::uint64_t ContentHash::value() const {
  std::array<std::uint64_t, 4> lanes = lanes_;
  std::array<std::uint8_t, 32> last{};  // the last group filled with zeros: the length tells them apart
  std::copy_n(part_.begin(), held_, last.begin());
  if (held_ > 0) add_group(lanes, last.data());
  std::uint64_t h = mixed(kHashStart, length_);
  for (const std::uint64_t lane : lanes) h = mixed(h, lane);
  return h;
}

std::uint64_t content_hash(const std::uint8_t* p, std::size_t n) {
  ContentHash h;
  h.add(p, n);
  return h.value();
}

}  // namespace wb
