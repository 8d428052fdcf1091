/*
 * Keeps the test program's sync observer and failure predicates in file-scope pointers, each set
 * by a guard for its life. A guard's constructor heap-allocates its function into the pointer and
 * stores its error, and its destructor deletes it and sets the pointer back to null. The query
 * functions read those pointers and answer zero or nothing while none is set.
 */
#include "sync_recorder.h"

#include <unistd.h>

#include <utility>

#include "fs_recorder.h"

namespace {

wb::test::SyncObserver* g_observer = nullptr;
std::function<bool(int)>* g_fails = nullptr;
// Only read while g_fails is set, so its value after a guard ends does not matter.
int g_sync_error = EIO;
std::function<bool(const std::string&)>* g_open_fails = nullptr;
int g_open_error = 0;
std::function<bool(int)>* g_read_fails = nullptr;
int g_read_error = EIO;

}  // namespace

namespace wb::test {

// fsync and fdatasync themselves are defined in fs_recorder.cpp, which asks these two about
// each sync: before making it, and once the kernel made it.
int sync_error(int fd) { return g_fails && (*g_fails)(fd) ? g_sync_error : 0; }

// True while a FailWriteOpens lives, whichever paths its predicate matches.
bool write_opens_watched() { return g_open_fails != nullptr; }

int write_open_error(const std::string& path) { return g_open_fails && (*g_open_fails)(path) ? g_open_error : 0; }

int read_error(int fd) { return g_read_fails && (*g_read_fails)(fd) ? g_read_error : 0; }

void observe_sync(int fd, bool data_only) {
  if (g_observer) (*g_observer)(fd, data_only);
}

ObserveSyncs::ObserveSyncs(SyncObserver observer) { g_observer = new SyncObserver(std::move(observer)); }

ObserveSyncs::~ObserveSyncs() {
  delete g_observer;
  g_observer = nullptr;
}

FailSyncs::FailSyncs(std::function<bool(int fd)> fails, int err) {
  g_fails = new std::function<bool(int)>(std::move(fails));
  g_sync_error = err;
}

FailSyncs::~FailSyncs() {
  delete g_fails;
  g_fails = nullptr;
}

FailWriteOpens::FailWriteOpens(std::function<bool(const std::string&)> fails, int err) {
  g_open_fails = new std::function<bool(const std::string&)>(std::move(fails));
  g_open_error = err;
}

FailWriteOpens::~FailWriteOpens() {
  delete g_open_fails;
  g_open_fails = nullptr;
}

FailReads::FailReads(std::function<bool(int fd)> fails, int err) {
  g_read_fails = new std::function<bool(int)>(std::move(fails));
  g_read_error = err;
}

FailReads::~FailReads() {
  delete g_read_fails;
  g_read_fails = nullptr;
}

std::string fd_path(int fd) {
  char buf[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  // readlink writes no terminating null, so its count n builds the string, and a result of -1 or 0
  // gives "?".
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string("?");
}

}  // namespace wb::test
