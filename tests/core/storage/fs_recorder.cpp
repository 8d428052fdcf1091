// The C library's declarations of open and its kin may be inline wrappers when sources are
// fortified; the definitions below take the place of the functions themselves.
#undef _FORTIFY_SOURCE
#include "fs_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace {

struct Recorder {
  std::string root;  // absolute, links followed, no trailing '/'
  std::function<void(const wb::test::FsCall&)> seen;
  std::function<bool(const wb::test::FsCall&)> skip_sync;
  std::mutex mutex;
};

std::atomic<Recorder*> g_recorder{nullptr};
// Set while a recorder's callbacks run (and while a call is being looked at), so that the
// calls they make pass through.
thread_local bool t_inside = false;

// The recorder to tell about a call on this thread, or none; holds the pause while alive.
class Watch {
 public:
  Watch() : rec_(t_inside ? nullptr : g_recorder.load()) {
    if (rec_) t_inside = true;
  }
  ~Watch() {
    if (rec_) t_inside = false;
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  Recorder* rec() const { return rec_; }
  // Shows `c` to the recorder, keeping errno as the call left it.
  void tell(const wb::test::FsCall& c) const {
    const int e = errno;
    std::lock_guard<std::mutex> lock(rec_->mutex);
    rec_->seen(c);
    errno = e;
  }

 private:
  Recorder* rec_;
};

std::string fd_target(int fd) {
  char buf[4096];
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The absolute name of `path` taken relative to `dirfd` (AT_FDCWD: the working folder), its
// folder's links followed (a name made in a folder held open, "/proc/self/fd/<n>/x", is
// named in that folder), the last part as it is; empty when it cannot be told.
std::string resolve(int dirfd, const char* path) {
  if (!path || !*path) return {};
  std::filesystem::path p(path);
  if (p.is_relative()) {
    std::string base;
    if (dirfd == AT_FDCWD) {
      char cwd[4096];
      if (!::getcwd(cwd, sizeof cwd)) return {};
      base = cwd;
    } else {
      base = fd_target(dirfd);
    }
    if (base.empty() || base[0] != '/') return {};
    p = std::filesystem::path(base) / p;
  }
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  const std::size_t slash = s.rfind('/');
  const std::string folder = slash == 0 ? "/" : s.substr(0, slash), last = s.substr(slash + 1);
  char real[PATH_MAX];
  if (last == "." || last == ".." || !::realpath(folder.c_str(), real)) return s;
  return std::string(real) + (real[1] ? "/" : "") + last;
}

bool under(const Recorder& r, const std::string& path) {
  return !path.empty() && (path == r.root || (path.size() > r.root.size() && path.compare(0, r.root.size(), r.root) == 0 &&
                                              path[r.root.size()] == '/'));
}

// A call on descriptor `fd` of a regular file or folder under the watched folder: filled in,
// or false.
bool on_fd(const Recorder& r, int fd, wb::test::FsCall& c) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) return false;
  c.fd = fd;
  c.path = fd_target(fd);
  if (!under(r, c.path)) return false;
  c.dev = st.st_dev;
  c.ino = st.st_ino;
  c.directory = S_ISDIR(st.st_mode);
  return true;
}

bool stat_at(int dirfd, const char* path, struct stat& st) { return ::fstatat(dirfd, path, &st, AT_SYMLINK_NOFOLLOW) == 0; }

// A write of `n` bytes, or of `n` buffers (vectored: buf is the iovec array), at `at` or
// (not positioned) at the descriptor's position.
ssize_t written(int fd, long call, const void* buf, size_t n, off_t at, bool positioned) {
  const Watch w;
  off_t before = 0;
  if (w.rec() && !positioned) before = static_cast<off_t>(::syscall(SYS_lseek, fd, 0, SEEK_CUR));
  // The kernel takes a vectored write's offset as two longs, the high half 0 on 64-bit.
  const bool vectored = call == SYS_pwritev;
  const ssize_t r = vectored     ? static_cast<ssize_t>(::syscall(call, fd, buf, n, at, 0L))
                    : positioned ? static_cast<ssize_t>(::syscall(call, fd, buf, n, at))
                                 : static_cast<ssize_t>(::syscall(call, fd, buf, n));
  if (r <= 0 || !w.rec()) return r;
  wb::test::FsCall c;
  c.kind = wb::test::FsCall::Kind::Write;
  if (!on_fd(*w.rec(), fd, c) || c.directory) return r;
  if (!positioned) {
    // An O_APPEND descriptor wrote at the end: the position after the write tells where.
    const off_t after = static_cast<off_t>(::syscall(SYS_lseek, fd, 0, SEEK_CUR));
    before = after >= r ? after - r : before;
  }
  c.offset = static_cast<std::uint64_t>(positioned ? at : before);
  c.length = static_cast<std::uint64_t>(r);
  w.tell(c);
  // A descriptor opened O_DSYNC or O_SYNC syncs each write before it returns.
  const long flags = ::syscall(SYS_fcntl, fd, F_GETFL);
  if (flags >= 0 && (flags & O_DSYNC)) {
    c.kind = wb::test::FsCall::Kind::Sync;
    c.data_only = (flags & O_SYNC) != O_SYNC;
    w.tell(c);
  }
  return r;
}

