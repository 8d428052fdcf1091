// The file-system calls of the core test program pass through here: data writes (write,
// pwrite, pwrite64, writev, pwritev), length changes (ftruncate, truncate, an open with
// O_TRUNC, fallocate and posix_fallocate past the end), syncs (fsync, fdatasync, a write on a descriptor opened O_DSYNC or O_SYNC) and
// positioned reads (pread, pread64: only to fail them, FailReads), faccessat (W_OK, to fail it)
// and
// name operations (open and openat creating a file, rename, renameat, renameat2, unlink,
// unlinkat, remove, rmdir, mkdir, mkdirat, link, linkat; an O_TMPFILE file is made nameless). Defining them in
// the test program takes the place of the C library's for the statically linked core and for
// the C++ library's file-system calls; each is made by the kernel itself through syscall(),
// so neither the C library's functions nor a sanitizer's wrappers of them are needed.
//
// While a RecordFs is alive, every call that succeeded on a file or folder under its watched
// folder is shown to it, after the kernel made it; every other call passes through untouched.
// It may also make a sync of a watched file a no-op that reports success (a test's control: a
// save that misses one sync). Every sync is also shown to ObserveSyncs, and made to fail by
// FailSyncs, an open for writing by FailWriteOpens and a positioned read by FailReads
// (sync_recorder.h).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace wb::test {

struct FsCall {
  enum class Kind { Write, Truncate, Sync, Create, Mkdir, Rename, Unlink, Link };
  Kind kind = Kind::Write;
  int fd = -1;             // Write, Truncate, Sync, Create: the descriptor (-1: a truncate by name)
  std::string path;        // the file or folder (Rename, Link: the old name), absolute;
                           // Create: empty for an O_TMPFILE file
  std::string to;          // Rename, Link: the new name
  std::uint64_t offset = 0;  // Write: where the bytes went
  std::uint64_t length = 0;  // Write: how many; Truncate: the new length; Rename: renameat2's flags
  bool data_only = false;    // Sync: fdatasync
  bool directory = false;    // Sync, Unlink, Mkdir: a folder
  dev_t dev = 0;             // the file or folder concerned (Unlink: as it was before)
  ino_t ino = 0;
};

// The calls under `folder` (absolute, no links) go to `seen`; `skip_sync`, when set, is asked
// before each sync of a file or folder under it and makes it a no-op reporting success when
// it answers true (such a sync is not shown to `seen`). Both run with recording paused, so
// the file-system calls they make pass through. One recorder at a time.
class RecordFs {
 public:
  RecordFs(std::filesystem::path folder, std::function<void(const FsCall&)> seen,
           std::function<bool(const FsCall&)> skip_sync = {});
  ~RecordFs();
  RecordFs(const RecordFs&) = delete;
  RecordFs& operator=(const RecordFs&) = delete;
};

// For sync_recorder.cpp: the error a sync is to fail with (FailSyncs), 0 for none, asked before each;
// the sync observer, called after every sync the kernel made; whether opens for writing are
// to be asked about (FailWriteOpens), and the error an open of `path` (absolute) is to fail
// with, 0 for none.
int sync_error(int fd);
void observe_sync(int fd, bool data_only);
bool write_opens_watched();
int write_open_error(const std::string& path);
// The error a positioned read of `fd` is to fail with (FailReads), 0 for none.
int read_error(int fd);

}  // namespace wb::test
