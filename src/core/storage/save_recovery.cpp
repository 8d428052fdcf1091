#include "core/storage/save_recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <linux/fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <utility>

#include "core/common/hash.h"
#include "core/storage/durable_file.h"
#include "core/common/file_errors.h"
#include "core/common/messages.h"
#include "core/storage/file_read.h"
#include "core/common/paths.h"
#include "core/storage/save_journal.h"
#include "core/storage/writer_lock.h"

namespace wb {

namespace fs = std::filesystem;

namespace {

// Whether a file holds exactly the recorded content: Yes, No, or Unread (it could not be read
// for an I/O error or the like, so nothing can be said of it yet).
enum class Holds { Yes, No, Unread };
Holds holds(int fd, const SaveJournal::Content& content) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Holds::Unread;
  if (static_cast<std::uint64_t>(st.st_size) != content.length) return Holds::No;
  std::uint64_t h = 0;
  if (!content_hash_of(fd, content, h)) return Holds::Unread;
  return h == content.hash ? Holds::Yes : Holds::No;
}
// The same of the file `f`; given `written` (HeldLibrary::temp_written), whether it is still that
// very file, unchanged since (its change time, which no program can set back, included).
Holds holds(const HeldFolders::File& f, const SaveJournal::Content& content,
            const std::optional<FileIdentity>& written) {
  const ReadableFile file(f.dir, f.name, kAnySize, FollowLinks::No);
  if (!file) return file.fault() == ReadFault::Unreadable ? Holds::Unread : Holds::No;
  if (!written) return holds(file.fd(), content);
  std::optional<FileIdentity> now = file_identity(file.fd());
  if (!now) return Holds::No;
  now->writes = written->writes;  // the program's count of library writes: no part of a temporary file
  return *now == *written ? Holds::Yes : Holds::No;
}

// What a patched file holds against its entry: Foreign when it is not the file the save
// patched; New when it holds the new length and the new bytes at every patch (an undo
// journal's committed state needs that, as it holds no new bytes to write); Between otherwise.
enum class InPlace { Foreign, Between, New };

// Whether the open file is the one the save wrote in place, judged only by what the save did
// not write (save_recovery.h): its length between the old and the new one, and the identity
// bytes (the lengths and offsets too, for a redo journal).
InPlace in_place_state(int fd, std::uint64_t len, const SaveJournal::Entry& e) {
  std::uint64_t id = 0;
  if (len < e.old_length || len > e.new_length || !journal_identity(fd, e, id) || id != e.identity) return InPlace::Foreign;
  if (e.redo) return InPlace::Between;  // a redo journal's file has identity bytes (the reader sees to it)
  bool all_new = len == e.new_length;
  for (const auto& p : e.patches) {
    std::uint64_t h = kHashStart;
    all_new = all_new && hash_file_range(fd, p.offset, p.size, h) && h == p.hash;
  }
  if (all_new) return InPlace::New;
  // An undo journal's file with no identity bytes (an old length of 0, or patches over all of
  // it; earlier builds wrote such files whole) is its save's only when it holds all its old
  // bytes: anything else could be any file of that length.
  if (identity_ranges(e).empty()) {
    if (len != e.old_length) return InPlace::Foreign;
    for (const auto& p : e.patches) {
      std::vector<std::uint8_t> now(p.old_bytes.size());
      if (!pread_all(fd, p.offset, now.data(), now.size()) || now != p.old_bytes) return InPlace::Foreign;
    }
  }
  return InPlace::Between;
}

// Writes what the journal says into a file patched in place: the new bytes (redo) or the old
// bytes and length (an undo journal's prepared save), then syncs it.
bool apply_in_place(int fd, const SaveJournal::Entry& e, bool undo) {
  count_library_written_in_place(fd);
  bool ok = true;
  for (const auto& p : e.patches) {
    const auto& bytes = undo ? p.old_bytes : p.new_bytes;
    if (!bytes.empty()) ok = ok && pwrite_all(fd, p.offset, bytes.data(), bytes.size());
  }
  // The length set only where it is not already (a replaced record leaves it as it was).
  const auto length = static_cast<off_t>(undo ? e.old_length : e.new_length);
  struct stat st {};
  ok = ok && ::fstat(fd, &st) == 0 && (st.st_size == length || ::ftruncate(fd, length) == 0);
  return ok && ::fdatasync(fd) == 0;
}

// A file by its device and inode.
using Inode = std::pair<dev_t, ino_t>;
std::optional<Inode> inode_of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return Inode{st.st_dev, st.st_ino};
}
std::optional<Inode> inode_at(const HeldFolders::File& f) {
  struct stat st {};
  if (::fstatat(f.dir, f.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return Inode{st.st_dev, st.st_ino};
}

// A library with other names written whole (save_recovery.h): the new content is the file as it
// is with what the journal writes laid over it and its length set. `left` gets the new file.
std::string rewrite_whole(int fd, const HeldFolders::File& target, const SaveJournal::Entry& e, bool undo,
                          std::optional<Inode>& left) {
  std::vector<std::uint8_t> content;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return "“" + e.target + "”不能读取";
  content.resize(static_cast<std::size_t>(st.st_size));
  if (!pread_all(fd, 0, content.data(), content.size())) return "“" + e.target + "”不能读取";
  const auto length = static_cast<std::size_t>(undo ? e.old_length : e.new_length);
  content.resize(std::max(content.size(), length));  // a redo's appends, before they are laid in
  for (const auto& p : e.patches) {
    const auto& bytes = undo ? p.old_bytes : p.new_bytes;
    std::copy(bytes.begin(), bytes.end(), content.begin() + static_cast<std::ptrdiff_t>(p.offset));
  }
  content.resize(length);
  const std::string temp = new_set_temp();
  bool exists = false;
  std::error_code ec;
  if (!write_new_file(target.dir, temp, content, exists, &ec)) return "“" + e.target + "”未能写入" + file_error_suffix(ec.value());
  count_library_replaced();
  left = inode_at({target.dir, temp});
  if (::renameat(target.dir, temp.c_str(), target.dir, target.name.c_str()) == 0) return {};
  const std::string why = "“" + e.target + "”未能替换" + file_error_suffix(errno);
  ::unlinkat(target.dir, temp.c_str(), 0);
  return why;
}

bool has_other_names(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_nlink > 1;
}

// Whether nothing is at the name (an error other than that says nothing of it).
bool missing(const HeldFolders::File& f) {
  struct stat st {};
  return ::fstatat(f.dir, f.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

// Whether the name `f` gives the very file open at `fd` (-1: whether it gives nothing).
bool still_named(const HeldFolders::File& f, int fd) {
  if (fd < 0) return missing(f);
  const std::optional<Inode> named = inode_at(f);
  return named && named == inode_of(fd);
}

// The held folders a recovery renamed or deleted in, and each as the user knows it; each
// synced once, the first that fails named.
struct Folders {
  std::vector<std::pair<int, fs::path>> list;
  void add(int held, const fs::path& shown) {
    for (const auto& f : list)
      if (f.first == held) return;
    list.emplace_back(held, shown);
  }
  std::string sync() const {
    std::string failed;
    for (const auto& [held, shown] : list) {
      std::error_code why;
      if (!sync_folder(held, ".", &why) && failed.empty()) failed = folder_not_synced_text(shown, why.value());
    }
    return failed;
  }
};

// Why a recovery stops at an entry (empty: it goes on) and whether the journal is still this
// folder's (`keep`: it stays for the next start or set) or is not (refused, set aside at start).
struct StepRefusal {
  std::string why;
  bool keep = false;
};

// One entry of a journal as its recovery goes through it, its library held once (save_recovery.h).
struct EntryStep {
  const SaveJournal::Entry* entry;
  HeldLibrary target;         // the library in its held folder
  bool own_fd = false;        // target.fd opened (and closed) by the recovery
  const HeldLibrary* by_set = nullptr;  // the set's own, when its commit applies the journal
  bool pending = false;       // something of it is left to write
  bool whole = false;         // written in place, but whole as a new file (it has other names)
  bool applied = false;       // its library written, replaced or deleted by this recovery
  std::optional<Inode> left{};  // then the file it left at the library's name (none: deleted)
};

// 1. Whether the entry belongs: its names are files or missing in the held folders and each
//    file is the one the save wrote, judged only by what the save did not write. Opens the
//    library (or takes the set's descriptor of it). Sets `pending`.
StepRefusal belongs_step(const HeldFolders& at, const SaveJournal& read, EntryStep& s) {
  const SaveJournal::Entry& e = *s.entry;
  const bool undo = !read.redo && read.state == 'P';
  if (std::string why = place_refusal(at, e.target, e.temp); !why.empty()) return {why, false};
  if (s.by_set) {
    s.target.fd = s.by_set->fd;
    s.target.write_error = s.by_set->write_error;
    if (!still_named(s.target.place, s.target.fd))
      return {replaced_during_save_text(at.shown(e.target)), false};
  } else {
    if (!open_held_library(s.target)) return {"“" + e.target + "”不能读取" + file_error_suffix(errno), true};
    s.own_fd = s.target.fd >= 0;
    struct stat st {};
    if (s.target.fd >= 0 && (::fstat(s.target.fd, &st) != 0 || !S_ISREG(st.st_mode)))
      return {"“" + e.target + "”不是普通文件", false};
  }
  const int fd = s.target.fd;
  if (e.in_place) {
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) != 0) return {"“" + e.target + "”不能读取", true};
    const InPlace now = fd >= 0 ? in_place_state(fd, static_cast<std::uint64_t>(st.st_size), e) : InPlace::Foreign;
    if (now == InPlace::Foreign) return {"“" + e.target + "”已不是保存时的文件（内容或长度不符）", false};
    if (!read.redo && read.state == 'C' && now != InPlace::New) return {"“" + e.target + "”的新内容已不在", false};
    s.pending = read.redo || undo;
  } else if (e.remove) {
    const Holds h = fd < 0 ? Holds::Yes : holds(fd, e.found_content);
    if (h == Holds::Unread) return {"“" + e.target + "”不能读取", true};
    if (h == Holds::No) return {"“" + e.target + "”已不是保存时的文件（内容或长度不符）", false};
    s.pending = fd >= 0;
  } else if (undo) {
    s.pending = !missing(at.at(e.temp));
  } else {
    const bool temp_there = !missing(at.at(e.temp));
    const std::string& name = temp_there ? e.temp : e.target;
    const Holds h = !temp_there ? (fd < 0 ? Holds::No : holds(fd, e.new_content))
                                : holds(at.at(e.temp), e.new_content, s.by_set ? s.by_set->temp_written : std::nullopt);
    if (h == Holds::Unread) return {"“" + name + "”不能读取", true};
    if (h == Holds::No) return {temp_there ? "“" + e.temp + "”的内容与保存记录不符" : "“" + e.target + "”的新内容已不在", false};
    s.pending = temp_there;
  }
  return {};
}

// 2. Whether a pending entry can be applied now: a file written in place opened for writing,
//    one renamed over or deleted replaceable. Sets `whole`.
StepRefusal can_apply_step(EntryStep& s, bool undo) {
  if (!s.pending) return {};
  const SaveJournal::Entry& e = *s.entry;
  s.whole = e.in_place && has_other_names(s.target.fd);
  const bool in_place = e.in_place && !s.whole;
  if (std::string why = write_refusal(s.target, in_place, e.target); !why.empty() && (e.in_place || !undo))
    return {why, true};
  return {};
}

// 3. Applies a pending entry: its bytes written in place, or its file rewritten whole, renamed
//    over its library or deleted; the folder of a rename or deletion goes to `folders`.
StepRefusal apply_step(const HeldFolders& at, EntryStep& s, bool undo, Folders& folders) {
  if (!s.pending) return {};
  const SaveJournal::Entry& e = *s.entry;
  s.applied = e.in_place || e.remove || !undo;  // an undone whole file: only its temporary file goes
  if (e.in_place && !s.whole) {
    if (!apply_in_place(s.target.fd, e, undo)) return {"“" + e.target + "”未能写入" + file_error_suffix(errno), true};
    s.left = inode_of(s.target.fd);
    return {};
  }
  if (e.in_place) {
    if (std::string why = rewrite_whole(s.target.fd, s.target.place, e, undo, s.left); !why.empty()) return {why, true};
  } else if (e.remove || undo) {
    count_library_replaced();
    const HeldFolders::File gone = e.remove ? s.target.place : at.at(e.temp);
    if (::unlinkat(gone.dir, gone.name.c_str(), 0) != 0)
      return {"“" + (e.remove ? e.target : e.temp) + "”不能删除" + file_error_suffix(errno), true};
  } else {
    count_library_replaced();
    const HeldFolders::File temp = at.at(e.temp);
    s.left = inode_at(temp);
    if (::renameat(temp.dir, temp.name.c_str(), s.target.place.dir, s.target.place.name.c_str()) != 0)
      return {"“" + e.target + "”未能替换" + file_error_suffix(errno), true};
  }
  folders.add(s.target.place.dir, at.shown(e.target.substr(0, e.target.find('/'))));
  return {};
}

// Sets the journal and the ".wbsave-" files aside (recover_interrupted_save). Empty `moved_to`
// when the folder could not be made or the journal not moved.
void set_aside(const HeldFolders& at, fs::path& moved_to) {
  moved_to.clear();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = std::string(kSaveJournalName) + ".unfinished-" + stamp;
  std::string name;
  // A name taken by anything (a folder, a file, a link, even one leading nowhere) makes way
  // for the next.
  for (int n = 1; n < 100 && name.empty(); ++n) {
    const std::string d = n == 1 ? base : base + "-" + std::to_string(n);
    if (::mkdirat(at.sys_fd, d.c_str(), 0755) == 0) name = d;
    if (name.empty() && errno != EEXIST) return;
  }
  if (name.empty()) return;
  const int dir = ::openat(at.sys_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return;
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } const close_after{dir};
  if (::renameat(at.sys_fd, kSaveJournalName, dir, kSaveJournalName) != 0) return;
  static_cast<void>(sync_folder(at.sys_fd, "."));  // best effort: a journal set aside again is no harm
  for (const char* folder_name : kLibraryFolders) {
    const int folder = std::string(folder_name) == "sys" ? at.sys_fd : at.data_fd;
    if (folder < 0) continue;
    for (const std::string& t : list_folder(folder, ".")) {
      if (!is_set_temp(t)) continue;
      // ".wbsave-…" in data becomes "data-wbsave-…": shown, and never taken for a live one.
      const std::string to = std::string(folder_name) + "-" + t.substr(1);
      if (::renameat(folder, t.c_str(), dir, to.c_str()) == 0) continue;
      // A copy only of a file itself: a link is left where it is, never followed.
      std::vector<std::uint8_t> content;
      bool exists = false;
      if (const ReadableFile file(folder, t, kAnySize, FollowLinks::No);
          file.read_all(content) && write_new_file(dir, to, content, exists))
        ::unlinkat(folder, t.c_str(), 0);
    }
    static_cast<void>(sync_folder(folder, "."));
  }
  static_cast<void>(sync_folder(dir, "."));
  moved_to = at.shown_root / "sys" / name;  // as the user knows it
}

}  // namespace

bool open_held_library(HeldLibrary& library) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const HeldFolders::File& at = library.place;
  library.write_error = 0;
  library.fd = ::openat(at.dir, at.name.c_str(), O_RDWR | kFlags);
  if (library.fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
    library.write_error = errno;
    library.fd = ::openat(at.dir, at.name.c_str(), O_RDONLY | kFlags);
  }
  if (library.fd < 0 && errno == ENOENT) library.write_error = 0;  // missing: nothing to refuse
  return library.fd >= 0 || errno == ENOENT;
}