int synced(int fd, bool data_only) {
  if (const int err = wb::test::sync_error(fd)) {
    errno = err;
    return -1;
  }
  const Watch w;
  wb::test::FsCall c;
  c.kind = wb::test::FsCall::Kind::Sync;
  c.data_only = data_only;
  const bool watched = w.rec() && on_fd(*w.rec(), fd, c);
  if (watched && w.rec()->skip_sync) {
    bool skip = false;
    {
      std::lock_guard<std::mutex> lock(w.rec()->mutex);
      skip = w.rec()->skip_sync(c);
    }
    if (skip) return 0;
  }
  const int rc = static_cast<int>(::syscall(data_only ? SYS_fdatasync : SYS_fsync, fd));
  if (rc != 0) return rc;
  if (watched) w.tell(c);
  wb::test::observe_sync(fd, data_only);
  return rc;
}

int opened(int dirfd, const char* path, int flags, mode_t mode) {
  if ((flags & (O_WRONLY | O_RDWR | O_CREAT)) && wb::test::write_opens_watched()) {
    if (const int err = wb::test::write_open_error(resolve(dirfd, path))) {
      errno = err;
      return -1;
    }
  }
  const Watch w;
  std::string full;
  bool existed = true;
  const bool anonymous = (flags & O_TMPFILE) == O_TMPFILE;
  if (w.rec() && ((flags & (O_CREAT | O_TRUNC)) || anonymous)) {
    full = resolve(dirfd, path);
    struct stat st {};
    if (under(*w.rec(), full)) existed = stat_at(dirfd, path, st);
    else full.clear();
  }
  const int fd = static_cast<int>(::syscall(SYS_openat, dirfd, path, flags, mode));
  if (fd < 0 || full.empty()) return fd;
  wb::test::FsCall c;
  if (!on_fd(*w.rec(), fd, c) || c.directory) return fd;
  if (anonymous) {
    // A file with no name yet (linkat with AT_EMPTY_PATH may give it one).
    c.kind = wb::test::FsCall::Kind::Create;
    c.path.clear();
    w.tell(c);
  } else if (!existed && (flags & O_CREAT)) {
    c.kind = wb::test::FsCall::Kind::Create;
    c.path = full;
    w.tell(c);
  } else if (flags & O_TRUNC) {
    c.kind = wb::test::FsCall::Kind::Truncate;
    c.length = 0;
    w.tell(c);
  }
  return fd;
}

// A folder or file asked whether it may be written (faccessat with W_OK) answers as an open for
// writing of it would (FailWriteOpens) when that is an answer such a question can get (no
// permission, a read-only file system): a read-only folder, for a test program run as root.
int access_at(int dirfd, const char* path, int mode, int flags) {
  if ((mode & W_OK) && wb::test::write_opens_watched()) {
    if (const int err = wb::test::write_open_error(resolve(dirfd, path)); err == EACCES || err == EPERM || err == EROFS) {
      errno = err;
      return -1;
    }
  }
  return static_cast<int>(flags ? ::syscall(SYS_faccessat2, dirfd, path, mode, flags) : ::syscall(SYS_faccessat, dirfd, path, mode));
}

ssize_t read_at(int fd, void* buf, size_t n, off_t at) {
  if (const int err = wb::test::read_error(fd)) {
    errno = err;
    return -1;
  }
  return static_cast<ssize_t>(::syscall(SYS_pread64, fd, buf, n, at));
}

mode_t mode_arg(int flags, va_list ap) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(ap, unsigned)) : 0;
}

int truncated_fd(int fd, off_t length) {
  const Watch w;
  const int rc = static_cast<int>(::syscall(SYS_ftruncate, fd, length));
  if (rc != 0 || !w.rec()) return rc;
  wb::test::FsCall c;
  c.kind = wb::test::FsCall::Kind::Truncate;
  c.length = static_cast<std::uint64_t>(length);
  if (on_fd(*w.rec(), fd, c) && !c.directory) w.tell(c);
  return rc;
}

int truncated_path(const char* path, off_t length) {
  const Watch w;
  const int rc = static_cast<int>(::syscall(SYS_truncate, path, length));
  if (rc != 0 || !w.rec()) return rc;
  wb::test::FsCall c;
  c.kind = wb::test::FsCall::Kind::Truncate;
  c.path = resolve(AT_FDCWD, path);
  c.length = static_cast<std::uint64_t>(length);
  struct stat st {};
  if (under(*w.rec(), c.path) && ::stat(path, &st) == 0 && S_ISREG(st.st_mode)) {
    c.dev = st.st_dev;
    c.ino = st.st_ino;
    w.tell(c);
  }
  return rc;
}

