#include "core/storage/writer_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include "core/common/file_errors.h"
#include "core/common/paths.h"

namespace wb {

namespace fs = std::filesystem;

std::string folder_busy_text(const fs::path& program_folder) {
  return "该程序目录已由另一个工作台打开（" + path_text(program_folder) + "），同一目录只能由一个工作台保存数据";
}

namespace {

// A lock this process holds.
struct HeldLock {
  std::uint64_t id = 0;  // this process's number of the lock, by which its holders find it
  fs::path sys_path;   // the sys folder as named when the lock was taken
  fs::path root_path;  // the program folder as named when the lock was taken
  std::string sys_name;
  int root = -1, sys = -1, data = -1, file = -1;
  // Whether, when the lock was taken, the program folder's "sys" gave the sys folder held (by
  // device and inode: also "SYS" on a medium that ignores case), so that the "data" beside it
  // is that program folder's data folder (else it has none: WriterLock::held_fd).
  bool with_data = false;
  bool folder_locked = false;  // the sys folder held (else the lock file alone guards it)
  bool lost = false;
  std::string lost_cause;
  int holders = 0;
};
std::mutex g_mutex;
std::vector<HeldLock> g_held;
std::uint64_t g_next_id = 0;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;  // a held folder, never through a link

fs::path named_sys(const fs::path& sys_folder) {
  std::error_code ec;
  fs::path p = fs::absolute(sys_folder, ec).lexically_normal();
  if (p.has_parent_path() && p.filename().empty()) p = p.parent_path();  // "…/sys/"
  return p;
}

std::string lock_text(const fs::path& file) { return "程序目录的写入锁 " + path_text(file); }

// Why the lock file `name` in the folder `dir` (`file` as the user knows it) cannot serve as
// the lock: what lies at its name, else the error `err` of its opening.
std::string unusable_text(int dir, const fs::path& file, int err) {
  struct stat st {};
  if (::fstatat(dir, kWriterLockName, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
    const char* what = S_ISLNK(st.st_mode) ? " 是符号链接" : S_ISDIR(st.st_mode) ? " 是文件夹" : " 不是普通文件";
    return lock_text(file) + what + "，不能用作写入锁";
  }
  return lock_text(file) + " 不能打开" + file_error_suffix(err);
}

std::string lost_text(const fs::path& file) {
  return lock_text(file) + " 在本程序运行中被删除或替换，可能另有工作台在写入该目录；请关闭本程序后重新打开";
}

std::string moved_text(const fs::path& sys) {
  return "程序目录的 sys 文件夹 " + path_text(sys) +
         " 在本程序运行中被移走或替换，可能另有工作台在写入该目录；本程序不能再保存，请先记下窗口中输入的数据，再关闭本程序后重新打开";
}

// Whether `name` in the folder `dir` is the very file or folder open at `fd` (same device and
// inode, not a link; `flags` 0: through links, as the program was started through them).
bool same_object(int dir, const char* name, int fd, int flags = AT_SYMLINK_NOFOLLOW) {
  struct stat open_one {}, named {};
  return ::fstat(fd, &open_one) == 0 && ::fstatat(dir, name, &named, flags) == 0 && !S_ISLNK(named.st_mode) &&
         (named.st_mode & S_IFMT) == (open_one.st_mode & S_IFMT) && open_one.st_dev == named.st_dev &&
         open_one.st_ino == named.st_ino;
}

// Whether the names the windows save by still give the folders held: the program folder and,
// once held, its data folder (why: WriterLock::still_held). Not a loss of the lock: saves are
// refused while the names give other folders; `cause` says so.
bool names_held(const HeldLock& h, std::string& cause) {
  // Moved by name only: put back, the names give the held folders again and the next save goes
  // through. Closing the program would lose what is typed.
  const auto put_back = [&cause](const std::string& what, const char* how) {
    cause = what + " 在本程序运行中被" + how + "；请把它放回原处后再试一次（不要关闭本程序，窗口中输入的数据仍在）";
    return false;
  };
  if (!same_object(AT_FDCWD, h.root_path.c_str(), h.root, 0))
    return put_back("程序目录 " + path_text(h.root_path), "移走、改名或替换");
  if (h.data >= 0 && !same_object(h.root, "data", h.data))
    return put_back("程序目录的 data 文件夹 " + path_text(h.root_path / "data"), "移走或替换");
  return true;
}

// Opens the lock file in `dir`, created when missing: never through a link, nothing but a
// regular file (O_NONBLOCK: a FIFO put in its place does not hang the open), read-only when
// the user may not write it (flock needs no more). -1 when it cannot be; `err` the first error.
int open_lock_file(int dir, int& err) {
  constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  int fd = ::openat(dir, kWriterLockName, O_RDWR | O_CREAT | kFlags, 0644);
  err = fd < 0 ? errno : 0;
  if (fd < 0 && (err == EACCES || err == EROFS)) fd = ::openat(dir, kWriterLockName, O_RDONLY | kFlags);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    err = EISDIR;  // said from what lies at the name
    fd = -1;
  }
  return fd;
}

// flock(2) without waiting: 0, or the errno (EWOULDBLOCK: another open file holds it).
int try_flock(int fd, int op) {
  int rc;
  do rc = ::flock(fd, op | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

// How long a workbench that starts, and a save, wait at most for another program's save in the
// folder (a listing that lands a pending save ends within moments; a save showing a question
// holds it until answered). A save waits on the window's thread, so for less.
constexpr auto kStartWaitLimit = std::chrono::seconds(30);
constexpr auto kSaveWaitLimit = std::chrono::seconds(10);

// A workbench marks each folder it holds with a shared record lock of its open folder (an open
// file description's, F_OFD_SETLK), which no save takes: a save or a start that finds the folder
// held asks the kernel whether such a lock stands (F_OFD_GETLK), so it tells a workbench from a
// save by the folder itself, by whatever path it reached it, whatever files lie in it.
bool workbench_holds(int dir) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_len = 1;
  return ::fcntl(dir, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// Locks the folder `dir` exclusively: the hold of its libraries (writer_lock.h), marked as a
// workbench's (`program`) as above. When another process holds it, a workbench there is met at
// once; another program's save is waited for, `waiting` called once, for a while at most
// (`timed_out`). 0 when locked, EWOULDBLOCK when held by another, any other errno when the
// file system cannot lock a folder (some network shares).
int hold_folder(int dir, bool program, const std::function<void()>& waiting, bool& timed_out) {
  timed_out = false;
  const auto until = std::chrono::steady_clock::now() + (program ? kStartWaitLimit : kSaveWaitLimit);
  for (bool said = false;;) {
    if (const int e = try_flock(dir, LOCK_EX); e != EWOULDBLOCK) {
      struct flock mark {};
      mark.l_type = F_RDLCK;
      mark.l_len = 1;
      if (e == 0 && program) ::fcntl(dir, F_OFD_SETLK, &mark);
      return e;
    }
    if (workbench_holds(dir)) return EWOULDBLOCK;
    if (std::chrono::steady_clock::now() >= until) {
      timed_out = true;
      return EWOULDBLOCK;
    }
    if (!said && waiting) waiting();
    said = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Why a folder is not held after a wait for another program's save in it: `where` names it.
std::string saving_elsewhere_text(const std::string& where, bool program) {
  return "另一个程序正在" + where + "中保存，等了 " + std::to_string((program ? kStartWaitLimit : kSaveWaitLimit).count()) +
         " 秒仍未结束（它可能正显示着提示框）；请关闭那个程序的提示框或等它保存完毕，" + (program ? "再打开本程序" : "再试一次");
}

void close_all(HeldLock& h) {
  for (int* fd : {&h.file, &h.data, &h.sys, &h.root})
    if (*fd >= 0) {
      ::close(*fd);
      *fd = -1;
    }
}

// Whether the held lock serves a holder now: still this process's alone (marked lost for good
// when not) and its names giving the held folders (names_held); `cause` says why not.
bool check(HeldLock& h, const fs::path& sys, const fs::path& file, std::string& cause) {
  if (!h.lost && !same_object(h.root, h.sys_name.c_str(), h.sys)) {
    h.lost = true;
    h.lost_cause = moved_text(sys);
  } else if (!h.lost && !h.folder_locked && !same_object(h.sys, kWriterLockName, h.file)) {
    h.lost = true;
    h.lost_cause = lost_text(file);
  }
  if (!h.lost) return names_held(h, cause);
  cause = h.lost_cause;
  return false;
}

// The held data folder of `h` (WriterLock::held_fd), opened through the held program folder
// when first asked for; none while another save holds it.
int held_data(HeldLock& h) {
  if (h.with_data && h.data < 0 && (h.data = ::openat(h.root, "data", kFolderFlags)) >= 0 && h.folder_locked &&
      try_flock(h.data, LOCK_EX) != 0) {
    ::close(h.data);
    h.data = -1;
  }
  return h.with_data ? h.data : -1;
}

// Which folder `folder` is (writer_lock.h, held_folder_of): the held lock whose sys folder
// (`sys` set) or data folder it is; no lock when none.
struct Found {
  HeldLock* lock = nullptr;
  bool sys = false;
};
Found find_held(const fs::path& folder) {
  const fs::path named = named_sys(folder);
  for (HeldLock& h : g_held) {
    if (named == h.sys_path) return {&h, true};
    if (h.with_data && named == h.root_path / "data") return {&h, false};
  }
  struct stat st {};
  if (g_held.empty() || ::stat(named.c_str(), &st) != 0) return {};
  const auto is = [&st](int fd) {
    struct stat held {};
    return fd >= 0 && ::fstat(fd, &held) == 0 && held.st_dev == st.st_dev && held.st_ino == st.st_ino;
  };
  for (HeldLock& h : g_held) {
    if (is(h.sys)) return {&h, true};
    if (is(held_data(h))) return {&h, false};
  }
  return {};
}

}  // namespace

WriterLock::WriterLock(const fs::path& sys_folder, Holder holder, const std::function<void()>& waiting)
    : sys_(named_sys(sys_folder)), file_(sys_ / kWriterLockName) {
  const std::lock_guard<std::mutex> guard(g_mutex);
  if (const Found held = find_held(sys_); held.lock && held.sys) {
    HeldLock& h = *held.lock;
    if (!check(h, sys_, file_, cause_)) return;
    ++h.holders;
    id_ = h.id;
    counted_ = true;
    state_ = State::Held;
    return;
  }
  HeldLock h;
  h.id = ++g_next_id;
  h.sys_path = sys_;
  h.root_path = sys_.parent_path();
  h.sys_name = sys_.filename().string();
  h.root = ::open(sys_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (h.root >= 0) h.sys = ::openat(h.root, h.sys_name.c_str(), kFolderFlags);
  if (h.sys < 0) {
    cause_ = "程序目录的 sys 文件夹 " + path_text(sys_) + " 不能打开" + file_error_suffix(errno);
    close_all(h);
    return;
  }
  h.with_data = same_object(h.root, "sys", h.sys);
  // The hold, the sys folder and the data folder beside it (a save reaching data alone by
  // another name, a bind mount, meets it too); then a workbench's lock file, the only guard
  // where the file system cannot lock a folder.
  const bool program = holder == Holder::Program;
  bool timed_out = false;
  int taken = hold_folder(h.sys, program, waiting, timed_out);
  h.folder_locked = taken == 0;
  if (taken == 0 && h.with_data && (h.data = ::openat(h.root, "data", kFolderFlags)) >= 0)
    taken = hold_folder(h.data, program, waiting, timed_out);
  if (taken != EWOULDBLOCK) taken = 0;
  // The lock file's name may come to give another file between the open and the lock: then the
  // lock is taken again, on what the name gives now.
  for (int attempt = 0; attempt < 3 && taken == 0 && h.file < 0 && (program || !h.folder_locked); ++attempt) {
    int err = 0;
    const int fd = open_lock_file(h.sys, err);
    if (fd < 0) {
      cause_ = unusable_text(h.sys, file_, err);
      taken = -1;
    } else if (const int e = try_flock(fd, LOCK_EX); e != 0) {
      ::close(fd);
      taken = e == EWOULDBLOCK ? e : -1;
      if (taken < 0) cause_ = lock_text(file_) + " 不能加锁" + file_error_suffix(e);
    } else if (same_object(h.sys, kWriterLockName, fd)) {
      h.file = fd;
    } else {
      ::close(fd);
    }
  }
  if (taken == 0 && h.file < 0 && (program || !h.folder_locked)) {
    cause_ = lost_text(file_);
    taken = -1;
  }
  if (taken == EWOULDBLOCK && timed_out) {
    cause_ = saving_elsewhere_text("该程序目录（" + path_text(h.root_path) + "）", program);
    taken = -1;
  } else if (taken == EWOULDBLOCK) {
    state_ = State::Busy;
    cause_ = folder_busy_text(h.root_path);
  }
  if (taken != 0) {
    close_all(h);
    return;
  }
  h.holders = 1;
  g_held.push_back(h);
  id_ = h.id;
  counted_ = true;
  state_ = State::Held;
}

WriterLock::~WriterLock() {
  if (!counted_) return;
  const std::lock_guard<std::mutex> guard(g_mutex);
  for (auto it = g_held.begin(); it != g_held.end(); ++it)
    if (it->id == id_) {
      if (--it->holders == 0) {
        close_all(*it);  // lets the lock go
        g_held.erase(it);
      }
      return;
    }
}

bool WriterLock::still_held() {
  if (state_ != State::Held) return false;
  const std::lock_guard<std::mutex> guard(g_mutex);
  HeldLock* held = nullptr;
  for (HeldLock& h : g_held)
    if (h.id == id_) held = &h;
  if (held && check(*held, sys_, file_, cause_)) return true;
  if (!held) cause_ = lost_text(file_);
  state_ = State::Failed;
  return false;
}

int WriterLock::held_fd(const std::string& name) const {
  if (state_ != State::Held) return -1;
  const std::lock_guard<std::mutex> guard(g_mutex);
  for (HeldLock& h : g_held)
    if (h.id == id_) return name == "sys" ? h.sys : name == "data" ? held_data(h) : -1;
  return -1;
}

std::optional<HeldFolder> held_folder_of(const fs::path& folder) {
  const std::lock_guard<std::mutex> guard(g_mutex);
  const Found f = find_held(folder);
  if (!f.lock) return std::nullopt;
  return HeldFolder{f.lock->sys_path, f.sys ? "sys" : "data"};
}

FolderHold::FolderHold(const fs::path& folder) {
  std::error_code ec;
  const fs::path real = fs::canonical(folder, ec);
  fd_ = ec ? -1 : ::open(real.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool timed_out = false;
  const int e = fd_ < 0 ? (ec ? ec.value() : errno) : hold_folder(fd_, false, {}, timed_out);
  if (fd_ < 0) cause_ = path_text(folder) + " 不能打开" + file_error_suffix(e);
  else if (timed_out) cause_ = saving_elsewhere_text(" " + path_text(folder) + " ", false);
  else if (e == EWOULDBLOCK) cause_ = folder_busy_text(real.filename() == "sys" || real.filename() == "data" ? real.parent_path() : real);
}

FolderHold::~FolderHold() {
  if (fd_ >= 0) ::close(fd_);  // lets the hold go
}

HeldRead::HeldRead(const fs::path& path) : dir_(AT_FDCWD), name_(path) {
  const std::lock_guard<std::mutex> guard(g_mutex);
  if (g_held.empty() || !path.has_filename()) return;
  const Found f = find_held(path.parent_path());
  const int held = !f.lock ? -1 : f.sys ? f.lock->sys : held_data(*f.lock);
  // A duplicate: the lock's own descriptors close when its last holder lets it go.
  if (const int fd = held < 0 ? -1 : ::fcntl(held, F_DUPFD_CLOEXEC, 0); fd >= 0) {
    dir_ = fd;
    name_ = path.filename();
  }
}

HeldRead::~HeldRead() {
  if (dir_ != AT_FDCWD) ::close(dir_);
}

std::string WriterLock::start_refusal_text() const {
  if (state_ == State::Busy)
    return "该程序目录已由另一个工作台打开：\n" + path_text(sys_.parent_path()) +
           "\n同一目录只能由一个工作台保存数据，本程序将退出。";
  return "不能确保只有本程序写入该程序目录：\n" + cause_ + "。\n本程序将退出。";
}

}  // namespace wb
