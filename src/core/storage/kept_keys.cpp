// The kept place: the keys of the libraries last asked for, each in a block the place owns
// alone while no one holds it and lends while someone does.
//
// A block at home (KeptEntry::home) is the place's own: a save's records are laid over it in
// place (note_written) and a changed library is read again into it, whose pages are then not
// faulted in afresh. Lent (KeptKeys, const), no holder sees it change: a save's records go
// onto a copy, a changed library into a new block, and when its last holder lets it go the
// block comes home (hand_back), or is freed if its entry has moved on. What the block at home
// buys at the record limit, side by side: BM_EffiSave_KeysReadLetGo_32767/1 against
// BM_EffiSave_KeysReadHeld_32767/1 (an appending save followed in place, or onto a copy: about
// twice as long, 1.75 times on one processor) and BM_LibraryFind_32767/0 against /3 (a changed
// library read again into the block it had, or into a new one while the old one is held: 1.2
// to 1.6 times as long on one processor or a loaded machine, about the same on a quiet one).
#include "core/storage/kept_keys.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

#include "core/storage/pending_landing.h"

namespace wb {

namespace {

// The libraries last asked for, newest first. At the limit a library's keys are a few hundred
// kB to about 1.3 MB (the diagnosis library's 40 bytes a record).
constexpr std::size_t kKeptLibraries = 4;

// keep_record_keys: while off, no keys are kept.
std::atomic<bool> g_keep{true};

struct KeptEntry {
  std::filesystem::path path;
  std::size_t record_length = 0;
  std::vector<KeyField> fields;
  std::size_t max_records = 0;
  FileIdentity identity;
  std::int64_t read_s = 0;  // the second the read began (vouches)
  // The keys: at home, or lent (then `lent` is the block, `lent_to` its holders). Under the
  // place's lock a lent block is always there to read: it is freed or taken home only by
  // hand_back, under the same lock.
  std::unique_ptr<RecordKeys> home;
  const RecordKeys* lent = nullptr;
  std::weak_ptr<const RecordKeys> lent_to;
  std::vector<std::pair<std::string, std::shared_ptr<const void>>> made;  // kept_beside, by kind

