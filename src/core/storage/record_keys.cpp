#include "core/storage/record_keys.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>

#include "core/storage/batched_reads.h"
#include "core/storage/durable_file.h"
#include "core/storage/file_identity.h"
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
// Records that may be appended to keys read before their bytes move to a larger block.
constexpr std::size_t kAppendRoom = 64;

// keep_record_keys: while off, nothing read is kept, neither keys nor blocks.
std::atomic<bool> g_keep{true};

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
  std::vector<std::uint8_t>& own = g_keep.load(std::memory_order_relaxed) ? kept_blocks : fresh_blocks;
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
  // Room for records a few saves append: kept keys follow them in place (note_written).
  out.bytes.reserve((out.records + kAppendRoom) * out.key_length);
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

namespace {

// The libraries last asked for, newest first. At the limit a library's keys are a few hundred
// kB to about 1.3 MB (the diagnosis library's 40 bytes a record).
constexpr std::size_t kKeptLibraries = 4;

struct KeptEntry {
  std::filesystem::path path;
  std::size_t record_length = 0;
  std::vector<KeyField> fields;
  std::size_t max_records = 0;
  FileIdentity identity;
  // Handed out as KeptKeys (const). Changed in place by note_written only while no one else
  // holds it, so that no holder ever sees it change.
  std::shared_ptr<RecordKeys> keys;
  std::vector<std::pair<std::string, std::shared_ptr<const void>>> made;  // kept_beside, by kind

  // The partial-record rule is not part of it: of a file without a partial record both rules
  // read the same keys, and a file with one is Damaged under PartialRecord::Damaged before
  // anything kept is looked at (kept_record_keys). So a save's find (Damaged) and the list
  // after it (the diagnosis list ignores a partial record) share one entry and one read.
  bool reads(const std::filesystem::path& p, std::size_t len, std::span<const KeyField> f, std::size_t max) const {
    return record_length == len && max_records == max &&
           std::equal(fields.begin(), fields.end(), f.begin(), f.end(),
                      [](const KeyField& a, const KeyField& b) { return a.offset == b.offset && a.length == b.length; }) &&
           path == p;
  }
};

struct KeptLibraries {
  std::mutex lock;
  std::vector<KeptEntry> entries;
};
KeptLibraries& kept_libraries() {
  static KeptLibraries k;
  return k;
}

}  // namespace

void keep_record_keys(bool on) {
  g_keep.store(on, std::memory_order_relaxed);
  if (on) return;
  KeptLibraries& kept = kept_libraries();
  const std::lock_guard<std::mutex> hold(kept.lock);
  kept.entries.clear();
}

namespace {

// kept_record_keys of the file at `path`, or of the open file `fd` (>= 0) kept under that name.
StoreStatus kept_keys(const std::filesystem::path& path, int fd, std::size_t record_length,
                      std::span<const KeyField> fields, KeptKeys& out, PartialRecord partial, std::size_t max_records) {
  KeptLibraries& kept = kept_libraries();
  const auto identity = [&] { return fd >= 0 ? file_identity(fd) : file_identity(path); };
  const std::optional<FileIdentity> before = identity();
  std::shared_ptr<RecordKeys> keys;
  // A partial record is damage under this rule: the read says so, and nothing kept is used.
  const bool damaged = partial == PartialRecord::Damaged && before && record_length != 0 && before->size % record_length != 0;
  if (!damaged) {
    const std::lock_guard<std::mutex> hold(kept.lock);
    for (auto it = kept.entries.begin(); it != kept.entries.end(); ++it) {
      if (!it->reads(path, record_length, fields, max_records)) continue;
      if (before && it->identity == *before) {
        std::rotate(kept.entries.begin(), it, it + 1);
        out = kept.entries.front().keys;
        return StoreStatus::Ok;
      }
      // The keys of the file as it was: read again into their block when no one else holds
      // them, whose pages are then not faulted in afresh (at the limit that was a third of
      // the time of reading a library's keys).
      if (it->keys.use_count() == 1) keys = std::move(it->keys);
      kept.entries.erase(it);
      break;
    }
  }
  if (!keys) keys = std::make_shared<RecordKeys>();
  StoreStatus st = StoreStatus::Ok;
  if (fd < 0) {
    st = read_record_keys(path, record_length, fields, *keys, partial, max_records);
  } else {
    empty_keys(*keys, fields);
    keys->exists = true;
    st = before ? read_open_keys(fd, before->size, record_length, fields, *keys, partial, max_records, KeyReads::Automatic)
                : StoreStatus::IoError;
  }
  // Kept only when the file read whole is the one looked at before and after the read.
  if (st == StoreStatus::Ok && before && keys->exists && g_keep.load(std::memory_order_relaxed) && identity() == before) {
    const std::lock_guard<std::mutex> hold(kept.lock);
    std::erase_if(kept.entries, [&](const KeptEntry& e) { return e.reads(path, record_length, fields, max_records); });
    if (kept.entries.size() >= kKeptLibraries) kept.entries.pop_back();
    kept.entries.insert(kept.entries.begin(), KeptEntry{path, record_length, std::vector<KeyField>(fields.begin(), fields.end()),
                                                        max_records, *before, keys, {}});
  }
  out = std::move(keys);
  return st;
}

}  // namespace

