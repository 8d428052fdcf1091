#include "core/common/save_set.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "core/common/durable_file.h"
#include "core/common/file_read.h"
#include "core/common/paths.h"
#include "core/common/record_store.h"
#include "core/common/save_journal.h"
#include "core/common/save_recovery.h"

namespace wb {

namespace fs = std::filesystem;

namespace {

thread_local SaveSet* g_current_set = nullptr;
// Why the last set opened on this thread could not write at all (set_refusal).
thread_local std::string g_set_refusal;
bool g_keep_finds = true;

}  // namespace

SaveSet::SaveSet(fs::path journal, std::string what) : journal_(std::move(journal)), what_(std::move(what)) {
  g_set_refusal.clear();
  if (g_current_set) {
    opened_ = StoreStatus::IoError;  // sets do not nest
    cause_ = "另一个保存正在进行";
    return;
  }
  lock_.emplace(folder_of(journal_));
  if (!lock_->held()) {
    opened_ = StoreStatus::IoError;
    cause_ = lock_->cause();
  } else {
    SaveJournal read;
    std::string why;
    opened_ = finish_save_locked(journal_, read, why);
    if (opened_ != StoreStatus::Ok) cause_ = "上次中断的保存未能完成（" + why + "）";
  }
  if (opened_ != StoreStatus::Ok) g_set_refusal = cause_;
  g_current_set = this;
  registered_ = true;
}

const std::string& set_refusal() { return g_set_refusal; }

SaveSet::~SaveSet() {
  if (registered_) g_current_set = nullptr;
}

SaveSet* SaveSet::current() { return g_current_set; }

void SaveSet::keep_finds(bool on) { g_keep_finds = on; }

const SaveSet::File* SaveSet::find(const fs::path& path) const {
  const fs::path key = set_key(path);
  for (const auto& f : files_)
    if (f.path == key) return &f;
  return nullptr;
}

SaveSet::File* SaveSet::find(const fs::path& path) {
  return const_cast<File*>(static_cast<const SaveSet*>(this)->find(path));
}

bool SaveSet::gathered(const fs::path& path) const { return find(path) != nullptr; }

bool SaveSet::recall_find(const fs::path& path, std::size_t record_length, const std::string& identity,
                          std::size_t& found) const {
  if (!g_keep_finds || finds_.empty() || gathered(path)) return false;
  const fs::path key = set_key(path);
  for (const Found& f : finds_) {
    if (f.path != key || f.record_length != record_length || f.identity != identity) continue;
    if (file_identity(path) != f.seen) return false;
    found = f.found;
    return true;
  }
  return false;
}

void SaveSet::remember_find(const fs::path& path, std::size_t record_length, const std::string& identity,
                            std::size_t found, const FileIdentity& seen) {
  if (gathered(path)) return;
  forget_finds(set_key(path));
  finds_.push_back(Found{set_key(path), record_length, identity, found, seen});
}

void SaveSet::forget_finds(const fs::path& key) {
  std::erase_if(finds_, [&](const Found& f) { return f.path == key; });
}

bool SaveSet::gathered_length(const fs::path& path, std::uint64_t& length) const {
  const File* f = find(path);
  if (!f) return false;
  length = f->whole ? f->content.size() : f->length;
  return true;
}

StoreStatus SaveSet::read_gathered(const fs::path& path, std::uint64_t offset, std::vector<std::uint8_t>& out) const {
  const File* f = find(path);
  if (!f) return ReadableFile(path).read_at(offset, out) ? StoreStatus::Ok : StoreStatus::IoError;
  const std::uint64_t length = f->whole ? f->content.size() : f->length;
  if (offset > length || out.size() > length - offset) return StoreStatus::IoError;
  if (f->whole) {
    std::copy_n(f->content.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return StoreStatus::Ok;
  }
  const std::uint64_t end = offset + out.size();
  if (offset < f->base_length) {
    std::vector<std::uint8_t> base(static_cast<std::size_t>(std::min(end, f->base_length) - offset));
    if (!ReadableFile(path).read_at(offset, base)) return StoreStatus::IoError;
    std::copy(base.begin(), base.end(), out.begin());
  }
  for (const auto& [at, bytes] : f->patches) {
    const std::uint64_t lo = std::max(at, offset), hi = std::min(at + bytes.size(), end);
    if (lo < hi)
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(lo - at), hi - lo,
                  out.begin() + static_cast<std::ptrdiff_t>(lo - offset));
  }
  return StoreStatus::Ok;
}

StoreStatus SaveSet::gathered_content(const fs::path& path, std::vector<std::uint8_t>& out) const {
  out.clear();
  const File* f = find(path);
  if (f && f->whole) {
    out = f->content;
    return StoreStatus::Ok;
  }
  std::error_code ec;
  if (!fs::exists(path, ec)) return ec || f ? StoreStatus::IoError : StoreStatus::Ok;
  if (!read_file(path, out)) return StoreStatus::IoError;
  if (!f) return StoreStatus::Ok;
  if (out.size() != f->base_length) return StoreStatus::IoError;  // changed behind the set's back
  out.resize(static_cast<std::size_t>(f->length));
  for (const auto& [at, bytes] : f->patches)
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
  return StoreStatus::Ok;
}

void SaveSet::gather(const fs::path& path, std::vector<std::uint8_t> content) {
  forget_finds(set_key(path));
  if (File* f = find(path)) {
    f->whole = true;
    f->content = std::move(content);
    f->patches.clear();
    return;
  }
  files_.push_back({set_key(path), true, std::move(content), 0, 0, {}});
}

StoreStatus SaveSet::patch(const fs::path& path, std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
  forget_finds(set_key(path));
  File* f = find(path);
  if (!f) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (st.type() == fs::file_type::not_found) {
      files_.push_back({set_key(path), true, {}, 0, 0, {}});  // a new file is written whole
    } else if (st.type() == fs::file_type::regular) {
      const std::uint64_t size = fs::file_size(path, ec);
      if (ec) return StoreStatus::IoError;
      files_.push_back({set_key(path), false, {}, size, size, {}});
    } else {
      return StoreStatus::IoError;
    }
    f = &files_.back();
  }
  if (f->whole) {
    if (offset > f->content.size()) return StoreStatus::IoError;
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

StoreStatus SaveSet::fail(std::string cause) {
  cause_ = std::move(cause);
  return StoreStatus::IoError;
}

StoreStatus SaveSet::commit_one_whole(const File& f) {
  if (!writable_or_missing(f.path)) return fail(path_text(f.path) + " 是只读文件");
  std::vector<std::uint8_t> content;
  if (f.whole) {
    content = f.content;
  } else if (gathered_content(f.path, content) != StoreStatus::Ok) {
    return fail(path_text(f.path) + " 未能读取");
  }
  return write_file_atomic(f.path, content) ? StoreStatus::Ok : fail(path_text(f.path) + " 未能写入");
}

namespace {

// The journal entry of a file patched in place: the old bytes under each patch and the
// identity, read from the file, which must still have the length the set found.
std::string in_place_entry(const fs::path& path, std::uint64_t base_length, std::uint64_t length,
                           const std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>& patches,
                           SaveJournal::Entry& e) {
  const std::string failed = path_text(path) + " 未能读取";
  e.in_place = true;
  e.old_length = base_length;
  e.new_length = length;
  const ReadableFile file(path, kAnySize, FollowLinks::No);
  if (!file && file.fault() != ReadFault::NotRegular) return failed;
  const int fd = file.fd();
  std::string why;
  if (!file || file.size() != base_length) why = path_text(path) + " 在保存过程中被改动";
  for (const auto& [at, bytes] : patches) {
    // A run reaching past the old end is two patches, the records replaced and the records
    // appended, so that each has its own hash: an append torn at recovery still finds the
    // replaced records whole.
    const std::uint64_t split = at < base_length ? std::min<std::uint64_t>(bytes.size(), base_length - at) : 0;
    for (const auto& [from, to] : {std::pair<std::uint64_t, std::uint64_t>{0, split}, {split, bytes.size()}}) {
      if (!why.empty() || from == to) continue;
      SaveJournal::Patch p;
      p.offset = at + from;
      p.size = to - from;
      p.hash = journal_hash_add(kJournalHashStart, bytes.data() + from, static_cast<std::size_t>(to - from));
      if (p.offset < base_length) {
        p.old_bytes.resize(static_cast<std::size_t>(p.size));
        if (!pread_all(fd, p.offset, p.old_bytes.data(), p.old_bytes.size())) why = failed;
      }
      e.patches.push_back(std::move(p));
    }
  }
  if (why.empty() && !journal_identity(fd, e, e.identity)) why = failed;
  return why;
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

// Writes the patches into the file and syncs it.
bool write_in_place(const fs::path& path, const std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>& patches) {
  count_library_write();
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  for (const auto& [at, bytes] : patches) ok = ok && pwrite_all(fd, at, bytes.data(), bytes.size());
  ok = ok && ::fdatasync(fd) == 0;  // the data and, for an append, the length
  ok = ::close(fd) == 0 && ok;
  return ok;
}

// Removes ".wbsave-" files in `folder`: run while the writer lock is held and no journal
// is pending, so none of them belongs to a save that may still happen.
void remove_stale_set_temps(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (is_set_temp(it->path().filename().string())) stale.push_back(it->path());
  for (const auto& p : stale) fs::remove(p, ec);
}

// The byte ranges of a patched file's identity: up to kIdentityBytes at its start and before
// and after each patch, within the old length, leaving out the bytes the patches overwrite.
}  // namespace

std::optional<fs::path> journal_of(const fs::path& path) {
  const fs::path key = set_key(path);
  const fs::path folder = folder_of(key);
  const std::string name = folder.filename().string();
  if ((name != "sys" && name != "data") || !ends_with_dat(key.filename().string())) return std::nullopt;
  const fs::path sys = folder_of(folder) / "sys";
  std::error_code ec;
  if (fs::symlink_status(sys, ec).type() != fs::file_type::directory ||
      fs::symlink_status(folder, ec).type() != fs::file_type::directory)
    return std::nullopt;
  return sys / kSaveJournalName;
}

bool joins_save_sets(const fs::path& library, const fs::path& journal) {
  const std::optional<fs::path> own = journal_of(library);
  return own && *own == set_key(journal);
}

StoreStatus SaveSet::commit() {
  if (registered_) g_current_set = nullptr;  // from here on the libraries are written for real
  registered_ = false;
  if (opened_ != StoreStatus::Ok) return opened_;
  if (files_.empty()) return StoreStatus::Ok;
  // The lock must still be the one the folder's lock file gives (not deleted or replaced
  // since the set was opened), or another writer may be in.
  if (!lock_->still_held()) return fail(g_set_refusal = lock_->cause());
  // The journal names each file relative to the program folder, so a folder moved or copied
  // with a save pending finishes its own save; only names the reader accepts are written.
  const fs::path root = program_folder_of(journal_);
  const auto relative = [&](const File& f) { return f.path.lexically_relative(root).generic_string(); };
  // A file whose patches leave none of its old bytes (empty, or one record replaced) has no
  // identity a recovery could know it by: it is rewritten whole.
  for (File& f : files_) {
    if (f.whole || !patches_cover(f.base_length, f.patches)) continue;
    std::vector<std::uint8_t> content;
    if (gathered_content(f.path, content) != StoreStatus::Ok) return fail(path_text(f.path) + " 未能读取");
    f = File{f.path, true, std::move(content), 0, 0, {}};
  }
  // One file rewritten whole is atomic by itself; so is one outside sys and data, which has
  // no journal to go through.
  if (files_.size() == 1 && (files_[0].whole || !target_refusal(relative(files_[0])).empty()))
    return commit_one_whole(files_[0]);
  std::vector<SaveJournal::Entry> entries;
  for (const auto& f : files_) {
    const std::string rel = relative(f);
    SaveJournal::Entry e;
    e.target = rel;
    if (f.whole) e.temp = rel.substr(0, rel.find('/') + 1) + kSetTempPrefix + random_hex16();
    if (!(f.whole ? name_refusal(rel, e.temp) : target_refusal(rel)).empty())
      return fail(path_text(f.path) + " 不在程序目录的 sys 或 data 文件夹中，不能与其他库一起保存");
    if (std::string why = place_refusal(root, rel, e.temp); !why.empty()) return fail(why);
    if (!writable_or_missing(f.path)) return fail(path_text(f.path) + " 是只读文件");
    if (f.whole) {
      e.size = f.content.size();
      e.hash = journal_hash(f.content);
    } else if (std::string why = in_place_entry(f.path, f.base_length, f.length, f.patches, e); !why.empty()) {
      return fail(why);
    }
    entries.push_back(std::move(e));
  }
  for (const auto& e : entries) remove_stale_set_temps(root / u8path(e.target.substr(0, e.target.find('/'))));
  // After the prepared journal is on the disk, a failure rolls back through it: the
  // temporary files go, the patched records get their old bytes.
  auto undo = [&](const std::string& why) {
    SaveJournal read;
    std::string left;
    if (finish_save_locked(journal_, read, left) != StoreStatus::Ok) return fail(why + "；" + left);
    return fail(why);
  };
  // The steps and their syncs (docs/save-journal.md): the prepared journal (1), each file's
  // records (1 each, fdatasync), then for records alone the emptied journal (1), which is
  // the save's moment. Files rewritten whole add their temporary files (1 each), a sync of
  // each folder they lie in, the committed journal (a new file: 2) and a sync of each
  // folder after the renames.
  if (!write_journal(journal_, encode_save_journal('P', what_, entries)))
    return fail("保存记录文件 " + path_text(journal_) + " 未能写入");
  std::vector<fs::path> temp_folders;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (!files_[i].whole) {
      if (!write_in_place(files_[i].path, files_[i].patches)) return undo(path_text(files_[i].path) + " 未能写入");
      continue;
    }
    bool exists = false;
    const fs::path temp = root / u8path(entries[i].temp);
    if (!write_new_file(temp, files_[i].content, exists)) return undo(path_text(temp) + " 未能写入");
    if (std::find(temp_folders.begin(), temp_folders.end(), folder_of(temp)) == temp_folders.end())
      temp_folders.push_back(folder_of(temp));
  }
  if (temp_folders.empty()) {
    // Records alone: the journal emptied on the disk is the moment of the save.
    if (!clear_journal(journal_)) return undo("保存记录文件 " + path_text(journal_) + " 未能清空");
    return StoreStatus::Ok;
  }
  // The temporary files' names reach the disk before the committed journal names them, and
  // the committed journal (a new file: the folder synced) before any of them is renamed.
  for (const fs::path& f : temp_folders) sync_folder(f);
  if (!write_file_atomic(journal_, encode_save_journal('C', what_, entries)))
    return undo("保存记录文件 " + path_text(journal_) + " 未能写入");
  // The save has happened; what is left is moving files, which the next open repeats if
  // this one is cut short.
  SaveJournal read;
  std::string why;
  if (finish_save_locked(journal_, read, why) != StoreStatus::Ok) return fail(why);
  return StoreStatus::Ok;
}

StoreStatus remove_as_save(RecordStore& store, std::size_t r, const std::filesystem::path& journal,
                           std::string what, std::string& cause) {
  SaveSet set(journal, std::move(what));
  StoreStatus st = set.opened();
  if (st == StoreStatus::Ok) st = store.remove(r);
  if (st == StoreStatus::Ok) st = set.commit();
  cause = set.cause();
  return st;
}

StoreStatus under_library_set(const fs::path& path, const std::function<StoreStatus()>& body) {
  const std::optional<fs::path> journal = SaveSet::current() ? std::nullopt : journal_of(path);
  if (!journal) return body();
  SaveSet own(*journal, "“" + path.filename().string() + "”的记录删除");
  StoreStatus st = own.opened();
  if (st == StoreStatus::Ok) st = body();
  if (st == StoreStatus::Ok) st = own.commit();
  return st;
}

}  // namespace wb