std::string write_refusal(const HeldLibrary& library, bool in_place, const std::string& name) {
  const std::string file = "“" + name + "”";
  int flags = 0;
  if (library.fd >= 0 && ::ioctl(library.fd, FS_IOC_GETFLAGS, &flags) != 0) flags = 0;  // a file system without such flags
  if (flags & FS_IMMUTABLE_FL) return file + "被设为不可更改，不能写入";
  if (flags & FS_APPEND_FL) return file + "被设为只能追加，不能改写";
  if (in_place && (library.fd < 0 || library.write_error != 0))
    return file + "不能写入" + file_error_suffix(library.fd < 0 ? ENOENT : library.write_error);
  if (!in_place && ::faccessat(library.place.dir, ".", W_OK | X_OK, 0) != 0)
    return folder_not_writable_text(file, errno);
  return {};
}

std::string folder_not_synced_text(const fs::path& folder, int err) {
  return "文件夹 " + path_text(folder) + " 未能写到磁盘上" + file_error_suffix(err);
}

std::string replaced_during_save_text(const fs::path& library) { return path_text(library) + " 在保存过程中被移走、替换或新建"; }

void remove_stale_set_temps(int dir) {
  for (const std::string& n : list_folder(dir, "."))
    if (is_set_temp(n)) ::unlinkat(dir, n.c_str(), 0);
}

