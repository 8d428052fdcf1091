// Keyed record store: one file of fixed-length records numbered from 1, no header.
// Record r occupies bytes (r-1)*L .. r*L-1. Keys (well name, test date) are compared by
// the caller's match function, usually after Trim_Blank_Nul.
//
// Every write runs inside a save set (save_set.h), entered by save_through_set on the library's
// own journal (program_journal_of): write(), save_replace(), remove(), remove_if_empty() and
// as_save() join the open SaveSet, or outside one open a set of their own (the writer lock
// held, a save left unfinished applied first), the first record of a library that does not
// exist yet included; refusal() then says why the set wrote nothing.
// Inside the set they gather, never write by name: replacing or appending one record is a
// patch of that record alone (written in place through the journal: a kill or a power cut
// leaves the library as it was or as written, never torn); deleting records gathers the library
// without them (SaveSet::drop: only the records checked are read; the commit copies the records
// kept into a temporary file beside the library, synced before the journal, renamed after it);
// the last record going, or an empty library removed, gathers the library's deletion (done
// at the commit, its folder synced). A library in no program folder (a file the user
// chose elsewhere: program_journal_of finds none) has no journal: its set of no program folder
// rewrites it alone, whole. Finding a key reads the key fields alone (record_keys.h), never
// the whole file. A file whose length is not a whole number of records is reported as damaged
// and is never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/common/bytes.h"
#include "core/storage/durable_file.h"
#include "core/storage/key_match.h"
#include "core/storage/store_status.h"

namespace wb {

// A record as a window showed it: its number and what it showed there, as a test of the
// record's bytes at that number (the record shown): a record box's whole bytes, a list row's
// listed fields. A number names the record shown only while this test holds; no state of the
// file stands in for it (a write in place may keep the length and the times, and a change that
// moves no record leaves every number good). A twin acts only while the library is the file
// listed (`only_as_listed`, SaveSet::as_listed).
struct ShownRecord {
  std::size_t number = 0;
  std::function<bool(std::span<const std::uint8_t>)> holds;
  std::optional<FileIdentity> only_as_listed{};
};

// The rows `numbers` of a list made from `keys` (the kept keys read with `fields`, kept_keys.h):
// the record at each must hold those fields' bytes as the list read them. A row whose fields
// another record of the list holds too (a twin) cannot tell which it showed: it acts only while
// the library is the file listed (RecordKeys::listed; none: never).
std::vector<ShownRecord> listed_records(const std::shared_ptr<const RecordKeys>& keys, std::span<const KeyField> fields,
                                        std::span<const std::size_t> numbers);

class RecordStore {
 public:
  RecordStore(std::filesystem::path path, std::size_t record_length);

  const std::filesystem::path& path() const { return path_; }
  std::size_t record_length() const { return len_; }
  bool exists() const;

  // Number of whole records; a missing file has 0. Damaged when the length is not whole.
  StoreStatus count(std::size_t& n) const;
  // Reads record r (1-based). IoError when r is outside 1..count.
  StoreStatus read(std::size_t r, Bytes& out) const;
  StoreStatus read_all(std::vector<Bytes>& out) const;
  // First record (1-based) of the key compared as stored (key_match.h); 0 when none. A match
  // over the library's kept keys
  // (kept_record_keys, kept_keys.h), which are read once between the file's changes and
  // follow this program's saves; within an open SaveSet, over them as the set changes them.
  StoreStatus find(const KeyMatch& key, std::size_t& found) const;

  // Writes record r in 1..count+1 (count+1 appends): that record alone (see the top). `r` is
  // the open set's own: counted or found in the set the write joins (as_save), where nothing
  // but the set changes the library. A number a window read before is checked there first
  // (a ShownRecord's test, as remove_shown does).
  StoreStatus write(std::size_t r, const Bytes& rec);
  // Replace: overwrites the first matching record and sets `result` to 0, otherwise
  // appends and sets `result` to the new record's number.
  StoreStatus save_replace(const KeyMatch& key, const Bytes& rec, std::size_t& result);
  // Removes record r; the records after it move down by one. `r` is the set's own (counted in
  // the set it joins); a row a window showed goes through remove_shown. An r outside 1..count
  // rewrites the library unchanged. When the last record goes, the file is removed (at the
  // commit of the set it runs in), or with `keep_file` stays as a file of length 0.
  StoreStatus remove(std::size_t r, bool keep_file = false);
  // Removes exactly the records `shown` (in any order, each once): inside the set each number
  // must name a record that still holds what it showed (ShownRecord). When one does not (another
  // window, another program or a save left unfinished moved it since), nothing is deleted:
  // IoError, refusal() kNotAsListedText (messages.h). A library emptied by it is removed, or
  // with `keep_file` stays as a file of length 0.
  StoreStatus remove_shown(const std::vector<ShownRecord>& shown, bool keep_file = false);
  // Deletes the library when it is a file of length 0 (a missing one, or one with records,
  // stays): a deletion as any other, through the set.
  StoreStatus remove_if_empty();
  // After a write, remove() or remove_if_empty() that did its change: what the caller says
  // beside "done" when not all of it is sure to be on the disk (its set's commit left the rest
  // to the next set or start, or a folder's sync failed); empty when it is on the disk.
  const std::string& note() const { return note_; }

  // Runs `body`, the counts, look-ups and writes of one save of this library, in one set
  // (save_through_set): what it counts and finds is what it writes, after any save left
  // unfinished has landed. refusal() then says why the set wrote nothing.
  StoreStatus as_save(const std::function<StoreStatus()>& body);

  // Why the last write, deletion or as_save() wrote nothing: the set of its own refused (the
  // folder's lock lost, a save left unfinished that cannot be applied yet), or the library is
  // read-only (read_only_library_text(), also inside a set of several libraries: said after the
  // library's name); no final full stop; empty when nothing was said.
  const std::string& refusal() const { return refusal_; }

 private:
  // `st` of a deletion, its note said as of a deletion.
  StoreStatus deleted(StoreStatus st);
  // Gathers in the open set the library without the records `gone` marks (one entry per
  // record, from the first: SaveSet::drop, which reads none of them), when it may be written:
  // the last record going, the library's deletion, or with `keep_file` a file of length 0.
  StoreStatus drop(const std::vector<bool>& gone, bool keep_file);
  // Runs `body` through save_through_set on the library's own journal; refusal_ and note_ set
  // (refusal_ the body's own reason when the set gave none).
  StoreStatus in_set(std::string what, const std::function<StoreStatus()>& body);
  // Whether the library may be written (not read-only, or missing); when not, the body's reason
  // for refusal() is kept.
  bool writable();
  // Bytes [offset, offset + out.size()) of the library as the open set sees it.
  StoreStatus read_at(std::uint64_t offset, std::vector<std::uint8_t>& out) const;

  std::filesystem::path path_;
  std::size_t len_;
  std::string refusal_;
  std::string body_refusal_;
  std::string note_;
  bool stale_ = false;  // a number read before named another record inside the set
};

}  // namespace wb