StoreStatus kept_record_keys(const std::filesystem::path& path, std::size_t record_length,
                             std::span<const KeyField> fields, KeptKeys& out, PartialRecord partial,
                             std::size_t max_records) {
  return kept_keys(path, -1, record_length, fields, out, partial, max_records);
}

StoreStatus kept_record_keys(const std::filesystem::path& path, int fd, std::size_t record_length,
                             std::span<const KeyField> fields, KeptKeys& out) {
  return kept_keys(path, fd, record_length, fields, out, PartialRecord::Damaged, std::numeric_limits<std::size_t>::max());
}

std::shared_ptr<const void> kept_beside(const KeptKeys& keys, std::string_view kind,
                                        const std::function<std::shared_ptr<const void>()>& make) {
  KeptLibraries& kept = kept_libraries();
  const auto entry_of = [&]() -> KeptEntry* {
    for (KeptEntry& e : kept.entries)
      if (e.keys == keys) return &e;
    return nullptr;
  };
  {
    const std::lock_guard<std::mutex> hold(kept.lock);
    if (const KeptEntry* e = entry_of())
      for (const auto& [k, made] : e->made)
        if (k == kind) return made;
  }
  // Made outside the lock: a listing of a library at the limit takes milliseconds.
  std::shared_ptr<const void> made = make();
  const std::lock_guard<std::mutex> hold(kept.lock);
  if (KeptEntry* e = entry_of()) {
    std::erase_if(e->made, [&](const auto& m) { return m.first == kind; });
    e->made.emplace_back(std::string(kind), made);
  }
  return made;
}

namespace {

// Calls each(at, key_of) for every whole record of `written` in order: `at` its 0-based
// number, key_of(f) its bytes of field f. False when a write is not of whole records at a
// record's offset, or when `each` says false.
template <class Each>
bool each_written_record(std::size_t record_length, std::span<const WrittenBytes> written, Each each) {
  if (record_length == 0) return false;
  for (const WrittenBytes& w : written) {
    // Named, not a structured binding: the lambda below must capture them.
    const std::uint64_t offset = w.first;
    const std::span<const std::uint8_t> bytes = w.second;
    if (offset % record_length != 0 || bytes.size() % record_length != 0) return false;
    for (std::size_t done = 0; done < bytes.size(); done += record_length) {
      const std::size_t at = static_cast<std::size_t>(offset / record_length) + done / record_length;
      const auto key_of = [&](const KeyField& f) { return bytes.data() + done + f.offset; };
      if (!each(at, key_of)) return false;
    }
  }
  return true;
}

// Whether every record of `written` lies within `keys` and holds the key it replaces.
bool keys_kept_by(const RecordKeys& keys, std::size_t record_length, std::span<const KeyField> fields,
                  std::span<const WrittenBytes> written) {
  return each_written_record(record_length, written, [&](std::size_t at, const auto& key_of) {
    if (at >= keys.records) return false;
    const std::uint8_t* key = keys.key(at).data();
    for (const KeyField& f : fields) {
      if (std::memcmp(key, key_of(f), f.length) != 0) return false;
      key += f.length;
    }
    return true;
  });
}

}  // namespace