void remove_stale_set_temps(const HeldFolders& at) {
  if (at.sys_fd < 0 || save_pending(at.sys_fd, kSaveJournalName)) return;
  for (const int dir : {at.sys_fd, at.data_fd})
    if (dir >= 0) remove_stale_set_temps(dir);
  remove_stale_temp_files(at.sys_fd, kSaveJournalName);
}

HeldFolders held_save_folders(const WriterLock& lock, const fs::path& journal) {
  return HeldFolders{lock.held_fd("sys"), lock.held_fd("data"), program_folder_of(journal)};
}

StoreStatus finish_save_locked(const HeldFolders& at, SaveJournal& read, std::string& cause, bool* belongs,
                               bool* applied, bool* landed, const std::vector<HeldLibrary>* by_set) {
  const auto refuse = [&](StepRefusal r) {
    cause = std::move(r.why);
    if (belongs) *belongs = r.keep;
    return StoreStatus::IoError;
  };
  if (belongs) *belongs = false;
  if (applied) *applied = false;
  if (landed) *landed = false;
  if (at.sys_fd < 0) return refuse({"程序目录的 sys 文件夹不能打开", true});
  const HeldFolders::File journal{at.sys_fd, kSaveJournalName};
  if (!save_pending(journal.dir, journal.name)) return StoreStatus::Ok;
  std::vector<std::uint8_t> c;
  if (struct stat st {}; ::fstatat(journal.dir, journal.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return refuse({"保存记录文件不是普通文件", false});
  const ReadableFile jf(journal.dir, journal.name, kMaxJournalBytes, FollowLinks::No);
  if (jf.fault() == ReadFault::TooLarge) return refuse({"保存记录文件过大，不是本程序写入的", false});
  // Not read for another cause (an I/O error): it may still be ours, so it stays.
  if (!jf || !jf.read_all(c)) return refuse({"保存记录文件不能读取", true});
  read = read_save_journal(c, at.shown_root);
  if (read.cut_short) {
    read.state = 'P';  // undone: nothing of it was written
    if (clear_journal(journal.dir, journal.name)) return StoreStatus::Ok;
    return refuse({kJournalNotEmptiedText, true});
  }
  if (read.newer) return refuse({read.cause, true});
  if (!read.sound) return refuse({read.cause, false});
  const bool undo = !read.redo && read.state == 'P';
  // 1. Belonging: nothing is touched before every entry passes; a journal that fails is not ours.
  std::vector<EntryStep> steps;
  steps.reserve(read.entries.size());
  for (const auto& e : read.entries) {
    EntryStep s{&e, HeldLibrary{e.target, at.at(e.target)}};
    if (by_set)
      for (const HeldLibrary& l : *by_set)
        if (l.rel == e.target) s.by_set = &l;
    if (by_set && !s.by_set) return refuse({"“" + e.target + "”不是这次保存打开的库", false});
    steps.push_back(std::move(s));
  }
  struct Close {
    std::vector<EntryStep>& steps;
    ~Close() {
      for (const EntryStep& s : steps)
        if (s.own_fd) ::close(s.target.fd);
    }
  } const close_all{steps};
  for (EntryStep& s : steps)
    if (StepRefusal r = belongs_step(at, read, s); !r.why.empty()) return refuse(r);
  // 2. Whether it can be applied now: one that belongs but cannot be applied stays, whole.
  for (EntryStep& s : steps)
    if (StepRefusal r = can_apply_step(s, undo); !r.why.empty()) return refuse(r);
  //    The journal on the disk, with its name, before any library is written after it: one a
  //    save left in place while a sync failed may not be there yet.
  if (std::error_code why; !by_set && !sync_journal(journal.dir, journal.name, &why))
    return refuse({"保存记录文件未能写到磁盘上" + file_error_suffix(why.value()), true});
  // 3. Apply it whole: a step that fails leaves the journal as it is.
  Folders folders;
  for (EntryStep& s : steps) {
    if (landed && s.pending) *landed = true;
    if (StepRefusal r = apply_step(at, s, undo, folders); !r.why.empty()) return refuse(r);
  }
  // Every library holds the save now, as the file system shows it. Every rename and deletion
  // reaches the disk (one sync of each folder) before the journal is emptied.
  if (applied) *applied = true;
  if (std::string why = folders.sync(); !why.empty()) return refuse({why, true});
  // Each library's name must still give the file written (none for one deleted), else the
  // journal stays (save_recovery.h).
  for (const EntryStep& s : steps)
    if (s.applied && (s.left ? inode_at(s.target.place) != s.left : !missing(s.target.place))) {
      if (applied) *applied = false;
      return refuse({replaced_during_save_text(at.shown(s.entry->target)), true});
    }
  // Emptied as the system shows it, the journal names no save, even where the sync of its
  // emptying failed (docs/save-journal.md, §4).
  if (!clear_journal(journal.dir, journal.name) && save_pending(journal.dir, journal.name))
    return refuse({kJournalNotEmptiedText, true});
  return StoreStatus::Ok;
}

std::string pending_save_refusal(const SaveJournal& read, const std::string& cause, bool belongs,
                                 const fs::path& journal, bool own_folder) {
  if (belongs && read.readable)
    return "之前的一次保存" + (read.what.empty() ? std::string() : "（" + read.what + "）") + "已记下，但还未能写入库中（" +
           cause + "）；它写入之前不能保存";
  if (belongs) return cause + "，在此之前不能保存";
  if (!own_folder)
    return "保存记录文件 " + path_text(journal) + " 不是本程序能完成的保存记录（" + (read.torn ? "它不完整" : cause) +
           "），不能保存；请把这个文件移到别处后再保存，所有库保持原样";
  const std::string later = "；重新启动本程序时它将被移到一旁，所有库保持原样";
  if (read.torn) return "保存记录文件 " + path_text(journal) + " 不完整（它的写入在完成之前中断），不能保存" + later;
  return "保存记录文件 " + path_text(journal) + " 中不是本程序能完成的保存（" + cause + "），不能保存" + later;
}

std::string InterruptedSave::message() const {
  if (outcome == Outcome::Nothing) return {};
  std::string files;
  for (const auto& f : libraries) files += (files.empty() ? "" : "、") + f;
  std::string save = "上次中断的保存";
  if (!what.empty()) save += "（" + what + "）";
  if (outcome == Outcome::Completed)
    return save + "已在本次启动时完成" + (files.empty() ? "" : "，写入的库是 " + files) + "。";
  if (outcome == Outcome::Undone)
    return save + "在完成之前中断，已在本次启动时撤销" + (files.empty() ? "" : "：" + files + " 恢复为保存之前的内容") +
           "。这次保存的内容没有存入，请重新保存。" +
           (set_aside_folder.empty() ? "" : "\n它未写完整的保存记录已移到 " + path_text(set_aside_folder) + "，没有删除任何文件。");
  if (outcome == Outcome::Kept && applied)
    return save + "已在本次启动时写入库中" + (files.empty() ? "" : "（" + files + "）") + "，但未能全部写到磁盘上。\n原因：" +
           cause + "。\n保存记录仍留在 " + path_text(journal_file) +
           "，下次启动或再次保存时将再次完成它（写入的内容相同）；在此之前不能保存。";
  // A journal none of whose saves could be read (another program's file, a FIFO) is no save.
  if (outcome == Outcome::SetAside && files.empty() && what.empty())
    return "程序目录的保存记录文件不是本程序能完成的保存记录。\n原因：" + cause + "。\n它已移到 " +
           path_text(set_aside_folder) + "，没有删除任何文件，所有库保持原样。以后的保存照常进行。";
  std::string text = save + "未能完成";
  if (!files.empty()) text += "，它要写入的库是 " + files;
  text += "。\n原因：" + cause + "。\n";
  if (outcome == Outcome::SetAside)
    return text + "这些库保持原样；未完成的保存已移到 " + path_text(set_aside_folder) + "，没有删除任何文件。以后的保存照常进行。";
  if (outcome == Outcome::Kept && newer)
    return text + "保存记录仍留在 " + path_text(journal_file) + "，只有写入它的较新版本的工作台能完成它：请用该版本打开本程序目录。在此之前不能保存。";
  if (outcome == Outcome::Kept)
    return text + "保存记录仍留在 " + path_text(journal_file) + "，下次启动或再次保存时将再次完成它；在此之前不能保存。";
  return text + "它也未能移开，保存暂时不能进行。";
}

InterruptedSave recover_interrupted_save(const fs::path& journal) {
  InterruptedSave out;
  const bool pending = save_pending(journal);
  const WriterLock lock(folder_of(journal));
  if (!lock.held() && pending) {
    out.outcome = InterruptedSave::Outcome::Failed;
    out.cause = lock.cause();
  }
  if (!lock.held()) return out;
  const HeldFolders at = held_save_folders(lock, journal);
  if (!pending) {
    // Nothing to finish; the folder gets its empty journal file for the saves to come.
    make_journal_file(at.sys_fd, kSaveJournalName);  // none made where anything has the name
    remove_stale_set_temps(at);
    return out;
  }
  // Whatever comes of it, the folder keeps an empty journal file for the saves to come.
  struct JournalFileAfter {
    int sys;
    ~JournalFileAfter() { make_journal_file(sys, kSaveJournalName); }
  } const journal_file_after{at.sys_fd};
  SaveJournal read;
  bool belongs = false;
  const StoreStatus st = finish_save_locked(at, read, out.cause, &belongs, &out.applied);
  out.what = read.what;
  for (const auto& e : read.entries) out.libraries.push_back(e.target);
  if (belongs) {  // ours, and not yet applied in full: it stays where it is
    out.outcome = InterruptedSave::Outcome::Kept;
    out.newer = read.newer;
    out.journal_file = journal;
    return out;
  }
  out.applied = false;
  if (st == StoreStatus::Ok) {
    out.outcome = read.state == 'C' ? InterruptedSave::Outcome::Completed : InterruptedSave::Outcome::Undone;
    remove_stale_set_temps(at);
    return out;
  }
  set_aside(at, out.set_aside_folder);
  if (out.set_aside_folder.empty()) {
    out.outcome = InterruptedSave::Outcome::Failed;
  } else if (read.torn) {
    // Torn (SaveJournal::torn): its save wrote no library, so it is undone; the journal is
    // moved aside all the same, nothing deleted.
    out.outcome = InterruptedSave::Outcome::Undone;
  } else {
    // Whole, but not this folder's save (not ours, or its files not as it left them).
    out.outcome = InterruptedSave::Outcome::SetAside;
  }
  return out;
}

}  // namespace wb