  const RecordKeys& keys() const { return home ? *home : *lent; }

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

// What leaves the kept place under its lock, destroyed only once the lock is let go (declared
// before the lock_guard). What a maker made (kept_beside) may hold keys the place lent, even
// those of its own entry, and their last holder hands them back under that same lock
// (hand_back): destroyed under it, they would wait for it forever.
struct LetGoAfterLock {
  std::vector<KeptEntry> entries;
  std::vector<std::shared_ptr<const void>> made;
  // Takes `it` out of `from`; the next entry.
  std::vector<KeptEntry>::iterator erase(std::vector<KeptEntry>& from, std::vector<KeptEntry>::iterator it) {
    entries.push_back(std::move(*it));
    return from.erase(it);
  }
  void clear_made(KeptEntry& e) {
    for (auto& m : e.made) made.push_back(std::move(m.second));
    e.made.clear();
  }
};
// Never destroyed: lent keys may come home while the program ends.
KeptLibraries& kept_libraries() {
  static auto* const kept = new KeptLibraries;
  return *kept;
}

// The last holder of lent keys let them go: home to the entry that lent them, else freed
// (after the lock is let go). Never called under the place's lock: KeptKeys are dropped
// outside it.
void hand_back(RecordKeys* keys) {
  std::unique_ptr<RecordKeys> block(keys);
  KeptLibraries& kept = kept_libraries();
  const std::lock_guard<std::mutex> hold(kept.lock);
  for (KeptEntry& e : kept.entries)
    if (e.lent == keys) {
      e.home = std::move(block);
      e.lent = nullptr;
      e.lent_to.reset();
      return;
    }
}

// The entry's keys for one more holder. Null when they are on their way home (their last
// holder letting them go on another thread, waiting for the lock).
KeptKeys lend(KeptEntry& e) {
  if (!e.home) return e.lent_to.lock();
  e.lent = e.home.get();
  KeptKeys keys(std::shared_ptr<RecordKeys>(e.home.release(), hand_back));
  e.lent_to = keys;
  return keys;
}

// Whether keys read of a file of identity `id`, the read begun in second `read_s`, are the
// file's while its identity stays `id`. With nanoseconds any later change moves a time.
// Without (FAT, ext4 with 128-byte inodes, some shares) a change within the tick of the last
// keeps every time and the length, so only a read begun a tick after that change holds it:
// two seconds, since FAT steps both times by two (its change time is its modification time)
// and an identity cannot tell FAT from one-second steps. The clock is the coarse real-time one
// the kernel stamps files by (a finer reading may be some milliseconds ahead of a later
// stamp); a share stamps by its server's clock.
bool vouches(const FileIdentity& id, std::int64_t read_s) {
  return id.modified_ns != 0 || id.changed_ns != 0 || read_s >= id.changed_s + 2;
}

// kept_record_keys of the file at `path`, or of the open file `fd` (>= 0) kept under that name.
StoreStatus kept_keys(const std::filesystem::path& path, int fd, std::size_t record_length,
                      std::span<const KeyField> fields, KeptKeys& out, PartialRecord partial, std::size_t max_records) {
  KeptLibraries& kept = kept_libraries();
  const auto identity = [&] { return fd >= 0 ? file_identity(fd) : file_identity(path); };
  timespec began{};  // before the identity, and so before the read (vouches)
  ::clock_gettime(CLOCK_REALTIME_COARSE, &began);
  const std::optional<FileIdentity> before = identity();
  std::unique_ptr<RecordKeys> block;  // the block a changed library is read again into
  // A partial record is damage under this rule: the read says so, and nothing kept is used.
  const bool damaged = partial == PartialRecord::Damaged && before && record_length != 0 && before->size % record_length != 0;
  LetGoAfterLock dropped;
  if (!damaged) {
    KeptKeys lent;
    {
      const std::lock_guard<std::mutex> hold(kept.lock);
      for (auto it = kept.entries.begin(); it != kept.entries.end(); ++it) {
        if (!it->reads(path, record_length, fields, max_records)) continue;
        if (before && it->identity == *before && vouches(it->identity, it->read_s) && (lent = lend(*it))) {
          std::rotate(kept.entries.begin(), it, it + 1);
          break;
        }
        block = std::move(it->home);  // none while lent
        dropped.erase(kept.entries, it);
        break;
      }
    }
    if (lent) {
      out = std::move(lent);
      return StoreStatus::Ok;
    }
  }
  if (!block) block = std::make_unique<RecordKeys>();
  StoreStatus st = StoreStatus::Ok;
  if (fd < 0) st = read_record_keys(path, record_length, fields, *block, partial, max_records);
  else if (before) st = read_record_keys(fd, before->size, record_length, fields, *block, partial, max_records);
  else st = StoreStatus::IoError;
  // Kept only when the file read whole is the one looked at before and after the read.
  const bool whole = st == StoreStatus::Ok && before && block->exists && identity() == before;
  block->listed = whole && vouches(*before, began.tv_sec) ? before : std::nullopt;
  KeptKeys keys;
  if (whole && g_keep.load(std::memory_order_relaxed)) {
    const std::lock_guard<std::mutex> hold(kept.lock);
    for (auto it = kept.entries.begin(); it != kept.entries.end();)
      it = it->reads(path, record_length, fields, max_records) ? dropped.erase(kept.entries, it) : it + 1;
    if (kept.entries.size() >= kKeptLibraries) dropped.erase(kept.entries, kept.entries.end() - 1);
    kept.entries.insert(kept.entries.begin(),
                        KeptEntry{path, record_length, std::vector<KeyField>(fields.begin(), fields.end()), max_records,
                                  *before, began.tv_sec, std::move(block), nullptr, {}, {}});
    keys = lend(kept.entries.front());
  } else {
    keys = std::move(block);
  }
  out = std::move(keys);
  return st;
}

}  // namespace

void keep_record_keys(bool on) {
  g_keep.store(on, std::memory_order_relaxed);
  keep_read_blocks(on);
  if (on) return;
  KeptLibraries& kept = kept_libraries();
  std::vector<KeptEntry> dropped;  // let go after the lock (LetGoAfterLock)
  const std::lock_guard<std::mutex> hold(kept.lock);
  dropped.swap(kept.entries);
}

StoreStatus kept_record_keys(const std::filesystem::path& path, std::size_t record_length,
                             std::span<const KeyField> fields, KeptKeys& out, PartialRecord partial,
                             std::size_t max_records) {
  // Every list and every find outside a set reads here: a save left unfinished lands first.
  std::ignore = land_pending_save(path);
  return kept_keys(path, -1, record_length, fields, out, partial, max_records);
}

StoreStatus kept_record_keys(const std::filesystem::path& path, int fd, std::size_t record_length,
                             std::span<const KeyField> fields, KeptKeys& out) {
  return kept_keys(path, fd, record_length, fields, out, PartialRecord::Damaged, std::numeric_limits<std::size_t>::max());
}

std::shared_ptr<const void> kept_beside(const KeptKeys& keys, std::string_view kind,
                                        const std::function<std::shared_ptr<const void>()>& make) {
  KeptLibraries& kept = kept_libraries();
  // The caller holds `keys`: if they are an entry's, they are lent. The place of `kind` in
  // that entry (added, empty, when new); null when no entry lent them.
  const auto place = [&]() -> std::shared_ptr<const void>* {
    for (KeptEntry& e : kept.entries) {
      if (!keys || e.lent != keys.get()) continue;
      for (auto& [k, made] : e.made)
        if (k == kind) return &made;
      return &e.made.emplace_back(std::string(kind), nullptr).second;
    }
    return nullptr;
  };
  {
    const std::lock_guard<std::mutex> hold(kept.lock);
    if (const auto* m = place(); m && *m) return *m;
  }
  // Made outside the lock: a listing of a library at the limit takes milliseconds.
  std::shared_ptr<const void> made = make();
  if (!made) return made;
  std::shared_ptr<const void> replaced;  // made meanwhile on another thread: let go after the lock
  const std::lock_guard<std::mutex> hold(kept.lock);
  if (auto* m = place()) replaced = std::exchange(*m, made);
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
  LetGoAfterLock dropped;
  // Whether the keys of `e` follow the save; if not, they are dropped.
  const auto follows = [&](KeptEntry& e) {
    const RecordKeys& old = e.keys();
    const std::size_t len = e.record_length;
    // Only keys of the whole file as it was just before the save follow it: the save is then
    // the one change since they were true. Keys of no field are kept for what was made of
    // whole records: any write changes that.
    if (!before || !now || e.identity != *before || before->size != old.records * len || now->size % len != 0 ||
        now->size / len > e.max_records || e.fields.empty())
      return false;
    // Records written under the keys they had (a level marker, a replaced record) leave the
    // keys, and what was made of them, as they were.
    if (keys_kept_by(old, len, e.fields, written)) return now->size == before->size;
    // Keys at home are changed in place; lent ones are copied, their holders' keys staying as
    // they were (and freed when let go).
    std::unique_ptr<RecordKeys> keys = e.home ? std::move(e.home) : std::make_unique<RecordKeys>(old);
    if (!apply_written(*keys, len, e.fields, written) || keys->records * len != now->size) return false;
    e.home = std::move(keys);
    e.lent = nullptr;
    e.lent_to.reset();
    dropped.clear_made(e);
    return true;
  };
  const std::lock_guard<std::mutex> hold(kept.lock);
  for (auto it = kept.entries.begin(); it != kept.entries.end();) {
    if (it->path != path) {
      ++it;
    } else if (!follows(*it)) {
      it = dropped.erase(kept.entries, it);
    } else {
      // The keys are the file's as of the save, in the tick of its change: no surer than a read
      // made then (vouches), so without nanoseconds the next look-up reads again.
      it->identity = *now;
      it->read_s = now->changed_s;
      // Lent keys stay of the file their holders listed.
      if (it->home) it->home->listed = vouches(*now, it->read_s) ? now : std::nullopt;
      ++it;
    }
  }
}

}  // namespace wb