bool apply_written(RecordKeys& keys, std::size_t record_length, std::span<const KeyField> fields,
                   std::span<const WrittenBytes> written) {
  return each_written_record(record_length, written, [&](std::size_t at, const auto& key_of) {
    if (at > keys.records) return false;  // a gap
    if (at == keys.records) {
      ++keys.records;
      keys.bytes.resize(keys.records * keys.key_length);
    }
    std::uint8_t* dst = keys.bytes.data() + at * keys.key_length;
    for (const KeyField& f : fields) {
      std::memcpy(dst, key_of(f), f.length);
      dst += f.length;
    }
    return true;
  });
}

void note_written(const std::filesystem::path& path, const std::optional<FileIdentity>& before,
                  std::span<const WrittenBytes> written, int fd) {
  const std::optional<FileIdentity> now = fd >= 0 ? file_identity(fd) : file_identity(path);
  KeptLibraries& kept = kept_libraries();
  const std::lock_guard<std::mutex> hold(kept.lock);
  for (auto it = kept.entries.begin(); it != kept.entries.end();) {
    if (it->path != path) {
      ++it;
      continue;
    }
    const RecordKeys& old = *it->keys;
    // Only keys of the whole file as it was just before the save follow it: the save is then
    // the one change since they were true.
    const std::size_t len = it->record_length;
    if (!(before && now && it->identity == *before && before->size == old.records * len && now->size % len == 0 &&
          now->size / len <= it->max_records)) {
      it = kept.entries.erase(it);
      continue;
    }
    // Records written under the keys they had (a level marker, a replaced record) leave the
    // keys, and what was made of them, as they were.
    if (!keys_kept_by(old, len, it->fields, written)) {
      // Keys no one else holds are changed in place; others are copied, their holders' keys
      // staying as they were.
      std::shared_ptr<RecordKeys> keys = it->keys.use_count() == 1 ? it->keys : std::make_shared<RecordKeys>(old);
      if (!apply_written(*keys, len, it->fields, written) || keys->records * len != now->size) {
        it = kept.entries.erase(it);
        continue;
      }
      it->keys = std::move(keys);
      it->made.clear();
    } else if (now->size != before->size) {
      it = kept.entries.erase(it);
      continue;
    }
    it->identity = *now;
    ++it;
  }
}

namespace {

bool ascii(std::string_view s) {
  // Eight bytes at a time: a field is 12 to 28 bytes.
  std::size_t i = 0;
  std::uint64_t high = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    high |= w;
  }
  for (; i < s.size(); ++i) high |= static_cast<unsigned char>(s[i]);
  return (high & 0x8080808080808080ull) == 0;
}

std::string_view without_blanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A hash of a field's bytes, eight at a time, well spread in its high bits too.
std::uint64_t field_hash(std::string_view s) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = s.size() * kMul;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  if (i < s.size()) {
    std::uint64_t w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  h *= kMul;
  return h ^ (h >> 32);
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
    std::size_t size = kept_ < kSmallBlocks ? std::max(kFirstBlock, kept_) : kBigBlock;
    size = std::max(size, s.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    kept_ += size;
    free_ = blocks_.back().get();
    room_ = size;
  }
  char* at = free_;
  if (!s.empty()) std::memcpy(at, s.data(), s.size());
  free_ += s.size();
  room_ -= s.size();
  return at;
}

void KeyTexts::grow() {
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
  const std::uint64_t h = field_hash(bytes);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = h & mask;
  for (; slots_[i].bytes; i = (i + 1) & mask) {
    const Entry& e = slots_[i];
    if (e.hash == h && e.bytes_len == bytes.size() && std::memcmp(e.bytes, bytes.data(), bytes.size()) == 0)
      return std::string_view(e.text, e.text_len);
  }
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
