// The reader of a library's keys: the key fields of every record of a library of
// fixed-length records, read without the rest of each record, by one rule (at the top of
// record_keys.cpp). A library of short records is read through one reused buffer a block of
// records at a time; in one of long records (the level library's 20 131 bytes) only the key
// bytes of each record are read. What is kept of the keys read, and how they follow a save,
// is kept_keys.h; the texts of key fields, core/common/key_texts.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "core/storage/file_identity.h"
#include "core/storage/store_status.h"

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
  // The file read (kept_record_keys), when any later change of it changes this identity: none
  // when read within a tick of its last change, or by read_record_keys alone (listed_records).
  std::optional<FileIdentity> listed;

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

// The same of the open regular file `fd` of `size` bytes (its length when the caller took its
// identity); exists is true.
StoreStatus read_record_keys(int fd, std::uint64_t size, std::size_t record_length, std::span<const KeyField> fields,
                             RecordKeys& out, PartialRecord partial = PartialRecord::Damaged,
                             std::size_t max_records = std::numeric_limits<std::size_t>::max(),
                             KeyReads reads = KeyReads::Automatic);

// Each thread keeps the blocks it read records through for its next read: pages faulted in
// afresh for every read cost more than the copying (BM_LibraryFind_32767/2 against /0).
// keep_read_blocks(false) (for the benchmarks that show what this buys, through
// keep_record_keys, kept_keys.h) reads into memory of its own each time. On by default.
void keep_read_blocks(bool on);

}  // namespace wb
