#include "core/storage/record_keys.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/storage/batched_reads.h"
#include "core/storage/durable_file.h"
#include "core/storage/file_read.h"
#include "core/common/parallel.h"

namespace wb {

namespace {

// The one rule by which keys are read, for listings and finds alike (RecordStore::find is a
// match over them):
// - Records up to kWholeRecordLimit bytes are read whole, a block of kBlockBytes at a time
//   through one reused buffer: copying the rest of a short record costs less than a read call
//   per key (BM_LibraryFind_32767, 2 000-byte records; 64 KB blocks measured 10 to 25 % slower).
// - Longer records (the level library's 20 131 bytes): for each record only the bytes from its
//   first key field to the end of its last, handed to the kernel in batches through a ring
//   (batched_reads.h) from kBatchFrom records on, with a read call each below that: setting up
//   a ring costs about 0.3 ms against 2 to 3 us a call (BM_LevelKeys_32767: ring against calls).
// - The records are shared out among up to kKeyThreads threads (run_parts) from
//   kThreadedBlocksFrom bytes of short records or kThreadedRangesFrom long ones: the kernel's
//   copying is most of the time a listing takes, and each share copies on a processor of its
//   own (the diagnosis library at the limit is 47 MB).
constexpr std::size_t kWholeRecordLimit = 4096;
constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr std::size_t kBatchFrom = 128;
constexpr std::uint64_t kThreadedBlocksFrom = std::uint64_t{8} << 20;
constexpr std::size_t kThreadedRangesFrom = 4096;
constexpr unsigned kKeyThreads = 4;

// keep_read_blocks: while off, each read has blocks of its own.
std::atomic<bool> g_keep_blocks{true};

// Copies the key fields out of `n` records lying back to back at `recs`, each record's `fields`
// relative to `base` (the offset the bytes at `recs` start from within a record).
void copy_fields(const std::uint8_t* recs, std::size_t stride, std::size_t base, std::size_t n,
                 std::span<const KeyField> fields, std::uint8_t* dst) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* rec = recs + i * stride;
    for (const KeyField& f : fields) {
      std::memcpy(dst, rec + (f.offset - base), f.length);
      dst += f.length;
    }
  }
}

// Records [first, first + count) whole through `block` (room for a whole number of records, at
// least one), a block of them at a time.
bool read_whole_records(int fd, std::size_t record_length, std::span<const KeyField> fields, std::size_t key_length,
                        std::size_t first, std::size_t count, std::span<std::uint8_t> block, std::uint8_t* keys) {
  const std::size_t per_block = block.size() / record_length;
  const std::size_t end = first + count;
  for (std::size_t at = first; at < end; at += per_block) {
    const std::size_t n = std::min(per_block, end - at);
    if (!pread_all(fd, static_cast<std::uint64_t>(at) * record_length, block.data(), n * record_length)) return false;
    copy_fields(block.data(), record_length, 0, n, fields, keys + at * key_length);
  }
  return true;
}

// Records [first, first + count): of each only its bytes [lo, hi), one read each.
bool read_key_spans(int fd, std::size_t record_length, std::span<const KeyField> fields, std::size_t key_length,
                    std::size_t lo, std::size_t hi, std::size_t first, std::size_t count, ReadWay way,
                    std::uint8_t* keys) {
  const std::size_t span = hi - lo;
  std::vector<std::uint8_t> spans(count * span);
  std::vector<ReadRange> ranges(count);
  for (std::size_t i = 0; i < count; ++i)
    ranges[i] = {spans.data() + i * span, static_cast<std::uint32_t>(span),
                 static_cast<std::uint64_t>(first + i) * record_length + lo};
  if (!read_ranges(fd, ranges, way)) return false;
  copy_fields(spans.data(), span, lo, count, fields, keys + first * key_length);
  return true;
}

