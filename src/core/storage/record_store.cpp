#include "core/storage/record_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "core/storage/durable_file.h"
#include "core/common/file_errors.h"
#include "core/storage/file_identity.h"
#include "core/storage/file_read.h"
#include "core/storage/key_match.h"
#include "core/common/messages.h"
#include "core/common/paths.h"
#include "core/storage/kept_keys.h"
#include "core/storage/save_set.h"

namespace wb {

namespace fs = std::filesystem;

std::vector<ShownRecord> listed_records(const std::shared_ptr<const RecordKeys>& keys, std::span<const KeyField> fields,
                                        std::span<const std::size_t> numbers) {
  const auto key = [&](std::size_t n) {  // the fields of record n (from 1) as listed; empty for none
    return !keys || n < 1 || n > keys->records
               ? std::string_view()
               : std::string_view(reinterpret_cast<const char*>(keys->key(n - 1).data()), keys->key_length);
  };
  // How many records of the list hold each chosen row's fields: more than one, twins.
  std::unordered_map<std::string_view, int> holders;
  for (const std::size_t n : numbers) holders.emplace(key(n), 0);
  for (std::size_t n = 1; keys && n <= keys->records; ++n)
    if (const auto it = holders.find(key(n)); it != holders.end()) ++it->second;
  std::vector<ShownRecord> out;
  for (const std::size_t n : numbers) {
    const bool twin = !key(n).empty() && holders[key(n)] > 1;
    const std::string_view shown = twin && !keys->listed ? std::string_view() : key(n);  // the list cannot tell
    out.push_back({n, [keys, at = std::vector<KeyField>(fields.begin(), fields.end()), shown](std::span<const std::uint8_t> rec) {
                     std::size_t from = 0;
                     for (const KeyField& f : at) {
                       if (shown.empty() || rec.size() < f.offset + f.length ||
                           std::memcmp(shown.data() + from, rec.data() + f.offset, f.length))
                         return false;
                       from += f.length;
                     }
                     return !shown.empty();
                   },
                   twin ? keys->listed : std::nullopt});
  }
  return out;
}

RecordStore::RecordStore(fs::path path, std::size_t record_length) : path_(std::move(path)), len_(record_length) {}

bool RecordStore::exists() const {
  if (SaveSet* set = SaveSet::current()) {
    bool there = false;
    return set->exists(path_, there) == StoreStatus::Ok && there;
  }
  return file_identity(path_).has_value();  // a regular file, read where ReadableFile reads it
}

StoreStatus RecordStore::read_at(std::uint64_t offset, std::vector<std::uint8_t>& out) const {
  if (SaveSet* set = SaveSet::current()) return set->read(path_, offset, out);
  return ReadableFile(path_).read_at(offset, out) ? StoreStatus::Ok : StoreStatus::IoError;
}

StoreStatus RecordStore::drop(const std::vector<bool>& gone, bool keep_file) {
  std::size_t n = 0;
  if (const StoreStatus st = count(n); st != StoreStatus::Ok) return st;
  std::size_t left = n;
  for (std::size_t j = 0; j < std::min(n, gone.size()); ++j)
    if (gone[j]) --left;
  if (!writable()) return StoreStatus::IoError;
  // The last record going: the library goes, at the set's commit (its folder synced).
  if (left == 0 && !keep_file) return SaveSet::current()->gather_removal(path_);
  return SaveSet::current()->drop(path_, len_, gone);
}

StoreStatus RecordStore::in_set(std::string what, const std::function<StoreStatus()>& body) {
  // The library's journal is looked for (its folders' names looked at) only when there is no
  // open set to join.
  const std::optional<fs::path> journal = SaveSet::current() ? std::nullopt : program_journal_of(path_);
  body_refusal_.clear();
  const StoreStatus st = save_through_set(journal, std::move(what), [&] {
    const StoreStatus out = body();
    // A library the set could not open (a link put in its place, say) is said by the set.
    if (out == StoreStatus::IoError && body_refusal_.empty()) body_refusal_ = SaveSet::current()->unread();
    return out;
  }, &refusal_, &note_);
  // The set said nothing: the body's own reason, if it gave one.
  if (st != StoreStatus::Ok && refusal_.empty()) refusal_ = body_refusal_;
  return st;
}

bool RecordStore::writable() {
  if (owner_write_bit_or_missing(path_)) return true;
  // As the commit would refuse it, before anything is gathered.
  body_refusal_ = read_only_library_text();
  return false;
}

StoreStatus RecordStore::count(std::size_t& n) const {
  n = 0;
  if (SaveSet* set = SaveSet::current()) {
    std::uint64_t size = 0;
    if (const StoreStatus st = set->length(path_, size); st != StoreStatus::Ok) return st;
    if (len_ == 0 || size % len_ != 0) return StoreStatus::Damaged;
    n = static_cast<std::size_t>(size / len_);
    return StoreStatus::Ok;
  }
  const ReadableFile file(path_);
  if (file.fault() == ReadFault::Missing) return StoreStatus::Ok;
  if (!file) return StoreStatus::IoError;
  const std::uint64_t size = file.size();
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
  StoreStatus st = StoreStatus::Ok;
  if (SaveSet* set = SaveSet::current()) st = set->content(path_, content);
  else if (const ReadableFile file(path_); file.fault() != ReadFault::Missing && !file.read_all(content)) st = StoreStatus::IoError;
  if (st != StoreStatus::Ok) return st;
  if (len_ == 0 || content.size() % len_ != 0) return StoreStatus::Damaged;
  for (std::size_t off = 0; off + len_ <= content.size(); off += len_)
    out.emplace_back(content.begin() + static_cast<std::ptrdiff_t>(off),
                     content.begin() + static_cast<std::ptrdiff_t>(off + len_));
  return StoreStatus::Ok;
}

// A find is a listing of the library's keys (kept_record_keys: read once between the file's
// changes, followed through this program's saves) and a match over them, so a save that asks
// a library several times (the overwrite question, the limit check, the write) and the list
// after it read its keys once.
StoreStatus RecordStore::find(const KeyMatch& key, std::size_t& found) const {
  found = 0;
  std::size_t n = 0;
  StoreStatus st = count(n);
  if (st != StoreStatus::Ok || n == 0 || key.end() > len_) return st;  // a key past the record: none holds it
  KeptKeys keys;
  // Within a set, the keys of the library the set holds open, with its changes.
  if (SaveSet* set = SaveSet::current()) st = set->keys(path_, len_, key.fields(), keys);
  else st = kept_record_keys(path_, len_, key.fields(), keys);
  if (st == StoreStatus::Ok) found = key.first_in(*keys);
  return st;
}

StoreStatus RecordStore::write(std::size_t r, const Bytes& rec) {
  if (rec.size() != len_) return StoreStatus::IoError;
  // Through a set (the caller's, or one of its own: the record is never left torn, and the
  // folder's lock and any save left unfinished are seen to first, the first record of a new
  // library too). The record's place is checked inside the set, against the library as the set
  // holds it.
  return in_set("“" + path_.filename().string() + "”的一条记录", [&] {
    std::size_t n = 0;
    if (const StoreStatus c = count(n); c != StoreStatus::Ok) return c;
    if (r < 1 || r > n + 1 || !writable()) return StoreStatus::IoError;
    return SaveSet::current()->patch(path_, static_cast<std::uint64_t>(r - 1) * len_, rec);
  });
}

StoreStatus RecordStore::as_save(const std::function<StoreStatus()>& body) {
  return in_set("“" + path_.filename().string() + "”的一条记录", body);
}

StoreStatus RecordStore::save_replace(const KeyMatch& key, const Bytes& rec, std::size_t& result) {
  result = 0;
  if (rec.size() != len_) return StoreStatus::IoError;
  return as_save([&] {
    std::size_t found = 0, n = 0;
    StoreStatus st = find(key, found);
    if (st != StoreStatus::Ok || found) return st == StoreStatus::Ok ? write(found, rec) : st;
    if ((st = count(n)) == StoreStatus::Ok && (st = write(n + 1, rec)) == StoreStatus::Ok) result = n + 1;
    return st;
  });
}

StoreStatus RecordStore::remove(std::size_t r, bool keep_file) {
  return deleted(in_set(records_deletion_what(path_), [&] {
    std::size_t n = 0;
    if (const StoreStatus st = count(n); st != StoreStatus::Ok) return st;
    std::vector<bool> gone(n, false);
    if (r >= 1 && r <= n) gone[r - 1] = true;  // a number outside 1..count drops nothing
    return drop(gone, keep_file);
  }));
}

StoreStatus RecordStore::remove_shown(const std::vector<ShownRecord>& shown, bool keep_file) {
  stale_ = false;
  const StoreStatus out = deleted(in_set(records_deletion_what(path_), [&] {
    if (shown.empty()) return StoreStatus::Ok;
    std::size_t n = 0;
    if (const StoreStatus st = count(n); st != StoreStatus::Ok) return st;
    std::vector<bool> gone(n, false);
    std::vector<std::uint8_t> rec(len_);
    for (const ShownRecord& s : shown) {
      // The number must name a record of the library as the set holds it, holding what it showed
      // (each record read alone: nothing else of the library is read before the commit).
      bool moved = s.number < 1 || s.number > n || gone[s.number - 1];
      if (!moved) {
        if (const StoreStatus st = read_at(static_cast<std::uint64_t>(s.number - 1) * len_, rec); st != StoreStatus::Ok)
          return st;
        moved = !s.holds(rec) || (s.only_as_listed && !SaveSet::current()->as_listed(path_, *s.only_as_listed));
      }
      if (moved) {
        stale_ = true;
        return StoreStatus::IoError;
      }
      gone[s.number - 1] = true;
    }
    return drop(gone, keep_file);
  }));
  if (stale_) refusal_ = kNotAsListedText;
  return out;
}

StoreStatus RecordStore::remove_if_empty() {
  return deleted(in_set(records_deletion_what(path_), [&] {
    SaveSet* set = SaveSet::current();
    std::uint64_t length = 0;
    bool there = false;
    if (const StoreStatus st = set->exists(path_, there); st != StoreStatus::Ok || !there) return st;
    if (const StoreStatus st = set->length(path_, length); st != StoreStatus::Ok || length != 0) return st;
    if (!writable()) return StoreStatus::IoError;
    return set->gather_removal(path_);
  }));
}

StoreStatus RecordStore::deleted(StoreStatus st) {
  // A set's note speaks of a save: said of the deletion it made.
  if (st == StoreStatus::Ok && !note_.empty() && !note_.starts_with("记录已删除")) note_ = records_deleted_note_text(note_);
  return st;
}

}  // namespace wb
