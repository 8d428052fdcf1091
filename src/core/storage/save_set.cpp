#include "core/storage/save_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <system_error>

#include "core/storage/durable_file.h"
#include "core/common/file_errors.h"
#include "core/storage/file_read.h"
#include "core/common/paths.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_recovery.h"

namespace wb {

namespace fs = std::filesystem;

namespace {

thread_local SaveSet* g_current_set = nullptr;

}  // namespace

SaveSet::SaveSet(fs::path journal, std::string what) : journal_(std::move(journal)), what_(std::move(what)) {
  if (g_current_set) {
    opened_ = StoreStatus::IoError;  // sets do not nest
    cause_ = "另一个保存正在进行";
    return;
  }
  // A set of no program folder (no journal) takes no lock: it holds one library the user chose
  // elsewhere.
  if (!journal_.empty()) {
    // The program holds its own folder's lock for its life: already held, the folder is its own.
    const bool own_folder = held_in_this_process(folder_of(journal_));
    lock_.emplace(folder_of(journal_));
    if (!lock_->held()) {
      opened_ = StoreStatus::IoError;
      cause_ = lock_->cause();
    } else {
      SaveJournal read;
      std::string why;
      bool belongs = false;
      folders_ = held_save_folders(*lock_, journal_);
      finished_pending_ = save_pending(folders_.sys_fd, kSaveJournalName);
      opened_ = finish_save_locked(folders_, read, why, &belongs);
      if (opened_ != StoreStatus::Ok) cause_ = pending_save_refusal(read, why, belongs, journal_, own_folder);
    }
  }
  g_current_set = this;
  registered_ = true;
}

SaveSet::~SaveSet() {
  if (registered_) g_current_set = nullptr;
  for (const File& f : files_)
    if (f.fd >= 0) ::close(f.fd);
}

SaveSet* SaveSet::current() { return g_current_set; }

SaveSet::File* SaveSet::find(const fs::path& path) {
  const fs::path key = absolute_normal_path(path);
  for (auto& f : files_)
    if (f.path == key) return &f;
  return nullptr;
}

namespace {

// Opens `name` in the held folder `dir` for the set: for writing when it may be written, else
// for reading (a library the user made read-only is still read; its write is refused at the
// commit). Never through a link, never blocking on a FIFO. -1 with errno set when it cannot be.
int open_held(int dir, const char* name) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::openat(dir, name, O_RDWR | kFlags);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY))
    fd = ::openat(dir, name, O_RDONLY | kFlags);
  return fd;
}

}  // namespace

