#include "core/storage/batched_reads.h"

#include <liburing.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "core/storage/durable_file.h"

namespace wb {

namespace {

bool read_one_by_one(int fd, std::span<const ReadRange> ranges) {
  for (const ReadRange& p : ranges)
    if (!pread_all(fd, p.off, p.dst, p.len)) return false;
  return true;
}

// Requests a ring holds; a batch is this many ranges. The ring's completion queue holds twice
// as many (liburing's default), so the completions of a batch never overflow it.
constexpr unsigned kRingEntries = 256;

// The ranges through one ring, a batch at a time: the batch is handed over, then every
// request handed over is waited for before the next batch (or the return). A range the ring
// leaves short or refuses, and the ranges of a batch the kernel would not take, are read by
// ordinary calls.
bool read_in_ring(int fd, std::span<const ReadRange> ranges) {
  io_uring ring;
  if (io_uring_queue_init(kRingEntries, &ring, 0) < 0)  // no ring (an old kernel, or one a sandbox refuses)
    return read_one_by_one(fd, ranges);
  bool whole = true;
  for (std::size_t first = 0; first < ranges.size(); first += kRingEntries) {
    const auto batch = ranges.subspan(first, std::min<std::size_t>(kRingEntries, ranges.size() - first));
    for (std::size_t i = 0; i < batch.size(); ++i) {
      io_uring_sqe* sqe = io_uring_get_sqe(&ring);  // never null: the ring is empty at a batch's start
      io_uring_prep_read(sqe, fd, batch[i].dst, batch[i].len, batch[i].off);
      io_uring_sqe_set_data64(sqe, i);
    }
    std::size_t queued = batch.size(), in_flight = 0;
    while (queued > 0) {
      const int rc = io_uring_submit(&ring);
      if (rc == -EINTR) continue;
      if (rc <= 0) break;  // the rest is not taken: read below by ordinary calls
      queued -= static_cast<std::size_t>(rc);
      in_flight += static_cast<std::size_t>(rc);
    }
    while (in_flight > 0) {
      io_uring_cqe* cqe = nullptr;
      const int rc = io_uring_wait_cqe(&ring, &cqe);
      if (rc == -EINTR || rc == -EAGAIN) continue;
      // Waiting fails otherwise only for a completion queue that overflowed (at most
      // kRingEntries requests are in flight: it cannot) or a ring that is not one (a fault of
      // this function). Reads may then still land in the ranges' memory: stop rather than let
      // the caller free it.
      if (rc < 0) std::abort();
      const std::size_t i = io_uring_cqe_get_data64(cqe);
      const int res = cqe->res;
      io_uring_cqe_seen(&ring, cqe);
      --in_flight;
      if (res != static_cast<int>(batch[i].len))
        whole = pread_all(fd, batch[i].off, batch[i].dst, batch[i].len) && whole;
    }
    // Requests the kernel did not take are the batch's last ones.
    for (std::size_t i = batch.size() - queued; i < batch.size(); ++i)
      whole = pread_all(fd, batch[i].off, batch[i].dst, batch[i].len) && whole;
    if (queued > 0) {
      // They stay queued in a ring that is not entered again.
      io_uring_queue_exit(&ring);
      const auto rest = ranges.subspan(first + batch.size());
      return read_one_by_one(fd, rest) && whole;
    }
  }
  io_uring_queue_exit(&ring);
  return whole;
}

}  // namespace

bool read_ranges(int fd, std::span<const ReadRange> ranges, ReadWay way) {
  return way == ReadWay::Ring ? read_in_ring(fd, ranges) : read_one_by_one(fd, ranges);
}

}  // namespace wb
