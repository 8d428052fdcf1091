// Every fsync and fdatasync of the core test program is made by fs_recorder.cpp (which
// defines them in the test program, in place of the C library's, for the statically linked
// core): a test that sets an observer here sees each one made (the descriptor, and whether
// only the data were synced), after the kernel made it. Syncs and opens for writing may also
// be made to fail on purpose, and so may positioned reads.
#pragma once

#include <cerrno>
#include <functional>
#include <string>

namespace wb::test {

using SyncObserver = std::function<void(int fd, bool data_only)>;

// Sets the observer (an empty one: none) for the life of the object.
class ObserveSyncs {
 public:
  explicit ObserveSyncs(SyncObserver observer);
  ~ObserveSyncs();
  ObserveSyncs(const ObserveSyncs&) = delete;
  ObserveSyncs& operator=(const ObserveSyncs&) = delete;
};

// While one lives, a sync of a descriptor for which `fails` holds is not made and fails with
// `err`: EIO, a disk that reports an I/O error (for a folder sync as well as a file's), or
// EROFS, a file system the kernel turned read-only.
class FailSyncs {
 public:
  explicit FailSyncs(std::function<bool(int fd)> fails, int err = EIO);
  ~FailSyncs();
  FailSyncs(const FailSyncs&) = delete;
  FailSyncs& operator=(const FailSyncs&) = delete;
};

// While one lives, an open for writing (O_WRONLY, O_RDWR or O_CREAT) of a path (absolute, its
// folder's links followed) for which `fails` holds is not made and fails with `err`: a
// read-only file system (EROFS) or a full disk (ENOSPC) met where a file is opened. A question
// whether such a path may be written (faccessat with W_OK) gets the same answer when it is
// EACCES, EPERM or EROFS: a folder without write permission, for a test run as root.
class FailWriteOpens {
 public:
  FailWriteOpens(std::function<bool(const std::string& path)> fails, int err);
  ~FailWriteOpens();
  FailWriteOpens(const FailWriteOpens&) = delete;
  FailWriteOpens& operator=(const FailWriteOpens&) = delete;
};

// While one lives, a positioned read (pread) of a descriptor for which `fails` holds is not made
// and fails with `err`: a disk that reports an I/O error (EIO) where a file is read.
class FailReads {
 public:
  explicit FailReads(std::function<bool(int fd)> fails, int err = EIO);
  ~FailReads();
  FailReads(const FailReads&) = delete;
  FailReads& operator=(const FailReads&) = delete;
};

// The path an open descriptor names ("?" when it cannot be told).
std::string fd_path(int fd);

}  // namespace wb::test
