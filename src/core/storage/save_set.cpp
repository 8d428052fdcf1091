#include "core/storage/save_set.h"

#include "core/storage/pending_landing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <system_error>

#include "core/storage/durable_file.h"
#include "core/common/file_errors.h"
#include "core/common/messages.h"
#include "core/storage/file_read.h"
#include "core/common/paths.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_recovery.h"

namespace wb {

namespace fs = std::filesystem;

namespace {

thread_local SaveSet* g_current_set = nullptr;

// Drops from `content`, a whole number of records of `record_length` bytes, the records whose
// `gone` entry (one per record, from the first; none past its end) is true; the records kept
// move down in order, in the one buffer.
void drop_records(std::vector<std::uint8_t>& content, std::size_t record_length, const std::vector<bool>& gone) {
  std::size_t kept = 0;
  for (std::size_t j = 0; (j + 1) * record_length <= content.size(); ++j) {
    if (j < gone.size() && gone[j]) continue;
    if (kept != j)
      std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(j * record_length), record_length,
                  content.begin() + static_cast<std::ptrdiff_t>(kept * record_length));
    ++kept;
  }
  content.resize(kept * record_length);
}

// Why `library` was not read: its read failed with `err` (the file ended first: EIO).
std::string unread_text(const fs::path& library, int err) { return path_text(library) + " 未能读取" + file_error_suffix(err); }

}  // namespace

SaveSet::SaveSet(std::optional<fs::path> journal, std::string what)
    : journal_(std::move(journal)), what_(std::move(what)) {
  if (g_current_set) {
    opened_ = StoreStatus::IoError;  // sets do not nest
    cause_ = "另一个保存正在进行";
    return;
  }
  // A set of no program folder (no journal) takes no lock: it holds one library the user chose
  // elsewhere.
  if (journal_) {
    // The program holds its own folder's lock for its life: already held, the folder is its own.
    const bool own_folder = held_folder_of(folder_of(*journal_)).has_value();
    lock_.emplace(folder_of(*journal_), WriterLock::Holder::Save);
    if (!lock_->held()) {
      opened_ = StoreStatus::IoError;
      cause_ = lock_->cause();
    } else {
      SaveJournal read;
      std::string why;
      bool belongs = false;
      folders_ = held_save_folders(*lock_, *journal_);
      opened_ = finish_save_locked(folders_, read, why, &belongs);
      if (opened_ != StoreStatus::Ok) cause_ = pending_save_refusal(read, why, belongs, *journal_, own_folder);
    }
  }
  g_current_set = this;
  registered_ = true;
}

SaveSet::~SaveSet() {
  if (registered_) g_current_set = nullptr;
  for (const File& f : files_)
    if (f.held.fd >= 0) ::close(f.held.fd);
}

SaveSet* SaveSet::current() { return g_current_set; }

SaveSet::File* SaveSet::find(const fs::path& path) {
  const fs::path key = absolute_normal_path(path);
  for (auto& f : files_)
    if (f.path == key) return &f;
  return nullptr;
}

std::string SaveSet::held_rel(const fs::path& path) const {
  if (opened_ != StoreStatus::Ok || !journal_) return {};
  // The library's folder by the one rule (held_folder_of): the set's held sys or data folder,
  // by its name as held or by what it is, whatever path reaches it.
  const std::optional<HeldFolder> at = held_folder_of(folder_of(path)), own = held_folder_of(folder_of(*journal_));
  if (!at || !own || at->sys != own->sys) return {};
  const std::string rel = at->rel + "/" + path.filename().string();
  return target_refusal(rel).empty() ? rel : std::string();
}

