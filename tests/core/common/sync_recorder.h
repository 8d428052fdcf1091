// Every fsync and fdatasync of the core test program is made by fs_recorder.cpp (which
// defines them in the test program, in place of the C library's, for the statically linked
// core): a test that sets an observer here sees each one made (the descriptor, and whether
// only the data were synced), after the kernel made it.
#pragma once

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
// EIO: a disk that reports an I/O error (for a folder sync as well as a file's).
class FailSyncs {
 public:
  explicit FailSyncs(std::function<bool(int fd)> fails);
  ~FailSyncs();
  FailSyncs(const FailSyncs&) = delete;
  FailSyncs& operator=(const FailSyncs&) = delete;
};

// The path an open descriptor names ("?" when it cannot be told).
std::string fd_path(int fd);

}  // namespace wb::test
