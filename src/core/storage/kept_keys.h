// The kept place of libraries' keys: what this program keeps of what it read of its
// libraries (read_record_keys, record_keys.h) while each file is unchanged, what was made of
// the keys, kept beside them, and how they follow this program's own saves (note_written,
// called by the save set's commit) instead of being read again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/storage/file_identity.h"
#include "core/storage/record_keys.h"

namespace wb {

// Each library's keys as read_record_keys reads them (automatically), and what was made from
// them (a list's texts, kept_beside), kept while the file is unchanged. Unchanged means one
// thing: the file's FileIdentity (file_identity.h: device, inode, size, modification time,
// change time and this program's count of its library writes into it) is the one taken
// before the keys were read, a read begun a tick of the file's times after its last change
// (vouches, kept_keys.cpp). The lists of one action, a list filled again, a save's look-ups of
// its key (RecordStore::find) and the list after the save read the file once. A save tells
// what it wrote in one way: the save set's commit calls note_written, so the keys follow the
// records it wrote instead of being read again. A few libraries are kept at a time (the last
// ones asked for); a file read while it changed, a missing one and one that could not be read
// are read again next time. Paths are compared as given (the save set names its files in
// their absolute, normal form, as the windows do): keys kept under another name of a file are
// read again after a save rather than followed. The partial-record rule does not part them: a
// file with a partial record is Damaged under PartialRecord::Damaged before anything kept is
// used. Outside a save set a save left unfinished in the library's program folder lands first
// (land_pending_save, pending_landing.h), so no list shows what a pending journal will change.
// `out` is never null. Keys handed out are lent by the kept place, const: they never change
// while anyone holds them (a save's records go onto a copy), so a caller may keep what it
// worked out from them together with the pointer. When their last holder lets them go they go
// back to the kept place, which then changes them in place and reads a changed library again
// into their memory (kept_keys.cpp).
using KeptKeys = std::shared_ptr<const RecordKeys>;
StoreStatus kept_record_keys(const std::filesystem::path& path, std::size_t record_length,
                             std::span<const KeyField> fields, KeptKeys& out,
                             PartialRecord partial = PartialRecord::Damaged,
                             std::size_t max_records = std::numeric_limits<std::size_t>::max());

// The same of the open regular file `fd` (a library a save set holds), kept under the name
// `path`: its identity and its keys are taken from the open file, never from what the name
// gives now. A partial record is damage; every record is read.
StoreStatus kept_record_keys(const std::filesystem::path& path, int fd, std::size_t record_length,
                             std::span<const KeyField> fields, KeptKeys& out);

// keep_record_keys(false) (benchmarks that show what the kept keys buy, side by side) keeps
// nothing from then on: every list and every find reads its library again, into memory of its
// own (keep_read_blocks(false)). On by default.
void keep_record_keys(bool on);

// What `make` makes of `keys` (one of kept_record_keys), kept beside them while they are kept:
// made once between the library's changes for each `kind` (the name of what is made, one per
// maker). A record written under the same key leaves it kept. Not kept (made each time) when
// the keys are no longer the library's, nor when `make` makes nothing (null). What is made of
// whole records, not of keys alone (the statistics' parse of the efficiency library), is kept
// beside the keys of no field, which any write of this program into the library drops.
// What `make` makes may hold anything, KeptKeys included (those of `keys` too): the place lets
// what it drops go only outside its lock. Keys held so stay lent while it is kept, so a save
// then follows them onto a copy rather than in place.
std::shared_ptr<const void> kept_beside(const KeptKeys& keys, std::string_view kind,
                                        const std::function<std::shared_ptr<const void>()>& make);
template <class T, class Make>
std::shared_ptr<const T> kept_beside(const KeptKeys& keys, std::string_view kind, Make make) {
  return std::static_pointer_cast<const T>(
      kept_beside(keys, kind, std::function<std::shared_ptr<const void>()>([&] { return make(); })));
}

// Bytes a save wrote in place at an offset of a library: whole records, one or several.
using WrittenBytes = std::pair<std::uint64_t, std::vector<std::uint8_t>>;

// `keys` (the `fields` of records of `record_length`) with `written` laid over them, in
// order: a record written within them replaces its key, one written just past the last
// appends. False, `keys` unspecified, when a write is not of whole records at a record's
// offset or would leave a gap.
bool apply_written(RecordKeys& keys, std::size_t record_length, std::span<const KeyField> fields,
                   std::span<const WrittenBytes> written);

// The save set has just written `written` into `path` in place, the file's identity just
// before the save being `before`: keys kept of the file as it was then follow the writes
// (apply_written: in place when no one holds them, else onto a copy) and take the file's new
// identity; any other keys kept of the file are
// dropped. Called only after the writes went through. The file's identity now is taken from
// `fd` when given (the library as the save held it open), else from `path`.
void note_written(const std::filesystem::path& path, const std::optional<FileIdentity>& before,
                  std::span<const WrittenBytes> written, int fd = -1);

}  // namespace wb