SaveSet::File* SaveSet::library(const fs::path& path, StoreStatus& st) {
  st = StoreStatus::Ok;
  unread_.clear();
  if (File* f = find(path)) return f;
  File f;
  f.path = absolute_normal_path(path);
  // A library of the set's own program folder is opened in the folder the lock holds; any
  // other by its name, for reading: the set writes it only when it lies in no program folder,
  // and then alone, its folder held before the set looks at it (as a program folder's set
  // holds its sys folder), whatever marks the folder bears.
  f.held.rel = held_rel(f.path);
  if (f.held.rel.empty()) f.own_journal = program_journal_of(f.path);
  if (f.held.rel.empty() && !f.own_journal && held_folder_.empty()) {
    if (!hold_.emplace(folder_of(f.path)).held()) {
      st = StoreStatus::IoError;
      unread_ = hold_->cause();
      hold_.reset();
      return nullptr;
    }
    held_folder_ = folder_of(f.path);
  }
  std::error_code ec;
  if (!f.held.rel.empty()) {
    f.held.place = folders_.at(f.held.rel);
    // No data folder (none at all: one that is a link or cannot be opened is no place to save):
    // every library in it is missing.
    if (f.held.place.dir < 0 &&
        fs::symlink_status(folders_.shown_root / "data", ec).type() != fs::file_type::not_found) {
      st = StoreStatus::IoError;
      unread_ = path_text(f.path) + " 所在的 data 不是文件夹（或是符号链接），不能保存";
      return nullptr;
    }
    if (f.held.place.dir >= 0 && !open_held_library(f.held)) {
      const int err = errno;
      st = StoreStatus::IoError;
      // The library is opened without following a link: one put in its place is no library.
      unread_ = err == ELOOP    ? path_text(f.path) + " 是符号链接，不能作为库保存：请用它指向的文件的副本替换它"
                : err == EISDIR ? path_text(f.path) + " 不是普通文件，不能作为库保存"
                                : path_text(f.path) + " 不能打开" + file_error_suffix(err);
      return nullptr;
    }
  } else {
    f.held.fd = ::open(f.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (f.held.fd < 0 && errno != ENOENT) {
      unread_ = path_text(f.path) + " 不能打开" + file_error_suffix(errno);
      st = StoreStatus::IoError;
      return nullptr;
    }
  }
  if (f.held.fd >= 0) {
    f.identity = file_identity(f.held.fd);  // none for a folder, a FIFO, a device
    if (!f.identity) {
      ::close(f.held.fd);
      st = StoreStatus::IoError;
      unread_ = path_text(f.path) + " 不是普通文件，不能作为库保存";
      return nullptr;
    }
    f.base_length = f.length = f.identity->size;
  }
  files_.push_back(std::move(f));
  return &files_.back();
}

StoreStatus SaveSet::exists(const fs::path& path, bool& exists) {
  exists = false;
  StoreStatus st;
  const File* f = library(path, st);
  if (!f) return st;
  exists = f->changed ? !f->removed : f->held.fd >= 0;
  return StoreStatus::Ok;
}

bool SaveSet::as_listed(const fs::path& path, const FileIdentity& listed) {
  StoreStatus st;
  const File* f = library(path, st);
  return f && !f->changed && f->identity == listed;
}

StoreStatus SaveSet::length(const fs::path& path, std::uint64_t& length) {
  length = 0;
  StoreStatus st;
  const File* f = library(path, st);
  if (!f) return st;
  length = length_of(*f);
  return StoreStatus::Ok;
}

StoreStatus SaveSet::read(const fs::path& path, std::uint64_t offset, std::vector<std::uint8_t>& out) {
  StoreStatus st;
  const File* f = library(path, st);
  if (!f) return st;
  const bool whole = f->changed && f->whole;
  const std::uint64_t length = length_of(*f);
  if (offset > length || out.size() > length - offset) return StoreStatus::IoError;
  if (whole && f->in_ranges) {
    // A deletion's: the kept ranges that [offset, offset + size) falls in, read from the file.
    std::uint64_t from = 0;  // where the range begins in the new content
    std::size_t done = 0;
    for (const auto& [at, size] : f->kept) {
      if (done == out.size()) break;
      if (offset + done < from + size) {
        const std::uint64_t skip = offset + done - from;
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size - skip, out.size() - done));
        if (!pread_all(f->held.fd, at + skip, out.data() + done, n)) return read_failed(*f);
        done += n;
      }
      from += size;
    }
    return StoreStatus::Ok;
  }
  if (whole) {
    std::copy_n(f->content.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return StoreStatus::Ok;
  }
  const std::uint64_t end = offset + out.size();
  if (offset < f->base_length &&
      !pread_all(f->held.fd, offset, out.data(), static_cast<std::size_t>(std::min(end, f->base_length) - offset)))
    return read_failed(*f);
  for (const auto& [at, bytes] : f->patches) {
    const std::uint64_t lo = std::max(at, offset), hi = std::min(at + bytes.size(), end);
    if (lo < hi)
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(lo - at), hi - lo,
                  out.begin() + static_cast<std::ptrdiff_t>(lo - offset));
  }
  return StoreStatus::Ok;
}

std::uint64_t SaveSet::length_of(const File& f) {
  if (!f.changed || !f.whole) return f.length;
  if (!f.in_ranges) return f.content.size();
  std::uint64_t length = 0;
  for (const auto& range : f.kept) length += range.second;
  return length;
}

