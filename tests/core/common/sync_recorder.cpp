#include "sync_recorder.h"

#include <unistd.h>

#include <utility>

#include "fs_recorder.h"

namespace {

wb::test::SyncObserver* g_observer = nullptr;

}  // namespace

namespace wb::test {

// fsync and fdatasync themselves are defined in fs_recorder.cpp, which calls this after the
// kernel made each sync.
void observe_sync(int fd, bool data_only) {
  if (g_observer) (*g_observer)(fd, data_only);
}

ObserveSyncs::ObserveSyncs(SyncObserver observer) { g_observer = new SyncObserver(std::move(observer)); }

ObserveSyncs::~ObserveSyncs() {
  delete g_observer;
  g_observer = nullptr;
}

std::string fd_path(int fd) {
  char buf[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string("?");
}

}  // namespace wb::test
