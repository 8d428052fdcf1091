// Many small reads of one file: the key bytes of each record of a library of long records.
// A read call per range costs more than the range's bytes (ten thousand keys of the level
// library took twice as long key by key), so a batch of them goes to the kernel as requests
// of an io_uring (liburing) and comes back with few system calls; a few ranges are read with
// a call each. The key reads (record_keys.cpp) decide when and on how many threads (one ring
// each).
#pragma once

#include <cstdint>
#include <span>

namespace wb {

// `len` bytes at `off` of the file into `dst`.
struct ReadRange {
  std::uint8_t* dst;
  std::uint32_t len;
  std::uint64_t off;
};

enum class ReadWay {
  Ring,       // batches through a ring, a read call each when no ring is to be had
  ReadCalls,  // a read call each
};

// Whether every range was read whole (a range past the end of the file, or into memory that
// cannot be written, is not). Every read handed to the kernel has ended when it returns, so
// the ranges' memory is the caller's again either way.
[[nodiscard]] bool read_ranges(int fd, std::span<const ReadRange> ranges, ReadWay way);

}  // namespace wb