StoreStatus SaveSet::content_of(const File& f, std::vector<std::uint8_t>& out) const {
  out.clear();
  if (f.changed && f.whole && f.in_ranges) {
    out.resize(static_cast<std::size_t>(length_of(f)));
    std::size_t done = 0;
    for (const auto& [at, size] : f.kept) {
      if (!pread_all(f.held.fd, at, out.data() + done, static_cast<std::size_t>(size))) return StoreStatus::IoError;
      done += static_cast<std::size_t>(size);
    }
    return StoreStatus::Ok;
  }
  if (f.changed && f.whole) {
    out = f.content;
    return StoreStatus::Ok;
  }
  if (f.held.fd < 0) return StoreStatus::Ok;
  out.resize(static_cast<std::size_t>(f.length));
  if (!pread_all(f.held.fd, 0, out.data(), static_cast<std::size_t>(f.base_length))) return StoreStatus::IoError;
  for (const auto& [at, bytes] : f.patches)
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
  return StoreStatus::Ok;
}

StoreStatus SaveSet::read_ranges(File& f) const {
  if (!f.in_ranges) return StoreStatus::Ok;
  std::vector<std::uint8_t> content;
  if (const StoreStatus st = content_of(f, content); st != StoreStatus::Ok) return st;
  f.content = std::move(content);
  f.in_ranges = false;
  f.kept.clear();
  return StoreStatus::Ok;
}

StoreStatus SaveSet::content(const fs::path& path, std::vector<std::uint8_t>& out) {
  out.clear();
  StoreStatus st;
  const File* f = library(path, st);
  if (!f) return st;
  return content_of(*f, out) == StoreStatus::Ok ? StoreStatus::Ok : read_failed(*f);
}

StoreStatus SaveSet::keys(const fs::path& path, std::size_t record_length, std::span<const KeyField> fields,
                          KeptKeys& out) {
  StoreStatus st;
  const File* f = library(path, st);
  if (!f) return st;
  if (record_length == 0) return StoreStatus::Damaged;
  for (const KeyField& k : fields)
    if (k.offset > record_length || k.length > record_length - k.offset) return StoreStatus::IoError;
  if ((f->changed && f->whole) || f->held.fd < 0) {
    // Rewritten whole within the set (a new file, a deletion), or missing: its content is at hand.
    auto keys = std::make_shared<RecordKeys>();
    for (const KeyField& k : fields) keys->key_length += k.length;
    if (f->changed && f->whole) {
      // A deletion's ranges are read for it (a find after a deletion in one set: seldom).
      std::vector<std::uint8_t> read;
      if (f->in_ranges && content_of(*f, read) != StoreStatus::Ok) return read_failed(*f);
      const std::vector<std::uint8_t>& content = f->in_ranges ? read : f->content;
      if (content.size() % record_length != 0) return StoreStatus::Damaged;
      keys->exists = !f->removed;
      keys->records = content.size() / record_length;
      keys->bytes.reserve(keys->records * keys->key_length);
      for (std::size_t i = 0; i < keys->records; ++i)
        for (const KeyField& k : fields) {
          const auto* at = content.data() + i * record_length + k.offset;
          keys->bytes.insert(keys->bytes.end(), at, at + k.length);
        }
    }
    out = std::move(keys);
    return StoreStatus::Ok;
  }
  if (f->base_length % record_length != 0) return StoreStatus::Damaged;
  if ((st = kept_record_keys(f->path, f->held.fd, record_length, fields, out)) != StoreStatus::Ok) return st;
  if (f->changed && !f->patches.empty()) {
    // The records the set writes laid over the file's.
    auto as_gathered = std::make_shared<RecordKeys>(*out);
    if (!apply_written(*as_gathered, record_length, fields, f->patches)) return StoreStatus::IoError;
    out = std::move(as_gathered);
  }
  return StoreStatus::Ok;
}

StoreStatus SaveSet::gather(const fs::path& path, std::vector<std::uint8_t> content) {
  StoreStatus st;
  File* f = library(path, st);
  if (!f) return st;
  f->changed = true;
  f->whole = true;
  f->removed = false;
  f->content = std::move(content);
  f->in_ranges = false;
  f->kept.clear();
  f->patches.clear();
  return StoreStatus::Ok;
}

StoreStatus SaveSet::drop(const fs::path& path, std::size_t record_length, const std::vector<bool>& gone) {
  StoreStatus st;
  File* f = library(path, st);
  if (!f) return st;
  if (record_length == 0) return StoreStatus::Damaged;
  if (f->changed || f->held.fd < 0) {
    // Changed within the set already (or missing): its content at hand, the records dropped there.
    std::vector<std::uint8_t> content;
    if (content_of(*f, content) != StoreStatus::Ok) return read_failed(*f);
    if (content.size() % record_length != 0) return StoreStatus::Damaged;
    drop_records(content, record_length, gone);
    return gather(path, std::move(content));
  }
  if (f->length % record_length != 0) return StoreStatus::Damaged;
  // The records kept, as ranges of the file: a run of kept records is one range.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> kept;
  const std::uint64_t records = f->length / record_length;
  for (std::uint64_t j = 0; j < records; ++j) {
    if (j < gone.size() && gone[static_cast<std::size_t>(j)]) continue;
    const std::uint64_t at = j * record_length;
    if (!kept.empty() && kept.back().first + kept.back().second == at)
      kept.back().second += record_length;
    else
      kept.emplace_back(at, record_length);
  }
  if ((st = gather(path, {})) != StoreStatus::Ok) return st;
  f->in_ranges = true;
  f->kept = std::move(kept);
  return StoreStatus::Ok;
}