int allocated(int fd, int mode, off_t at, off_t length) {
  const Watch w;
  struct stat st {};
  const bool sized = w.rec() && ::fstat(fd, &st) == 0;
  const int rc = static_cast<int>(::syscall(SYS_fallocate, fd, mode, at, length));
  if (rc != 0 || !sized) return rc;
  // Space given past the end makes the file longer, reading as zeros; within it, or kept
  // to the length, nothing a reader sees changes.
  wb::test::FsCall c;
  c.kind = wb::test::FsCall::Kind::Truncate;
  struct stat now {};
  if (::fstat(fd, &now) != 0 || now.st_size == st.st_size || !on_fd(*w.rec(), fd, c) || c.directory) return rc;
  c.length = static_cast<std::uint64_t>(now.st_size);
  w.tell(c);
  return rc;
}

int renamed(int olddir, const char* oldpath, int newdir, const char* newpath, unsigned flags) {
  const Watch w;
  std::string from, to;
  struct stat st {};
  bool watched = false;
  if (w.rec()) {
    from = resolve(olddir, oldpath);
    to = resolve(newdir, newpath);
    watched = (under(*w.rec(), from) || under(*w.rec(), to)) && stat_at(olddir, oldpath, st);
  }
  long rc = ::syscall(SYS_renameat2, olddir, oldpath, newdir, newpath, flags);
#ifdef SYS_renameat
  if (rc != 0 && errno == ENOSYS && flags == 0) rc = ::syscall(SYS_renameat, olddir, oldpath, newdir, newpath);
#endif
  if (rc != 0 || !watched) return static_cast<int>(rc);
  wb::test::FsCall c;
  c.kind = wb::test::FsCall::Kind::Rename;
  c.path = from;
  c.to = to;
  c.dev = st.st_dev;
  c.ino = st.st_ino;
  c.directory = S_ISDIR(st.st_mode);
  c.length = flags;  // RENAME_NOREPLACE, RENAME_EXCHANGE: the recorder's user decides
  w.tell(c);
  return 0;
}

int unlinked(int dirfd, const char* path, int flags) {
  const Watch w;
  std::string full;
  struct stat st {};
  bool watched = false;
  if (w.rec()) {
    full = resolve(dirfd, path);
    watched = under(*w.rec(), full) && stat_at(dirfd, path, st);
  }
  const int rc = static_cast<int>(::syscall(SYS_unlinkat, dirfd, path, flags));
  if (rc != 0 || !watched) return rc;
  wb::test::FsCall c;
  c.kind = wb::test::FsCall::Kind::Unlink;
  c.path = full;
  c.dev = st.st_dev;
  c.ino = st.st_ino;
  c.directory = S_ISDIR(st.st_mode);
  w.tell(c);
  return rc;
}

int made_folder(int dirfd, const char* path, mode_t mode) {
  const Watch w;
  const int rc = static_cast<int>(::syscall(SYS_mkdirat, dirfd, path, mode));
  if (rc != 0 || !w.rec()) return rc;
  wb::test::FsCall c;
  c.kind = wb::test::FsCall::Kind::Mkdir;
  c.path = resolve(dirfd, path);
  c.directory = true;
  struct stat st {};
  if (under(*w.rec(), c.path) && stat_at(dirfd, path, st)) {
    c.dev = st.st_dev;
    c.ino = st.st_ino;
    w.tell(c);
  }
  return rc;
}

int linked(int olddir, const char* oldpath, int newdir, const char* newpath, int flags) {
  const Watch w;
  const int rc = static_cast<int>(::syscall(SYS_linkat, olddir, oldpath, newdir, newpath, flags));
  if (rc != 0 || !w.rec()) return rc;
  wb::test::FsCall c;
  c.kind = wb::test::FsCall::Kind::Link;
  c.path = resolve(olddir, oldpath);
  c.to = resolve(newdir, newpath);
  struct stat st {};
  if (under(*w.rec(), c.to) && stat_at(newdir, newpath, st)) {
    c.dev = st.st_dev;
    c.ino = st.st_ino;
    w.tell(c);
  }
  return rc;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t n) { return written(fd, SYS_write, buf, n, 0, false); }
