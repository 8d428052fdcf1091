// What tells a file's contents unchanged since it was last read, so that what was read from
// it (parsed records, key fields) can be kept: a save that renames a new file over it changes
// its inode, another program's write its size, its modification time and its change time. The
// change time (st_ctim) is the one no program can set back: a copy that keeps the size and sets
// the modification time back (cp -a, rsync -a, touch -r) still moves it. A record written in
// place keeps the size and may keep the times within their tick: this program's own library
// writes are counted as well (library_writes(device, inode), durable_file.h), and the folder's
// writer lock keeps another copy of the program from writing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace wb {

struct FileIdentity {
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modified_s = 0, modified_ns = 0;
  std::int64_t changed_s = 0, changed_ns = 0;  // st_ctim
  std::uint64_t writes = 0;  // library_writes(device, inode) when the identity was taken
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file at `path`; none when there is none (missing, a folder, a
// device, unreadable attributes). Take it before reading: a change while reading then makes
// the next identity differ.
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);
// The same of the open file `fd`.
std::optional<FileIdentity> file_identity(int fd);

}  // namespace wb