StoreStatus SaveSet::gather_removal(const fs::path& path) {
  const StoreStatus st = gather(path, {});
  if (st == StoreStatus::Ok) find(path)->removed = true;
  return st;
}

StoreStatus SaveSet::patch(const fs::path& path, std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
  StoreStatus st;
  File* f = library(path, st);
  if (!f) return st;
  if (!f->changed) {
    f->changed = true;
    f->whole = f->held.fd < 0;  // a new file is written whole
  }
  if (read_ranges(*f) != StoreStatus::Ok) return read_failed(*f);
  if (f->whole) {
    if (offset > f->content.size()) return StoreStatus::IoError;
    f->removed = false;
    if (offset + bytes.size() > f->content.size()) f->content.resize(static_cast<std::size_t>(offset + bytes.size()));
    std::copy(bytes.begin(), bytes.end(), f->content.begin() + static_cast<std::ptrdiff_t>(offset));
    return StoreStatus::Ok;
  }
  if (offset > f->length) return StoreStatus::IoError;
  if (bytes.empty()) return StoreStatus::Ok;
  // Patches that overlap or touch the new one join it, so they never overlap.
  std::uint64_t lo = offset, hi = offset + bytes.size();
  auto& ps = f->patches;
  auto first = std::find_if(ps.begin(), ps.end(), [&](const auto& p) { return p.first + p.second.size() >= offset; });
  auto last = first;
  while (last != ps.end() && last->first <= hi) ++last;
  if (first != last) {
    lo = std::min(lo, first->first);
    hi = std::max(hi, std::prev(last)->first + std::prev(last)->second.size());
  }
  std::vector<std::uint8_t> merged(static_cast<std::size_t>(hi - lo));
  for (auto it = first; it != last; ++it)
    std::copy(it->second.begin(), it->second.end(), merged.begin() + static_cast<std::ptrdiff_t>(it->first - lo));
  std::copy(bytes.begin(), bytes.end(), merged.begin() + static_cast<std::ptrdiff_t>(offset - lo));
  const auto at = ps.erase(first, last);
  ps.insert(at, {lo, std::move(merged)});
  f->length = std::max(f->length, hi);
  return StoreStatus::Ok;
}