int faccessat(int dirfd, const char* path, int mode, int flags) __THROW { return access_at(dirfd, path, mode, flags); }
ssize_t pread(int fd, void* buf, size_t n, off_t at) { return read_at(fd, buf, n, at); }
ssize_t pread64(int fd, void* buf, size_t n, off64_t at) { return read_at(fd, buf, n, at); }
ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) { return written(fd, SYS_pwrite64, buf, n, at, true); }
ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) { return written(fd, SYS_pwrite64, buf, n, at, true); }
ssize_t writev(int fd, const struct iovec* iov, int n) {
  return written(fd, SYS_writev, iov, static_cast<size_t>(n), 0, false);
}
ssize_t pwritev(int fd, const struct iovec* iov, int n, off_t at) {
  return written(fd, SYS_pwritev, iov, static_cast<size_t>(n), at, true);
}
ssize_t pwritev64(int fd, const struct iovec* iov, int n, off64_t at) {
  return written(fd, SYS_pwritev, iov, static_cast<size_t>(n), at, true);
}
int fallocate(int fd, int mode, off_t at, off_t length) { return allocated(fd, mode, at, length); }
int fallocate64(int fd, int mode, off64_t at, off64_t length) { return allocated(fd, mode, at, length); }
int posix_fallocate(int fd, off_t at, off_t length) { return allocated(fd, 0, at, length) == 0 ? 0 : errno; }
int posix_fallocate64(int fd, off64_t at, off64_t length) { return allocated(fd, 0, at, length) == 0 ? 0 : errno; }
int fsync(int fd) { return synced(fd, false); }
int fdatasync(int fd) { return synced(fd, true); }
int ftruncate(int fd, off_t length) __THROW { return truncated_fd(fd, length); }
int ftruncate64(int fd, off64_t length) __THROW { return truncated_fd(fd, length); }
int truncate(const char* path, off_t length) __THROW { return truncated_path(path, length); }
int truncate64(const char* path, off64_t length) __THROW { return truncated_path(path, length); }

int open(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = mode_arg(flags, ap);
  va_end(ap);
  return opened(AT_FDCWD, path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = mode_arg(flags, ap);
  va_end(ap);
  return opened(AT_FDCWD, path, flags, mode);
}
int openat(int dirfd, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = mode_arg(flags, ap);
  va_end(ap);
  return opened(dirfd, path, flags, mode);
}
int openat64(int dirfd, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = mode_arg(flags, ap);
  va_end(ap);
  return opened(dirfd, path, flags, mode);
}
// What fortified callers call when no mode is given.
int __open_2(const char* path, int flags) { return opened(AT_FDCWD, path, flags, 0); }
int __open64_2(const char* path, int flags) { return opened(AT_FDCWD, path, flags, 0); }
int __openat_2(int dirfd, const char* path, int flags) { return opened(dirfd, path, flags, 0); }
int __openat64_2(int dirfd, const char* path, int flags) { return opened(dirfd, path, flags, 0); }

int rename(const char* from, const char* to) __THROW { return renamed(AT_FDCWD, from, AT_FDCWD, to, 0); }
int renameat(int olddir, const char* from, int newdir, const char* to) __THROW { return renamed(olddir, from, newdir, to, 0); }
int renameat2(int olddir, const char* from, int newdir, const char* to, unsigned flags) __THROW {
  return renamed(olddir, from, newdir, to, flags);
}
int unlink(const char* path) __THROW { return unlinked(AT_FDCWD, path, 0); }
int unlinkat(int dirfd, const char* path, int flags) __THROW { return unlinked(dirfd, path, flags); }
int rmdir(const char* path) __THROW { return unlinked(AT_FDCWD, path, AT_REMOVEDIR); }
int remove(const char* path) __THROW {
  struct stat st {};
  const bool folder = ::fstatat(AT_FDCWD, path, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
  return unlinked(AT_FDCWD, path, folder ? AT_REMOVEDIR : 0);
}
int mkdir(const char* path, mode_t mode) __THROW { return made_folder(AT_FDCWD, path, mode); }
int mkdirat(int dirfd, const char* path, mode_t mode) __THROW { return made_folder(dirfd, path, mode); }
int link(const char* from, const char* to) __THROW { return linked(AT_FDCWD, from, AT_FDCWD, to, 0); }
int linkat(int olddir, const char* from, int newdir, const char* to, int flags) __THROW {
  return linked(olddir, from, newdir, to, flags);
}

}  // extern "C"

namespace wb::test {

RecordFs::RecordFs(std::filesystem::path folder, std::function<void(const FsCall&)> seen,
                   std::function<bool(const FsCall&)> skip_sync) {
  auto* r = new Recorder;
  char real[PATH_MAX];
  r->root = ::realpath(folder.c_str(), real) ? std::string(real) : folder.lexically_normal().string();
  while (r->root.size() > 1 && r->root.back() == '/') r->root.pop_back();
  r->seen = std::move(seen);
  r->skip_sync = std::move(skip_sync);
  g_recorder = r;
}

RecordFs::~RecordFs() { delete g_recorder.exchange(nullptr); }

}  // namespace wb::test