bool read_keys(int fd, std::size_t record_length, std::span<const KeyField> fields, RecordKeys& out, KeyReads reads) {
  const bool whole = record_length <= kWholeRecordLimit;
  std::size_t lo = record_length, hi = 0;
  for (const KeyField& f : fields) {
    lo = std::min(lo, f.offset);
    hi = std::max(hi, f.offset + f.length);
  }
  if (hi <= lo) return true;  // no key bytes
  const bool batched = reads == KeyReads::Batched || (reads == KeyReads::Automatic && out.records >= kBatchFrom);
  const ReadWay way = batched ? ReadWay::Ring : ReadWay::ReadCalls;
  const std::size_t alone_below =
      whole ? static_cast<std::size_t>(kThreadedBlocksFrom / record_length) : kThreadedRangesFrom;
  const WorkSplit split = split_work(out.records, alone_below, kKeyThreads);
  // The parts' blocks, made before the threads start and kept for the next read on this
  // thread: pages faulted in afresh for every read cost more than the copying, and more so
  // when several threads touch new pages at once.
  const std::size_t per_block = whole ? std::min(std::max<std::size_t>(1, kBlockBytes / record_length),
                                                 std::max<std::size_t>(1, split.share))
                                      : 0;
  // (BM_LibraryFind_32767/2 reads with nothing kept: about twice the time of /1.)
  thread_local std::vector<std::uint8_t> kept_blocks;
  std::vector<std::uint8_t> fresh_blocks;
  std::vector<std::uint8_t>& own = g_keep_blocks.load(std::memory_order_relaxed) ? kept_blocks : fresh_blocks;
  if (own.size() < split.parts * per_block * record_length) own.resize(split.parts * per_block * record_length);
  std::uint8_t* const blocks = own.data();  // the parts' threads see this thread's blocks through it
  std::vector<char> ok(split.parts, 0);
  run_parts(split, [&](unsigned t, std::size_t first, std::size_t count) {
    const std::span<std::uint8_t> block(blocks + t * per_block * record_length, per_block * record_length);
    ok[t] = whole ? read_whole_records(fd, record_length, fields, out.key_length, first, count, block, out.bytes.data())
                  : read_key_spans(fd, record_length, fields, out.key_length, lo, hi, first, count, way,
                                   out.bytes.data());
  });
  return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
}

}  // namespace

namespace {

// The keys of the open regular file `fd` of `size` bytes (`exists` already set).
StoreStatus read_open_keys(int fd, std::uint64_t size, std::size_t record_length, std::span<const KeyField> fields,
                           RecordKeys& out, PartialRecord partial, std::size_t max_records, KeyReads reads) {
  if (record_length == 0) return StoreStatus::Damaged;
  // A field beyond the record would be read from the next one, or past the buffer.
  for (const KeyField& f : fields)
    if (f.offset > record_length || f.length > record_length - f.offset) return StoreStatus::IoError;
  if (size % record_length != 0 && partial == PartialRecord::Damaged) return StoreStatus::Damaged;
  out.records = static_cast<std::size_t>(std::min<std::uint64_t>(size / record_length, max_records));
  out.bytes.resize(out.records * out.key_length);
  if (!read_keys(fd, record_length, fields, out, reads)) {
    out.records = 0;
    out.bytes.clear();
    return StoreStatus::IoError;
  }
  return StoreStatus::Ok;
}

// Empties `out`, its block kept (kept_record_keys reads a library again into the block it had).
void empty_keys(RecordKeys& out, std::span<const KeyField> fields) {
  out.exists = false;
  out.listed.reset();
  out.records = out.key_length = 0;
  out.bytes.clear();
  for (const KeyField& f : fields) out.key_length += f.length;
}

}  // namespace

StoreStatus read_record_keys(const std::filesystem::path& path, std::size_t record_length,
                             std::span<const KeyField> fields, RecordKeys& out, PartialRecord partial,
                             std::size_t max_records, KeyReads reads) {
  empty_keys(out, fields);
  const ReadableFile file(path);
  if (file.fault() == ReadFault::Missing) return StoreStatus::Ok;
  out.exists = true;
  if (!file) return StoreStatus::IoError;
  return read_open_keys(file.fd(), file.size(), record_length, fields, out, partial, max_records, reads);
}

StoreStatus read_record_keys(int fd, std::uint64_t size, std::size_t record_length, std::span<const KeyField> fields,
                             RecordKeys& out, PartialRecord partial, std::size_t max_records, KeyReads reads) {
  empty_keys(out, fields);
  out.exists = true;
  return read_open_keys(fd, size, record_length, fields, out, partial, max_records, reads);
}

void keep_read_blocks(bool on) { g_keep_blocks.store(on, std::memory_order_relaxed); }

}  // namespace wb
