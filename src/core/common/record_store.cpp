#include "core/common/record_store.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <span>

#include "core/common/durable_file.h"
#include "core/common/file_read.h"
#include "core/common/key_match.h"
#include "core/common/parallel.h"
#include "core/common/save_set.h"

namespace wb {

namespace fs = std::filesystem;

namespace {

bool g_whole_file_writes = false;
constexpr std::size_t kScanBytes = std::size_t{1} << 20;  // the most a record scan reads at once

}  // namespace

void RecordStore::set_whole_file_writes(bool on) { g_whole_file_writes = on; }

RecordStore::RecordStore(fs::path path, std::size_t record_length) : path_(std::move(path)), len_(record_length) {}

bool RecordStore::exists() const {
  if (const SaveSet* set = SaveSet::current(); set && set->gathered(path_)) return !set->removed(path_);
  std::error_code ec;
  return fs::is_regular_file(path_, ec);
}

StoreStatus RecordStore::load(std::vector<std::uint8_t>& content) const {
  content.clear();
  if (const SaveSet* set = SaveSet::current(); set && set->gathered(path_)) {
    const StoreStatus st = set->gathered_content(path_, content);
    if (st != StoreStatus::Ok) return st;
    return len_ == 0 || content.size() % len_ != 0 ? StoreStatus::Damaged : StoreStatus::Ok;
  }
  std::error_code ec;
  if (!fs::exists(path_, ec)) return ec ? StoreStatus::IoError : StoreStatus::Ok;
  if (!fs::is_regular_file(path_, ec)) return StoreStatus::IoError;
  if (!read_file(path_, content)) return StoreStatus::IoError;
  if (len_ == 0 || content.size() % len_ != 0) return StoreStatus::Damaged;
  return StoreStatus::Ok;
}

StoreStatus RecordStore::read_at(std::uint64_t offset, std::vector<std::uint8_t>& out) const {
  if (const SaveSet* set = SaveSet::current(); set && set->gathered(path_))
    return set->read_gathered(path_, offset, out);
  return ReadableFile(path_).read_at(offset, out) ? StoreStatus::Ok : StoreStatus::IoError;
}

StoreStatus RecordStore::load_without(std::size_t r, std::vector<std::uint8_t>& content) const {
  const StoreStatus st = load(content);  // Ok: a whole number of records of len_ > 0 bytes
  if (st == StoreStatus::Ok && r >= 1 && r <= content.size() / len_)
    content.erase(content.begin() + static_cast<std::ptrdiff_t>((r - 1) * len_),
                  content.begin() + static_cast<std::ptrdiff_t>(r * len_));
  return st;
}

StoreStatus RecordStore::store(const std::vector<std::uint8_t>& content) {
  if (!writable_or_missing(path_)) return StoreStatus::IoError;
  if (SaveSet* set = SaveSet::current()) {
    set->gather(path_, content);
    return StoreStatus::Ok;
  }
  return write_file_atomic(path_, content) ? StoreStatus::Ok : StoreStatus::IoError;
}

StoreStatus RecordStore::count(std::size_t& n) const {
  n = 0;
  if (const SaveSet* set = SaveSet::current(); set && set->gathered(path_)) {
    std::uint64_t size = 0;
    static_cast<void>(set->gathered_length(path_, size));  // gathered: it has a length
    if (len_ == 0 || size % len_ != 0) return StoreStatus::Damaged;
    n = static_cast<std::size_t>(size / len_);
    return StoreStatus::Ok;
  }
  std::error_code ec;
  if (!fs::exists(path_, ec)) return ec ? StoreStatus::IoError : StoreStatus::Ok;
  auto size = fs::file_size(path_, ec);
  if (ec) return StoreStatus::IoError;
  if (len_ == 0 || size % len_ != 0) return StoreStatus::Damaged;
  n = static_cast<std::size_t>(size / len_);
  return StoreStatus::Ok;
}

StoreStatus RecordStore::read(std::size_t r, Bytes& out) const {
  std::size_t n = 0;
  StoreStatus st = count(n);
  if (st != StoreStatus::Ok) return st;
  if (r < 1 || r > n) return StoreStatus::IoError;
  out.assign(len_, 0);
  return read_at(static_cast<std::uint64_t>(r - 1) * len_, out);
}

StoreStatus RecordStore::read_all(std::vector<Bytes>& out) const {
  out.clear();
  std::vector<std::uint8_t> content;
  StoreStatus st = load(content);
  if (st != StoreStatus::Ok) return st;
  for (std::size_t off = 0; off + len_ <= content.size(); off += len_)
    out.emplace_back(content.begin() + static_cast<std::ptrdiff_t>(off),
                     content.begin() + static_cast<std::ptrdiff_t>(off + len_));
  return StoreStatus::Ok;
}

// Reads the records through one buffer of at most 1 MB (one record when a record is longer),
// never the whole file.
StoreStatus RecordStore::find(const Match& match, std::size_t& found) const {
  found = 0;
  std::size_t n = 0;
  StoreStatus st = count(n);
  if (st != StoreStatus::Ok || n == 0) return st;
  const std::size_t per_read = std::max<std::size_t>(1, kScanBytes / len_);
  std::vector<std::uint8_t> block;
  Bytes rec;
  for (std::size_t first = 0; first < n; first += per_read) {
    const std::size_t k = std::min(per_read, n - first);
    block.resize(k * len_);
    if ((st = read_at(static_cast<std::uint64_t>(first) * len_, block)) != StoreStatus::Ok) return st;
    for (std::size_t i = 0; i < k; ++i) {
      rec.assign(block.begin() + static_cast<std::ptrdiff_t>(i * len_),
                 block.begin() + static_cast<std::ptrdiff_t>((i + 1) * len_));
      if (match(rec)) {
        found = first + i + 1;
        return StoreStatus::Ok;
      }
    }
  }
  return StoreStatus::Ok;
}

namespace {

// The most bytes one read of a scan brings: whole records, a block that stays in the
// processor's cache while the keys are matched in it (the kernel copies the bytes between the
// keys all the same, so reading them costs no more than leaving them out). The size of the key
// listings' blocks (record_keys.cpp): BM_LibraryFind_32767 measured 64 KB 10 to 25 % slower.
constexpr std::size_t kScanBlockBytes = 256 * 1024;

// The first record of records [first, last) (0-based) of the open library `fd` that holds
// `key`, as its number from 1; 0 when none. Each read brings up to `per_read` records into
// `block`. The scan stops early once `stop` holds (a part before it has found the key).
bool scan_part(int fd, std::size_t len, std::size_t first, std::size_t last, const KeyMatch& key,
               std::size_t per_read, std::span<std::uint8_t> block, const std::atomic<bool>& stop,
               std::size_t& found) {
  found = 0;
  const std::size_t span = key.end() - key.begin();
  for (std::size_t at = first; at < last && !stop.load(std::memory_order_relaxed); at += per_read) {
    const std::size_t k = std::min(per_read, last - at);
    if (!pread_all(fd, static_cast<std::uint64_t>(at) * len, block.data(), k * len)) return false;
    for (std::size_t i = 0; i < k; ++i)
      if (key.in_key_bytes(block.subspan(i * len + key.begin(), span))) {
        found = at + i + 1;
        return true;
      }
  }
  return true;
}

// A library of at least this many bytes is scanned in parts on up to kScanThreads threads:
// the kernel's work for the read (finding the file's pages, copying them) is nearly all the
// time a find takes, about 3 ms for 10 MB on one processor.
constexpr std::size_t kThreadedScanBytes = std::size_t{8} << 20;
constexpr unsigned kScanThreads = 4;

// The first record of the n records of `fd` that holds `key`: the first part's match, else
// the second's, and so on. A part that finds the key lets the parts after it stop.
StoreStatus scan_keys(int fd, std::size_t len, std::size_t n, const KeyMatch& key, std::size_t& found) {
  found = 0;
  const WorkSplit split = split_work(n, std::max<std::size_t>(1, kThreadedScanBytes / len), kScanThreads);
  const unsigned parts = split.parts;
  // The blocks, allocated here rather than by the threads: one for each part.
  const std::size_t per_read = std::max<std::size_t>(1, std::min(split.share, kScanBlockBytes / len));
  std::vector<std::uint8_t> blocks(parts * per_read * len);
  std::vector<std::size_t> hits(parts, 0);
  std::vector<char> ok(parts, 0);
  // stops[t] tells part t that a part before it found the key.
  std::vector<std::atomic<bool>> stops(parts);
  run_parts(split, [&](unsigned t, std::size_t first, std::size_t count) {
    ok[t] = scan_part(fd, len, first, first + count, key, per_read,
                      std::span<std::uint8_t>(blocks).subspan(t * per_read * len, per_read * len), stops[t], hits[t]);
    if (hits[t])
      for (unsigned later = t + 1; later < parts; ++later) stops[later].store(true, std::memory_order_relaxed);
  });
  for (unsigned t = 0; t < parts; ++t) {
    if (!ok[t]) return StoreStatus::IoError;
    if (hits[t]) {
      found = hits[t];
      return StoreStatus::Ok;
    }
  }
  return StoreStatus::Ok;
}

}  // namespace

StoreStatus RecordStore::find(const KeyMatch& key, std::size_t& found) const {
  found = 0;
  if (key.end() > len_) return find(Match([&key](const Bytes& b) { return key(b); }), found);
  SaveSet* set = SaveSet::current();
  if (set && set->recall_find(path_, len_, key.identity(), found)) return StoreStatus::Ok;
  // Taken before the scan: a file changed during it then never matches and is scanned again.
  const std::optional<FileIdentity> seen = set ? file_identity(path_) : std::nullopt;
  std::size_t n = 0;
  StoreStatus st = count(n);
  if (st != StoreStatus::Ok || n == 0) return st;
  if (set && set->gathered(path_)) {
    // The set's changes are read through the set, a block at a time.
    const std::size_t per_read = std::max<std::size_t>(1, kScanBytes / len_);
    std::vector<std::uint8_t> block;
    for (std::size_t first = 0; first < n; first += per_read) {
      const std::size_t k = std::min(per_read, n - first);
      block.resize(k * len_);
      if ((st = read_at(static_cast<std::uint64_t>(first) * len_, block)) != StoreStatus::Ok) return st;
      for (std::size_t i = 0; i < k; ++i)
        if (key(std::span<const std::uint8_t>(block.data() + i * len_, len_))) {
          found = first + i + 1;
          return StoreStatus::Ok;
        }
    }
    return StoreStatus::Ok;
  }
  const ReadableFile file(path_);
  if (!file) return StoreStatus::IoError;
  st = scan_keys(file.fd(), len_, n, key, found);
  if (st == StoreStatus::Ok && set && seen) set->remember_find(path_, len_, key.identity(), found, *seen);
  return st;
}

// The whole-file way of writing a record: what deletions still do, and what write() did before
// it wrote one record (kept for the comparison of the bytes both leave).
StoreStatus RecordStore::write_whole(std::size_t r, const Bytes& rec) {
  std::vector<std::uint8_t> content;
  StoreStatus st = load(content);
  if (st != StoreStatus::Ok) return st;
  std::size_t n = content.size() / len_;
  if (r < 1 || r > n + 1) return StoreStatus::IoError;
  if (r == n + 1) content.resize(content.size() + len_);
  std::copy(rec.begin(), rec.end(), content.begin() + static_cast<std::ptrdiff_t>((r - 1) * len_));
  return store(content);
}

StoreStatus RecordStore::write(std::size_t r, const Bytes& rec) {
  if (rec.size() != len_) return StoreStatus::IoError;
  if (g_whole_file_writes) return write_whole(r, rec);
  std::size_t n = 0;
  StoreStatus st = count(n);
  if (st != StoreStatus::Ok) return st;
  if (r < 1 || r > n + 1) return StoreStatus::IoError;
  if (!writable_or_missing(path_)) return StoreStatus::IoError;
  const std::uint64_t offset = static_cast<std::uint64_t>(r - 1) * len_;
  // Through a set (the caller's, or one of its own: the record is never left torn, and the
  // folder's lock and any save left unfinished are seen to first, the first record of a new
  // library too); a library with no journal is rewritten whole.
  return write_as_save(
      path_, "“" + path_.filename().string() + "”的一条记录",
      [&] {
        SaveSet* set = SaveSet::current();
        return set ? set->patch(path_, offset, rec) : write_whole(r, rec);
      },
      &refusal_);
}

StoreStatus RecordStore::save_replace(const Match& match, const Bytes& rec, std::size_t& result) {
  result = 0;
  if (rec.size() != len_) return StoreStatus::IoError;
  std::size_t found = 0;
  const StoreStatus st = find(match, found);
  return st == StoreStatus::Ok ? replace_found(found, rec, result) : st;
}

StoreStatus RecordStore::save_replace(const KeyMatch& key, const Bytes& rec, std::size_t& result) {
  result = 0;
  if (rec.size() != len_) return StoreStatus::IoError;
  std::size_t found = 0;
  const StoreStatus st = find(key, found);
  return st == StoreStatus::Ok ? replace_found(found, rec, result) : st;
}

StoreStatus RecordStore::replace_found(std::size_t found, const Bytes& rec, std::size_t& result) {
  std::size_t n = 0;
  StoreStatus st = StoreStatus::Ok;
  if (found) return g_whole_file_writes ? write_whole(found, rec) : write(found, rec);
  if ((st = count(n)) != StoreStatus::Ok) return st;
  st = g_whole_file_writes ? write_whole(n + 1, rec) : write(n + 1, rec);
  if (st == StoreStatus::Ok) result = n + 1;
  return st;
}

StoreStatus RecordStore::remove(std::size_t r) {
  return write_as_save(
      path_, records_deletion_what(path_),
      [&] {
        std::vector<std::uint8_t> content;
        StoreStatus st = load_without(r, content);
        if (st != StoreStatus::Ok) return st;
        if (!content.empty()) return store(content);
        // The last record: the library goes, at the set's commit (its folder synced).
        if (!writable_or_missing(path_)) return StoreStatus::IoError;
        if (SaveSet* set = SaveSet::current()) {
          set->gather_removal(path_);
          return StoreStatus::Ok;
        }
        remove_stale_temp_files(path_);
        st = remove_file();
        return st == StoreStatus::Ok && !sync_folder(folder_of(path_)) ? StoreStatus::IoError : st;
      },
      &refusal_);
}

StoreStatus RecordStore::remove_via(std::size_t r, const fs::path& backup) {
  return write_as_save(
      path_, records_deletion_what(path_),
      [&] {
        std::vector<std::uint8_t> content;
        if (const StoreStatus st = load_without(r, content); st != StoreStatus::Ok) return st;
        if (!writable_or_missing(path_)) return StoreStatus::IoError;
        remove_stale_temp_files(path_);
        std::error_code ec;
        fs::remove(backup, ec);
        return write_file_via(path_, backup, content) ? StoreStatus::Ok : StoreStatus::IoError;
      },
      &refusal_);
}

StoreStatus RecordStore::remove_file() {
  std::error_code ec;
  count_library_write();
  fs::remove(path_, ec);
  return ec ? StoreStatus::IoError : StoreStatus::Ok;
}

}  // namespace wb