std::string SaveSet::moved_refusal(const File& f) const {
  if (f.held.rel.empty()) return {};
  const HeldFolders::File& at = f.held.place;
  struct stat named {};
  const bool there = at.dir >= 0 && ::fstatat(at.dir, at.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0;
  if (f.held.fd < 0 ? !there : there && !S_ISLNK(named.st_mode) && named.st_dev == f.identity->device && named.st_ino == f.identity->inode)
    return {};
  return replaced_during_save_text(f.path);
}

StoreStatus SaveSet::read_failed(const File& f) {
  unread_ = unread_text(f.path, errno);
  return StoreStatus::IoError;
}

StoreStatus SaveSet::fail(std::string cause) {
  cause_ = std::move(cause);
  return StoreStatus::IoError;
}

namespace {

// Beside "saved": a change made (`done`, "… 已写入") whose folder's sync failed.
std::string unsynced_note(const std::string& done, const fs::path& folder, int err) {
  return done + "，但" + folder_not_synced_text(folder, err) + "：断电后它可能恢复为之前的内容";
}

}  // namespace

StoreStatus SaveSet::commit_one_whole(const File& f) {
  if (folder_of(f.path) != held_folder_) return fail(outside_refusal(f));
  if (!owner_write_bit_or_missing(f.path)) return fail(read_only_library_text(path_text(f.path)));
  // Once the file is removed or renamed into place the change is made: a sync of its folder
  // that fails then is said beside "saved", never as a failure.
  std::error_code why;
  if (f.removed) {
    count_library_replaced();
    remove_stale_temp_files(f.path);
    fs::remove(f.path, why);
    if (why) return fail(path_text(f.path) + " 未能删除" + file_error_suffix(why.value()));
    if (!sync_folder(folder_of(f.path), &why)) note_ = unsynced_note(path_text(f.path) + " 已删除", folder_of(f.path), why.value());
    return StoreStatus::Ok;
  }
  std::vector<std::uint8_t> content;
  if (content_of(f, content) != StoreStatus::Ok) return fail(unread_text(f.path, errno));
  if (!write_file_atomic(f.path, content, why)) return fail(path_text(f.path) + " 未能写入" + file_error_suffix(why.value()));
  if (why) note_ = unsynced_note(path_text(f.path) + " 已写入", folder_of(f.path), why.value());
  return StoreStatus::Ok;
}

namespace {

// Whether the patches (in rising offsets, none overlapping) cover every byte of a file of
// `length` bytes.
bool patches_cover(std::uint64_t length, const std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>& patches) {
  std::uint64_t covered = 0;
  for (const auto& [at, bytes] : patches) {
    if (at > covered || covered >= length) break;
    covered = std::max<std::uint64_t>(covered, at + bytes.size());
  }
  return covered >= length;
}

// Whether the open file `fd` has more than one name (a hard link from a backup, say): a write
// in place would reach them all, so such a library is written whole as a new file.
bool has_other_names(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_nlink > 1;
}

// The program folder's mark in its sys folder `sys`: the writer lock's file, which every start
// makes there, or a save of it pending, a journal that reads back whole and sound (so that it
// lands before any other save there, whatever became of the lock file). A "save.jnl" that is
// empty or not a journal marks nothing: a stray file of that name in a folder of the user's.
bool marks_program_folder(const fs::path& sys) {
  struct stat st {};
  if (::lstat(sys.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (::lstat((sys / kWriterLockName).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  // One look for a missing journal (most folders), as for the lock file.
  if (::lstat((sys / kSaveJournalName).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return false;
  const ReadableFile journal(sys / kSaveJournalName);
  std::vector<std::uint8_t> bytes;
  return journal && journal.size() > 0 && journal.size() <= kMaxJournalBytes && journal.read_all(bytes) &&
         read_save_journal(bytes, sys.parent_path()).sound;
}

}  // namespace

std::optional<fs::path> program_journal_of(const fs::path& library) {
  const fs::path key = absolute_normal_path(library);
  if (!ends_with_dat(key.filename().string())) return std::nullopt;
  const fs::path folder = folder_of(key);
  // A program folder this program holds, reached by any path (or by its name as held, whatever
  // became of it: moved, renamed, a link pointed elsewhere: its set then refuses, where a write
  // by name would make a new library or write into another folder).
  if (std::optional<HeldFolder> held = held_folder_of(folder)) return held->sys / kSaveJournalName;
  // Any other: the folder itself as it really is (links resolved), never its name. One that
  // bears a program folder's mark is that program folder's sys folder whatever it is called (a
  // bind mount or a network share mounted as "libs", "SYS" on a medium that ignores case): its
  // own lock and journal serve it. Else it is a data folder when it is the very folder (device
  // and inode) its parent's "data" gives, beside a marked sys folder its parent's "sys" gives.
  std::error_code ec;
  const fs::path real = fs::canonical(folder, ec);
  if (ec) return std::nullopt;
  if (marks_program_folder(real)) return real / kSaveJournalName;
  const fs::path root = real.parent_path();
  struct stat data {}, it {};
  if (::lstat((root / "data").c_str(), &data) != 0 || !S_ISDIR(data.st_mode) || ::stat(real.c_str(), &it) != 0 ||
      data.st_dev != it.st_dev || data.st_ino != it.st_ino || !marks_program_folder(root / "sys"))
    return std::nullopt;
  return root / "sys" / kSaveJournalName;
}

bool joins_save_sets(const fs::path& library, const fs::path& journal) {
  const std::optional<fs::path> own = program_journal_of(library);
  if (!own) return false;
  if (*own == absolute_normal_path(journal)) return true;
  struct stat a {}, b {};
  return ::stat(folder_of(*own).c_str(), &a) == 0 && ::stat(folder_of(journal).c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The commit goes through its libraries one entry at a time, in four phases (each a function of
// one entry): gathered (its journal entry made from the library as the set opened it), its
// temporary file written (a file rewritten whole), the moment (the journal of all of them), and
// the apply (the recovery, through the descriptors the set opened).
struct SaveSet::Step {
  File* file;
  SaveJournal::Entry entry;
  HeldFolders::File temp;                // a file rewritten whole: its temporary file
  bool temp_written = false;
  std::optional<FileIdentity> before;    // a file written in place: its identity before
  std::vector<std::uint8_t> old_bytes{};  // a file written in place: its bytes its patches overwrite
  std::optional<FileIdentity> temp_identity{};  // its temporary file as written and synced
};

namespace {

// Why a library is no longer as a set found it: someone else's change (a writer that ignores
// the lock, a backup copied over it), which its save would overwrite.
std::string changed_during_save_text(const fs::path& library) {
  return path_text(library) + " 在保存过程中被别的程序改动过（长度、内容或时间与保存开始时不同）";
}

// The bytes of the open file `fd` that `patches` overwrite, within its first `length` bytes.
bool overwritten_bytes(int fd, std::uint64_t length, const std::vector<WrittenBytes>& patches,
                       std::vector<std::uint8_t>& out) {
  out.clear();
  for (const auto& [at, bytes] : patches) {
    if (at >= length) break;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), length - at));
    out.resize(out.size() + n);
    if (!pread_all(fd, at, out.data() + out.size() - n, n)) return false;
  }
  return true;
}

}  // namespace

std::string SaveSet::not_as_gathered(const Step& s) const {
  const File& f = *s.file;
  if (std::string why = moved_refusal(f); !why.empty()) return why;
  if (f.held.fd < 0) return {};
  // Its identity as the set opened it (the length, and the modification and change times: a
  // change time no program can set back); the bytes its patches overwrite as they were when
  // its entry was gathered, for a file system whose times move only once a clock tick.
  std::optional<FileIdentity> now = file_identity(f.held.fd);
  if (now && f.identity) now->writes = f.identity->writes;  // this program writes it only in the apply
  if (!now || now != f.identity) return changed_during_save_text(f.path);
  std::vector<std::uint8_t> bytes;
  if (s.entry.in_place && (!overwritten_bytes(f.held.fd, f.base_length, f.patches, bytes) || bytes != s.old_bytes))
    return changed_during_save_text(f.path);
  return {};
}

std::string SaveSet::outside_refusal(const File& f) const {
  // This folder's own journal, by a name that no longer gives the folder held.
  if (f.own_journal && journal_ && *f.own_journal == *journal_) return replaced_during_save_text(f.path);
  if (f.own_journal)
    return path_text(f.path) + " 是另一个程序目录（" + path_text(program_folder_of(*f.own_journal)) +
           "）的库，只能在该目录自己的保存中写入";
  return path_text(f.path) + " 不在程序目录的 sys 或 data 文件夹中，不能与其他库一起保存";
}

std::string SaveSet::gather_step(File& f, std::optional<Step>& out) {
  out.reset();
  if (f.held.rel.empty()) return outside_refusal(f);
  if (f.removed && f.held.fd < 0) return {};  // nothing to delete
  Step s{&f, {}, {}, false, {}};
  // A file whose patches leave none of its old bytes (empty, or one record replaced) has no
  // identity a recovery could know it by, and a file with other names (hard links) would be
  // changed under all of them: both are rewritten whole.
  if (!f.whole) {
    s.before = file_identity(f.held.fd);
    if (patches_cover(f.base_length, f.patches) || has_other_names(f.held.fd)) {
      std::vector<std::uint8_t> content;
      if (content_of(f, content) != StoreStatus::Ok) return unread_text(f.path, errno);
      f.whole = true;
      f.content = std::move(content);
      f.patches.clear();
    }
  }
  // The journal names each file relative to the program folder, so a folder moved or copied
  // with a save pending finishes its own save; only names the reader accepts are written.
  SaveJournal::Entry& e = s.entry;
  e.target = f.held.rel;
  if (f.whole && !f.removed) e.temp = e.target.substr(0, e.target.find('/') + 1) + new_set_temp();
  if (std::string why = place_refusal(folders_, e.target, e.temp); !why.empty()) return why;
  // A library the user marked read-only (no write bit for its owner) is not replaced behind
  // their back by a rename, nor written in place.
  if (struct stat st {}; f.held.fd >= 0 && ::fstat(f.held.fd, &st) == 0 && (st.st_mode & S_IWUSR) == 0)
    return read_only_library_text(path_text(f.path));
  if (f.removed) {
    // The library as it is now, by which the recovery knows it is still the one to delete.
    e.remove = true;
    e.found_content = {f.base_length, 0};
    if (!content_hash_of(f.held.fd, e.found_content, e.found_content.hash)) return unread_text(f.path, errno);
  } else if (f.whole) {
    e.new_content = {length_of(f), 0};  // its hash taken as its temporary file is written
    s.temp = folders_.at(e.temp);
  } else {
    e.in_place = true;
    e.redo = true;
    e.old_length = f.base_length;
    e.new_length = f.length;
    for (const auto& [at, bytes] : f.patches) e.patches.push_back({at, {}, bytes.size(), 0, bytes});
    // Read from the open file, as the set opened it (not_as_gathered, below).
    if (!journal_identity(f.held.fd, e, e.identity) || !overwritten_bytes(f.held.fd, f.base_length, f.patches, s.old_bytes))
      return unread_text(f.path, errno);
  }
  // Someone else's change since the set opened it would be overwritten: refused, nothing written.
  if (std::string why = not_as_gathered(s); !why.empty()) return why;
  // What would keep the journal from being applied once it is written: a library that cannot
  // be written (immutable, append-only, its folder not writable for a replacement).
  if (std::string why = write_refusal(f.held, e.in_place, path_text(folders_.shown(e.target))); !why.empty()) return why;
  out = std::move(s);
  return {};
}

std::string SaveSet::write_temp(Step& s) {
  if (s.entry.temp.empty()) return {};
  const File& f = *s.file;
  // The new content: a deletion's kept ranges of the library, read through the set's
  // descriptor, or the content gathered.
  std::vector<ContentPiece> pieces;
  if (f.in_ranges)
    for (const auto& [at, size] : f.kept) pieces.push_back({nullptr, f.held.fd, at, size});
  else
    pieces.push_back({f.content.data(), -1, 0, f.content.size()});
  bool exists = false, unread = false;  // unread: the library's records kept, not the new file
  std::error_code why;
  std::uint64_t hash = 0;
  if (!write_new_file_from(s.temp.dir, s.temp.name, pieces, exists, &why, &hash, &s.temp_identity, &unread))
    return path_text(f.path) + (unread ? " 未能读取" : " 的新内容未能写入它所在的文件夹") + file_error_suffix(why.value());
  s.entry.new_content.hash = hash;
  s.temp_written = true;
  return {};
}

StoreStatus SaveSet::undo(std::vector<Step>& steps, std::string why) {
  for (Step& s : steps)
    if (s.temp_written) ::unlinkat(s.temp.dir, s.temp.name.c_str(), 0);
  return fail(std::move(why));
}

StoreStatus SaveSet::commit() {
  if (registered_) g_current_set = nullptr;  // from here on the libraries are written for real
  registered_ = false;
  note_.clear();
  if (opened_ != StoreStatus::Ok) return opened_;
  std::vector<File*> changed;
  for (File& f : files_)
    if (f.changed) changed.push_back(&f);
  if (changed.empty()) return StoreStatus::Ok;
  // The lock must not have been lost since the set was opened (the sys folder swapped), or
  // another writer may be in; the names of the program folder and data must still give the
  // folders held.
  if (lock_ && !lock_->still_held()) return fail(lock_->cause());
  // A library of another program folder is written only under that folder's own lock and
  // journal. One in no program folder (chosen elsewhere) has no journal to go through: it is
  // saved alone, rewritten whole (or deleted), through a temporary file and a rename, its
  // folder synced after.
  for (const File* f : changed)
    if (f->held.rel.empty() && f->own_journal) return fail(outside_refusal(*f));
  if (changed.size() == 1 && changed[0]->held.rel.empty()) return commit_one_whole(*changed[0]);
  // 1. Gather: each library's entry, from the descriptor the set opened it by. Refused here
  //    (nothing written) when one cannot be written or lies outside the held folders.
  std::vector<Step> steps;
  for (File* f : changed) {
    std::optional<Step> s;
    if (std::string why = gather_step(*f, s); !why.empty()) return fail(why);
    if (s) steps.push_back(std::move(*s));
  }
  if (steps.empty()) return StoreStatus::Ok;
  for (const Step& s : steps) remove_stale_set_temps(s.file->held.place.dir);
  // 2. The temporary files (1 sync each; each hashed for its entry as it is written), the
  //    journal encoded, then the folders holding them (1 sync each). A failure there leaves
  //    every library as it was; the temporary files go.
  for (Step& s : steps)
    if (std::string why = write_temp(s); !why.empty()) return undo(steps, why);
  std::vector<SaveJournal::Entry> entries;
  for (const Step& s : steps) entries.push_back(s.entry);
  const std::vector<std::uint8_t> journal = encode_redo_journal(what_, entries);
  if (journal.size() > kMaxJournalBytes)
    return undo(steps, "这次保存要写入的记录过多：保存记录将超过 " + std::to_string(kMaxJournalBytes >> 20) + " MB 的上限");
  // The journal as a recovery will read it: one the reader would refuse is refused here, where
  // no library has changed yet, rather than found unsound after its moment.
  if (const SaveJournal back = read_save_journal(journal, folders_.shown_root); !back.sound)
    return undo(steps, "这次保存的保存记录不能正确写成（" + back.cause + "），数据没有保存");
  std::vector<int> synced;
  for (const Step& s : steps) {
    if (!s.temp_written || std::find(synced.begin(), synced.end(), s.temp.dir) != synced.end()) continue;
    synced.push_back(s.temp.dir);
    if (std::error_code why; !sync_folder(s.temp.dir, ".", &why))
      return undo(steps, folder_not_synced_text(folder_of(s.file->path), why.value()));
  }
  // 3. The moment. Just before it the names are checked again: the folders (a folder moved
  //    while the temporary files were written refuses the save as at its start) and each
  //    library's name, which must still give the file the set opened.
  if (!lock_->still_held()) return undo(steps, lock_->cause());
  for (const Step& s : steps)
    if (std::string why = not_as_gathered(s); !why.empty()) return undo(steps, why);
  // The journal in place, whole, is the moment of the save (1 sync). write_journal says a
  // failure only when nothing of the journal can be applied later.
  std::error_code cause;
  if (!write_journal(folders_.sys_fd, kSaveJournalName, journal, &cause))
    return undo(steps, "保存记录文件 " + path_text(*journal_) + " 未能写入" + file_error_suffix(cause.value()));
  // The save has happened: from here on it is never said to have failed, but where its own
  // apply finds a library no longer the one it opened (nothing written). A journal left in
  // place while its sync failed is synced again before any library is written after it;
  // failing that, the libraries stay as they are and the next set or start applies it.
  if (cause && !sync_journal(folders_.sys_fd, kSaveJournalName, &cause)) {
    note_ = journal_not_synced_note(*journal_, cause.value());
    journal_state_said(*journal_);  // the note says it; the listing after the save need not again
    return StoreStatus::Ok;
  }
  // 4. Apply: the recovery, through the descriptors the set opened (each library in place:
  //    1 sync each; each rename or deletion, then a sync of its folder; the journal emptied: 1).
  return apply(steps);
}

StoreStatus SaveSet::apply(std::vector<Step>& steps) {
  std::vector<HeldLibrary> held;
  for (const Step& s : steps) {
    held.push_back(s.file->held);
    held.back().temp_written = s.temp_identity;
  }
  SaveJournal read;
  std::string why;
  bool belongs = false, applied = false;
  // Nothing is applied yet, so each library must be exactly as the set gathered it: one
  // longer, or other in the ranges it writes or in its times, holds someone else's change made
  // up to now, which the apply (judging, as a recovery must, only what a power cut cannot
  // change) would overwrite; one made after this check is overwritten all the same.
  for (const Step& s : steps)
    if (why.empty()) why = not_as_gathered(s);
  if (!why.empty() || finish_save_locked(folders_, read, why, &belongs, &applied, nullptr, &held) != StoreStatus::Ok) {
    if (!belongs) {
      // A library no longer the one the set opened (replaced, moved, made since, changed):
      // belonging is judged before anything is written, so nothing of the save is in any
      // library. The journal goes and the save is said not made; were it left, a later
      // recovery would write it into whatever the name gives.
      if (clear_journal(folders_.sys_fd, kSaveJournalName)) return undo(steps, why + "，数据没有保存");
      why = kJournalNotEmptiedText;
    }
    // Should a step of it fail, the journal stays and the next opening of a set, or the next
    // start, applies it again.
    note_ = (applied ? "数据已保存并写入库中，但未能全部写到磁盘上（" : "数据已保存，但未能全部写入库中（") + why +
            "）；下次保存或启动本程序时将完成";
    journal_state_said(*journal_);
    return StoreStatus::Ok;
  }
  for (const Step& s : steps)
    if (s.entry.in_place) note_written(s.file->path, s.before, s.file->patches, s.file->held.fd);
  return StoreStatus::Ok;
}

StoreStatus save_through_set(const std::optional<fs::path>& journal, std::string what, const std::function<StoreStatus()>& body,
                             std::string* refusal, std::string* note) {
  if (refusal) refusal->clear();
  if (note) note->clear();
  if (SaveSet::current()) return body();
  SaveSet own(journal, std::move(what));
  StoreStatus st = own.opened();
  if (st == StoreStatus::Ok) st = body();
  if (st == StoreStatus::Ok) st = own.commit();
  if (st != StoreStatus::Ok && refusal) *refusal = own.cause();
  if (st == StoreStatus::Ok && note) *note = own.note();
  return st;
}

std::string journal_not_synced_note(const fs::path& journal, int err) {
  const std::string head = "数据已记入保存记录文件 " + path_text(journal) + "，但它未能写到磁盘上" + file_error_suffix(err);
  // A file system the kernel turned read-only (after a disk error) keeps nothing more of this
  // save: the journal may be gone after it is mounted again, with or without a power cut.
  if (err == EROFS)
    return head + "，还未写入库中。文件系统已变为只读，这次保存的数据可能已经丢失（不只是在断电时）："
                  "请检查磁盘、让文件系统恢复可写后重新启动本程序，再看这次保存的数据是否在库中，不在则重新保存";
  return head + "，还未写入库中；下次保存或启动本程序时将完成，在此之前断电则这次保存的数据可能丢失";
}

std::string records_deletion_what(const fs::path& library) { return "“" + library.filename().string() + "”的记录删除"; }

}  // namespace wb
