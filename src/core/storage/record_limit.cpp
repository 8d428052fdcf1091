/*
 * Builds the record limit's messages and the checks a save makes before it writes. room_for_record
 * counts a store and searches it for the key only when it is full; limit_refusal turns the first
 * Full or OverLimit among a save's libraries into its message. damaged_libraries gathers the
 * libraries whose count says Damaged, and read_only_libraries names those without the owner's
 * write bit.
 */
#include "core/storage/record_limit.h"

#include <tuple>

#include "core/common/paths.h"
#include "core/storage/durable_file.h"
#include "core/storage/file_read.h"

namespace wb {

std::string library_full_text(std::string_view library) {
  return std::string(library) + "已有" + std::to_string(kMaxLibraryRecords) + "条记录，不能再追加新记录。";
}

std::string over_limit_text(const std::filesystem::path& file, std::size_t records) {
  return "文件" + path_text(file) + "中有" + std::to_string(records) + "条记录，超过了记录编号所能容纳的" +
         std::to_string(kMaxLibraryRecords) + "条，不能使用。";
}

std::size_t file_records_over_limit(const std::filesystem::path& path, std::size_t record_length) {
  const ReadableFile file(path);  // a library of the held folder is looked at in it
  // A missing file or one that cannot be opened reads as 0, as if within the limit.
  return file ? records_over_limit(file.size(), record_length) : 0;
}

LimitedStatus room_for_record(const RecordStore& store, const KeyMatch& match) {
  std::size_t n = 0;
  if (const StoreStatus st = store.count(n); st != StoreStatus::Ok) return limited(st);
  // OverLimit is checked before fullness: 32 768 records is OverLimit, while exactly 32 767 is
  // full and is searched.
  if (n > kMaxLibraryRecords) return LimitedStatus::OverLimit;
  if (!library_full(n)) return LimitedStatus::Ok;
  std::size_t found = 0;
  if (const StoreStatus st = store.find(match, found); st != StoreStatus::Ok) return limited(st);
  // Example: 32 767 records and the key at record 12 gives Ok, since the record is replaced; no
  // match gives Full.
  return found ? LimitedStatus::Ok : LimitedStatus::Full;
}

std::optional<std::string> limit_refusal(const std::vector<RoomCheck>& checks) {
  for (const RoomCheck& c : checks) {
    const LimitedStatus s = room_for_record(c.store, c.match);
    if (s == LimitedStatus::Full) return library_full_text(c.library);
    if (s != LimitedStatus::OverLimit) continue;
    std::size_t n = 0;
    std::ignore = c.store.count(n);  // a count that fails leaves 0; the file is named all the same
    return over_limit_text(c.store.path(), n);
  }
  return std::nullopt;
}

std::vector<LibraryFile> damaged_libraries(const std::vector<RoomCheck>& checks) {
  std::vector<LibraryFile> out;
  for (const RoomCheck& c : checks) {
    std::size_t n = 0;
    if (c.store.count(n) == StoreStatus::Damaged) out.push_back({c.store.path(), c.store.record_length()});
  }
  return out;
}

std::string read_only_libraries(const std::vector<RoomCheck>& checks) {
  std::string names;
  for (const RoomCheck& c : checks)
    if (!owner_write_bit_or_missing(c.store.path())) names += (names.empty() ? "" : "、") + path_text(c.store.path());
  return names;
}

}  // namespace wb