SaveSet::File* SaveSet::library(const fs::path& path, StoreStatus& st) {
  st = StoreStatus::Ok;
  if (File* f = find(path)) return f;
  File f;
  f.path = absolute_normal_path(path);
  // A library of the set's own program folder is opened in the folder the lock holds; any
  // other (a file the user chose elsewhere) by its name.
  int dir = -1;
  std::string name;
  if (opened_ == StoreStatus::Ok && !journal_.empty()) {
    const std::string rel = f.path.lexically_relative(program_folder_of(journal_)).generic_string();
    if (target_refusal(rel).empty()) {
      f.rel = rel;
      name = rel.substr(rel.find('/') + 1);
      dir = rel.starts_with("sys/") ? folders_.sys_fd : folders_.data_fd;
    }
  }
  std::error_code ec;
  if (!f.rel.empty() && dir < 0) {
    // No data folder (none at all: one that is a link or cannot be opened is no place to save):
    // every library in it is missing.
    if (fs::symlink_status(folders_.shown_root / "data", ec).type() != fs::file_type::not_found) {
      st = StoreStatus::IoError;
      return nullptr;
    }
  } else {
    f.fd = f.rel.empty() ? ::open(f.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : open_held(dir, name.c_str());
    if (f.fd < 0 && errno != ENOENT) {
      st = StoreStatus::IoError;
      return nullptr;
    }
  }
  if (f.fd >= 0) {
    f.identity = file_identity(f.fd);  // none for a folder, a FIFO, a device
    if (!f.identity) {
      ::close(f.fd);
      st = StoreStatus::IoError;
      return nullptr;
    }
    f.base_length = f.length = f.identity->size;
  }
  files_.push_back(std::move(f));
  return &files_.back();
}

bool SaveSet::exists(const fs::path& path) {
  StoreStatus st;
  const File* f = library(path, st);
  if (!f) return false;
  return f->changed ? !f->removed : f->fd >= 0;
}

StoreStatus SaveSet::length(const fs::path& path, std::uint64_t& length) {
  length = 0;
  StoreStatus st;
  const File* f = library(path, st);
  if (!f) return st;
  length = f->changed && f->whole ? f->content.size() : f->length;
  return StoreStatus::Ok;
}

StoreStatus SaveSet::read(const fs::path& path, std::uint64_t offset, std::vector<std::uint8_t>& out) {
  StoreStatus st;
  const File* f = library(path, st);
  if (!f) return st;
  const bool whole = f->changed && f->whole;
  const std::uint64_t length = whole ? f->content.size() : f->length;
  if (offset > length || out.size() > length - offset) return StoreStatus::IoError;
  if (whole) {
    std::copy_n(f->content.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return StoreStatus::Ok;
  }
  const std::uint64_t end = offset + out.size();
  if (offset < f->base_length &&
      !pread_all(f->fd, offset, out.data(), static_cast<std::size_t>(std::min(end, f->base_length) - offset)))
    return StoreStatus::IoError;
  for (const auto& [at, bytes] : f->patches) {
    const std::uint64_t lo = std::max(at, offset), hi = std::min(at + bytes.size(), end);
    if (lo < hi)
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(lo - at), hi - lo,
                  out.begin() + static_cast<std::ptrdiff_t>(lo - offset));
  }
  return StoreStatus::Ok;
}

StoreStatus SaveSet::content_of(const File& f, std::vector<std::uint8_t>& out) const {
  out.clear();
  if (f.changed && f.whole) {
    out = f.content;
    return StoreStatus::Ok;
  }
  if (f.fd < 0) return StoreStatus::Ok;
  out.resize(static_cast<std::size_t>(f.length));
  if (!pread_all(f.fd, 0, out.data(), static_cast<std::size_t>(f.base_length))) return StoreStatus::IoError;
  for (const auto& [at, bytes] : f.patches)
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
  return StoreStatus::Ok;
}

StoreStatus SaveSet::content(const fs::path& path, std::vector<std::uint8_t>& out) {
  out.clear();
  StoreStatus st;
  const File* f = library(path, st);
  return f ? content_of(*f, out) : st;
}

StoreStatus SaveSet::keys(const fs::path& path, std::size_t record_length, std::span<const KeyField> fields,
                          KeptKeys& out) {
  StoreStatus st;
  const File* f = library(path, st);
  if (!f) return st;
  if (record_length == 0) return StoreStatus::Damaged;
  for (const KeyField& k : fields)
    if (k.offset > record_length || k.length > record_length - k.offset) return StoreStatus::IoError;
  if ((f->changed && f->whole) || f->fd < 0) {
    // Rewritten whole within the set (a new file, a deletion), or missing: its content is at hand.
    auto keys = std::make_shared<RecordKeys>();
    for (const KeyField& k : fields) keys->key_length += k.length;
    if (f->changed && f->whole) {
      if (f->content.size() % record_length != 0) return StoreStatus::Damaged;
      keys->exists = !f->removed;
      keys->records = f->content.size() / record_length;
      keys->bytes.reserve(keys->records * keys->key_length);
      for (std::size_t i = 0; i < keys->records; ++i)
        for (const KeyField& k : fields) {
          const auto* at = f->content.data() + i * record_length + k.offset;
          keys->bytes.insert(keys->bytes.end(), at, at + k.length);
        }
    }
    out = std::move(keys);
    return StoreStatus::Ok;
  }
  if (f->base_length % record_length != 0) return StoreStatus::Damaged;
  if ((st = kept_record_keys(f->path, f->fd, record_length, fields, out)) != StoreStatus::Ok) return st;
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
  f->patches.clear();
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
    f->whole = f->fd < 0;  // a new file is written whole
  }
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
  if (f.rel.empty()) return {};
  const int dir = f.rel.starts_with("sys/") ? folders_.sys_fd : folders_.data_fd;
  struct stat named {};
  const bool there = dir >= 0 && ::fstatat(dir, f.rel.substr(f.rel.find('/') + 1).c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0;
  if (f.fd < 0 ? !there : there && !S_ISLNK(named.st_mode) && named.st_dev == f.identity->device && named.st_ino == f.identity->inode)
    return {};
  return path_text(f.path) + " 在保存过程中被移走、替换或新建";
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
  if (!writable_or_missing(f.path)) return fail(path_text(f.path) + " 是只读文件");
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
  if (f.whole) {
    content = f.content;
  } else if (content_of(f, content) != StoreStatus::Ok) {
    return fail(path_text(f.path) + " 未能读取");
  }
  if (!write_file_atomic(f.path, content, why)) return fail(path_text(f.path) + " 未能写入" + file_error_suffix(why.value()));
  if (why) note_ = unsynced_note(path_text(f.path) + " 已写入", folder_of(f.path), why.value());
  return StoreStatus::Ok;
}

namespace {

// The redo journal entry of a file patched in place: its lengths, the new bytes of each patch
// and the identity, read from the open file `fd`, which must still have the length the set found.
std::string in_place_entry(int fd, std::uint64_t base_length, std::uint64_t length,
                           const std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>& patches,
                           SaveJournal::Entry& e) {
  e.in_place = true;
  e.redo = true;
  e.old_length = base_length;
  e.new_length = length;
  for (const auto& [at, bytes] : patches) {
    SaveJournal::Patch p;
    p.offset = at;
    p.size = bytes.size();
    p.new_bytes = bytes;
    e.patches.push_back(std::move(p));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) return " 未能读取";
  if (static_cast<std::uint64_t>(st.st_size) != base_length) return " 在保存过程中被改动";
  if (!journal_identity(fd, e, e.identity)) return " 未能读取";
  return {};
}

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

}  // namespace

fs::path library_journal(const fs::path& path) {
  const fs::path key = absolute_normal_path(path);
  const fs::path folder = folder_of(key);
  const std::string name = folder.filename().string();
  if ((name != "sys" && name != "data") || !ends_with_dat(key.filename().string())) return {};
  const fs::path sys = folder_of(folder) / "sys";
  // A program folder this program holds keeps its journal whatever became of its name (moved,
  // renamed): its set then refuses, where a write by name would make a new library.
  if (held_in_this_process(sys)) return sys / kSaveJournalName;
  std::error_code ec;
  if (fs::symlink_status(sys, ec).type() != fs::file_type::directory ||
      fs::symlink_status(folder, ec).type() != fs::file_type::directory)
    return {};
  return sys / kSaveJournalName;
}

bool joins_save_sets(const fs::path& library, const fs::path& journal) {
  const fs::path own = library_journal(library);
  return !own.empty() && own == absolute_normal_path(journal);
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
  // A library outside sys and data (one the user chose elsewhere) has no journal to go
  // through: it is saved alone, rewritten whole (or deleted), through a temporary file and a
  // rename, its folder synced after.
  if (changed.size() == 1 && changed[0]->rel.empty()) return commit_one_whole(*changed[0]);
  // Every file is acted on in the folders the lock holds, never by a name that may have come
  // to give another folder: each library through the descriptor the set opened it by, whose
  // name in its held folder must still give it.
  const HeldFolders& at = folders_;
  for (const File* f : changed) {
    if (f->rel.empty()) return fail(path_text(f->path) + " 不在程序目录的 sys 或 data 文件夹中，不能与其他库一起保存");
    if (std::string why = moved_refusal(*f); !why.empty()) return fail(why);
  }
  // The identities of the files written in place before anything is written: the keys this
  // program keeps of them follow the records written once the save is applied (note_written).
  std::vector<std::optional<FileIdentity>> before(changed.size());
  // A file whose patches leave none of its old bytes (empty, or one record replaced) has no
  // identity a recovery could know it by, and a file with other names (hard links) would be
  // changed under all of them: both are rewritten whole.
  for (std::size_t i = 0; i < changed.size(); ++i) {
    File& f = *changed[i];
    if (f.whole) continue;
    before[i] = file_identity(f.fd);
    if (!patches_cover(f.base_length, f.patches) && !has_other_names(f.fd)) continue;
    std::vector<std::uint8_t> content;
    if (content_of(f, content) != StoreStatus::Ok) return fail(path_text(f.path) + " 未能读取");
    f.whole = true;
    f.content = std::move(content);
    f.patches.clear();
  }
  // The journal names each file relative to the program folder, so a folder moved or copied
  // with a save pending finishes its own save; only names the reader accepts are written.
  std::vector<SaveJournal::Entry> entries;
  std::vector<std::pair<const File*, HeldFolders::File>> to_write;  // files rewritten whole and their temporary files
  for (const File* fp : changed) {
    const File& f = *fp;
    const std::string& rel = f.rel;
    SaveJournal::Entry e;
    e.target = rel;
    if (f.whole && !f.removed) e.temp = rel.substr(0, rel.find('/') + 1) + new_set_temp();
    if (std::string why = place_refusal(at, rel, e.temp); !why.empty()) return fail(why);
    const HeldFolders::File held = at.at(rel);
    if (!writable_or_missing(held.dir, held.name)) return fail(path_text(f.path) + " 是只读文件");
    if (f.removed) {
      // The library as it is now, by which the recovery knows it is still the one to delete.
      if (f.fd < 0) continue;  // nothing to delete
      e.remove = true;
      e.found_content = {f.base_length, kHashStart};
      if (!hash_file_range(f.fd, 0, f.base_length, e.found_content.hash)) return fail(path_text(f.path) + " 未能读取");
    } else if (f.whole) {
      e.new_content = {f.content.size(), journal_hash(f.content)};
      to_write.emplace_back(&f, at.at(e.temp));
    } else if (std::string why = in_place_entry(f.fd, f.base_length, f.length, f.patches, e); !why.empty()) {
      return fail(path_text(f.path) + why);
    }
    entries.push_back(std::move(e));
  }
  if (entries.empty()) return StoreStatus::Ok;
  // Before the moment, what would keep the journal from being applied once it is written: a
  // library that cannot be written (immutable, append-only, its folder not writable for a
  // replacement), a journal larger than a recovery reads. Refused here, the save changes nothing.
  for (const auto& e : entries)
    if (std::string why = write_refusal(at.at(e.target), e.in_place, path_text(program_folder_of(journal_) / e.target));
        !why.empty())
      return fail(why);
  const std::vector<std::uint8_t> journal = encode_redo_journal(what_, entries);
  if (journal.size() > kMaxJournalBytes)
    return fail("这次保存要写入的记录过多：保存记录将超过 " + std::to_string(kMaxJournalBytes >> 20) + " MB 的上限");
  for (const auto& e : entries) remove_stale_set_temps(at.at(e.target).dir);
  // The steps and their syncs (docs/save-journal.md). Before the journal: each file rewritten
  // whole is written into its temporary file (1 sync each) and the folders holding them are
  // synced (1 each). A failure there leaves every library as it was; the temporary files go.
  std::vector<HeldFolders::File> temps;
  std::vector<std::pair<int, fs::path>> temp_folders;  // held, and as the user knows it
  const auto undo = [&](const std::string& why) {
    for (const HeldFolders::File& t : temps) ::unlinkat(t.dir, t.name.c_str(), 0);
    return fail(why);
  };
  for (const auto& [f, temp] : to_write) {
    bool exists = false;
    std::error_code why;
    if (!write_new_file(temp.dir, temp.name, f->content, exists, &why))
      return undo(path_text(folder_of(f->path) / temp.name) + " 未能写入" + file_error_suffix(why.value()));
    temps.push_back(temp);
    const int dir = temp.dir;  // a structured binding is not captured by every compiler we build with
    if (std::none_of(temp_folders.begin(), temp_folders.end(), [&](const auto& d) { return d.first == dir; }))
      temp_folders.emplace_back(dir, folder_of(f->path));
  }
  std::error_code cause;
  for (const auto& [held, shown] : temp_folders)
    if (!sync_folder(held, ".", &cause)) return undo(folder_not_synced_text(shown, cause.value()));
  // The names are checked again just before the moment: a folder moved while the temporary
  // files were written refuses the save as at its start.
  if (!lock_->still_held()) return undo(lock_->cause());
  // The journal in place, whole, is the moment of the save (1 sync). write_journal says a
  // failure only when nothing of the journal can be applied later.
  if (!write_journal(at.sys_fd, kSaveJournalName, journal, &cause))
    return undo("保存记录文件 " + path_text(journal_) + " 未能写入" + file_error_suffix(cause.value()));
  // The save has happened: from here on it is never said to have failed. A journal left in
  // place while its sync failed is synced again before any library is written after it;
  // failing that, the libraries stay as they are and the next set or start applies it.
  if (cause && !sync_journal(at.sys_fd, kSaveJournalName, &cause)) {
    note_ = journal_not_synced_note(journal_, cause.value());
    return StoreStatus::Ok;
  }
  // Applying the journal (each library in place: 1 sync each; each rename or deletion, then a
  // sync of its folder; the journal emptied: 1) is what the recovery does; should a step of it
  // fail, the journal stays and the next opening of a set, or the next start, applies it again.
  SaveJournal read;
  std::string why;
  bool applied = false;
  if (finish_save_locked(at, read, why, nullptr, true, &applied) != StoreStatus::Ok) {
    note_ = (applied ? "数据已保存并写入库中，但未能全部写到磁盘上（" : "数据已保存，但未能全部写入库中（") + why +
            "）；下次保存或启动本程序时将完成";
    return StoreStatus::Ok;
  }
  for (std::size_t i = 0; i < changed.size(); ++i)
    if (!changed[i]->whole) note_written(changed[i]->path, before[i], changed[i]->patches, changed[i]->fd);
  return StoreStatus::Ok;
}

StoreStatus save_through_set(const fs::path& journal, std::string what, const std::function<StoreStatus()>& body,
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
