// Whole files written durably (a temporary file beside the target, synced, renamed over it,
// the folder synced), and the plain read and write loops the libraries and the save journal
// share. A failed write or a power cut leaves the old or the new file, never a half-written one.
//
// A temporary file is "<name>.tmp<16 hex digits>", or ".<hash of the name>.tmp<16 hex
// digits>" (hash_add) when the name is too long for that, so every name of up to 255 bytes can be
// written; a name nobody can guess, created exclusively, never through a link. Temporary files
// an interrupted write left behind go at the next write of the same file (only names of that
// shape: "x.dat.tmpBackup" is the user's).
//
// Each step takes a folder and a name in it, as the *at calls do: `dir` the descriptor of a
// folder held open (a save's sys or data folder, held by the writer lock), `name` one plain
// name in it; or `dir` AT_FDCWD and `name` a path. The path forms below are the latter.
#pragma once

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "core/storage/file_identity.h"

namespace wb {

// The longest file name of the file systems we run on.
inline constexpr std::size_t kMaxNameBytes = 255;

// Writes `content` to `path` durably through a temporary file in the same folder and a
// rename, first removing temporary files an interrupted write of `path` left behind.
// (RecordStore also refuses to replace a library whose owner-write permission is off.)
// True once the new file is renamed into place, false when `path` still holds what it held:
// a failure is said only of a write that changed nothing.
[[nodiscard]] bool write_file_atomic(const std::filesystem::path& path, const std::vector<std::uint8_t>& content);
// The same, saying in `why` what failed (ENOSPC for a full disk, EACCES, …). True with `why`
// set: the file is in place, but the sync of its folder failed, so a power cut may still bring
// back the old file (the caller says the change is made, with that note).
[[nodiscard]] bool write_file_atomic(const std::filesystem::path& path, const std::vector<std::uint8_t>& content,
                                     std::error_code& why);
[[nodiscard]] bool write_file_atomic(int dir, const std::filesystem::path& name, const std::vector<std::uint8_t>& content,
                                     std::error_code& why);
// Reads a whole file; false when it is no regular file (a folder, a device) or cannot be opened or read.
[[nodiscard]] bool read_file(const std::filesystem::path& path, std::vector<std::uint8_t>& content);

// Whether `path` is missing, or a file whose owner-write permission bit is on: a library the
// user marked read-only is not replaced behind their back by a rename. The bit alone: whether
// this process may write it (another owner, an immutable file, a read-only file system) is
// found where it is opened or replaced.
bool owner_write_bit_or_missing(const std::filesystem::path& path);

// How many times this process has changed a library file (file_identity.h): a cache of what a
// library holds stays valid only while the count has not moved, however coarse the file's
// modification time. A file replaced, renamed or removed counts for every file (its inode may
// come back as another file's); a file written in place counts for that file alone, so a save
// into one library leaves what is kept of the others valid.
std::uint64_t library_writes();                                 // every file's count
std::uint64_t library_writes(std::uint64_t device, std::uint64_t inode);  // one file's, every file's included
// Every code path that changes a library file counts the change first, by its kind: a library
// replaced, renamed or removed moves every file's count; one written in place (the open file
// `fd`) moves that file's alone.
void count_library_replaced();
void count_library_written_in_place(int fd);

// A new temporary file name for a whole-file write of `path`, beside it (see the top): the one
// scheme of library, journal and PDF writes.
std::filesystem::path temp_file_name(const std::filesystem::path& path);
// Removes the temporary files an interrupted write of `path` left beside it (a link is
// removed, never followed).
void remove_stale_temp_files(const std::filesystem::path& path);
void remove_stale_temp_files(int dir, const std::filesystem::path& name);
// Creates `temp` in `dir` (never an existing name, never through a link), writes and syncs
// it. The file is removed again when any step fails. EEXIST is reported through `exists`, the
// cause of a failure through `why` when given.
[[nodiscard]] bool write_new_file(int dir, const std::filesystem::path& temp, const std::vector<std::uint8_t>& content,
                                  bool& exists, std::error_code* why = nullptr);
// A part of a new file's content: `size` bytes at `bytes`, or, with `bytes` null, `size` bytes
// of the open file `fd` from `offset` (a deletion's kept records, never held whole in memory).
struct ContentPiece {
  const std::uint8_t* bytes = nullptr;
  int fd = -1;
  std::uint64_t offset = 0, size = 0;
};
// As above, the content being `pieces` one after another, read and written a block at a time
// (a piece of a file through one buffer of a few hundred KB, never whole in memory). `hash`
// (when given) gets the content's hash (ContentHash), taken from the blocks as they are written.
// `written` (when given) gets the file's identity once it is synced; `unread` (when given) is
// set true when a piece of a file could not be read (`why` its cause), not `temp` written.
[[nodiscard]] bool write_new_file_from(int dir, const std::filesystem::path& temp, std::span<const ContentPiece> pieces,
                                       bool& exists, std::error_code* why = nullptr, std::uint64_t* hash = nullptr,
                                       std::optional<FileIdentity>* written = nullptr, bool* unread = nullptr);
// Renames `temp` over `name`, both in `dir` (a synced new file: write_new_file), then syncs
// the folder. False when the rename fails: `name` is as it was, `temp` is removed, `why` the
// cause. Renamed, the file is in place and the answer is true, whatever the folder's sync says
// after: it is what the folder shows, and a failure said then would be said of a change made.
// A failed sync only puts its cause in `why`: a power cut may still bring back the old file,
// which the caller says beside "done". Counts no library write: a caller replacing a library
// counts it (count_library_replaced).
[[nodiscard]] bool rename_into_place(int dir, const std::filesystem::path& temp, const std::filesystem::path& name,
                                     std::error_code* why = nullptr);
// Syncs `folder` (in `dir`; "." for `dir` itself), so that a rename or a new name in it
// reaches the disk; false when it cannot be opened or the sync fails. A file system that
// cannot sync folders (EINVAL) keeps its names by itself: true. The cause of a failure goes to
// `why` when given.
[[nodiscard]] bool sync_folder(int dir, const std::filesystem::path& folder, std::error_code* why = nullptr);
[[nodiscard]] bool sync_folder(const std::filesystem::path& folder, std::error_code* why = nullptr);
// The names in `folder` (in `dir`), "." and ".." left out; empty when it cannot be read.
std::vector<std::string> list_folder(int dir, const std::filesystem::path& folder);
// The folder that holds `path` ("." for a bare name).
std::filesystem::path folder_of(const std::filesystem::path& path);
// 64 random bits in hexadecimal: a name nobody can guess.
std::string random_hex16();

// Reads (writes) exactly n bytes at `offset` of `fd`, going on after a short or interrupted
// call; false on an error (errno says which), or for a read when the file ends before them
// (errno EIO). The one pair by which the program reads or writes all of a range at an offset:
// `ReadableFile::read_at`, the batched reads, key listings and finds, the journal, recovery.
[[nodiscard]] bool pread_all(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t n);
[[nodiscard]] bool pwrite_all(int fd, std::uint64_t offset, const std::uint8_t* in, std::size_t n);


}  // namespace wb
