// The key fields of every record of a library of fixed-length records, read without the
// rest of each record: what the well and test lists show. A library of short records is read
// through one reused buffer a block of records at a time; in one of long records (the level
// library's 20 131 bytes) only the key bytes of each record are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/storage/file_identity.h"
#include "core/common/gbk.h"

#include "core/storage/record_store.h"

namespace wb {

// A field of a record: `length` bytes at `offset`.
struct KeyField {
  std::size_t offset;
  std::size_t length;
};

// What a library does with bytes after its last whole record.
enum class PartialRecord {
  Damaged,  // the library is damaged: nothing is read
  Ignored,  // the partial record is left out
};

struct RecordKeys {
  bool exists = false;      // something is at the path
  std::size_t records = 0;  // records read
  std::size_t key_length = 0;
  std::vector<std::uint8_t> bytes;  // the fields of record i (0-based) back to back at i * key_length

  // The fields of record i (0-based), in the order they were asked for.
  std::span<const std::uint8_t> key(std::size_t i) const {
    return std::span<const std::uint8_t>(bytes).subspan(i * key_length, key_length);
  }
};

// How the keys of long records are fetched. Automatic hands many small reads to the kernel
// as one batch (a ring of requests) and reads a few with a call each: setting up the ring
// costs about as much as a hundred read calls. The others force one way (tests compare them).
enum class KeyReads {
  Automatic,
  Batched,    // through the ring whenever the kernel offers one
  ReadCalls,  // a read call per record, never the ring
};

// Reads `fields` of each of the first `max_records` records of `path`. A missing file is Ok
// with no records (exists false); something that is not a regular file, or a file that cannot
// be opened or read to its length, is IoError; a length that is not a whole number of records
// is Damaged under PartialRecord::Damaged. Fields must lie inside the record.
StoreStatus read_record_keys(const std::filesystem::path& path, std::size_t record_length,
                             std::span<const KeyField> fields, RecordKeys& out,
                             PartialRecord partial = PartialRecord::Damaged,
                             std::size_t max_records = std::numeric_limits<std::size_t>::max(),
                             KeyReads reads = KeyReads::Automatic);

// What this program keeps of what it read of its libraries: each library's keys as
// read_record_keys reads them (automatically), and what was made from them (a list's texts,
// kept_beside), kept while the file is unchanged. Unchanged means one thing: the file's
// FileIdentity (core/storage/file_identity.h: inode, size, modification and change times and
// this program's library writes) is the one taken before the keys were read. The lists of one action, a list filled
// again, a save's look-ups of its key (RecordStore::find) and the list after the save read the
// file once. A save tells what it wrote in one way: the save set's commit calls note_written,
// so the keys follow the records it wrote in place instead of being read again. A few
// libraries are kept at a time (the last ones asked for); a file read while it changed, a
// missing one and one that could not be read are read again next time. Paths are compared as
// given (the save set names its files in their absolute, normal form, as the windows do): keys
// kept under another name of a file are read again after a save rather than followed. The
// partial-record rule does not part them: a file with a partial record is Damaged under
// PartialRecord::Damaged before anything kept is used.
// `out` is never null; a kept object never changes, so a caller may keep what it worked out
// from it together with the pointer.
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
// own. On by default.
void keep_record_keys(bool on);

// What `make` makes of `keys` (one of kept_record_keys), kept beside them while they are kept:
// made once between the library's changes for each `kind` (the name of what is made, one per
// maker). A record written under the same key leaves it kept. Not kept (made each time) when
// the keys are no longer the library's.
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
// (apply_written) and take the file's new identity; any other keys kept of the file are
// dropped. Called only after the writes went through. The file's identity now is taken from
// `fd` when given (the library as the save held it open), else from `path`.
void note_written(const std::filesystem::path& path, const std::optional<FileIdentity>& before,
                  std::span<const WrittenBytes> written, int fd = -1);

// The texts of key fields (GBK decoded, padding kept; or trimmed of blanks). A field of
// ASCII bytes reads the same in GBK and UTF-8: its text is a view of the field's own bytes.
// Any other field is decoded once and kept here (a library repeats a well's name in every
// one of its tests). A text is valid while the field's bytes and this object are.
class KeyTexts {
 public:
  KeyTexts();
  ~KeyTexts();
  KeyTexts(const KeyTexts&) = delete;
  KeyTexts& operator=(const KeyTexts&) = delete;

  std::string_view text(std::span<const std::uint8_t> field);
  std::string_view trimmed(std::span<const std::uint8_t> field);

 private:
  // A field's bytes and their text, both kept in the blocks below. The table of them is open
  // (a slot per field, looked for from its hash onwards), so a field decoded costs no
  // allocation of its own: a library lists tens of thousands.
  struct Entry {
    std::uint64_t hash = 0;
    const char* bytes = nullptr;  // nullptr: a free slot
    const char* text = nullptr;
    std::uint32_t bytes_len = 0, text_len = 0;
  };
  std::string_view find_or_add(std::string_view bytes);
  const char* keep(std::string_view s);
  void grow();

  std::vector<Entry> slots_;
  std::size_t used_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;  // the kept bytes
  std::size_t kept_ = 0;  // bytes of all blocks
  char* free_ = nullptr;  // the room left in the last block
  std::size_t room_ = 0;
  std::string decoded_;   // reused for each field decoded
};

}  // namespace wb
