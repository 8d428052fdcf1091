#include "core/common/save_recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "core/common/durable_file.h"
#include "core/common/file_read.h"
#include "core/common/paths.h"
#include "core/common/save_journal.h"
#include "core/common/writer_lock.h"

namespace wb {

namespace fs = std::filesystem;

namespace {

// Whether `p` is a file holding exactly the recorded content.
bool holds(const fs::path& p, std::uint64_t size, std::uint64_t hash) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(p, ec))) return false;
  std::vector<std::uint8_t> c;
  return read_file(p, c) && c.size() == size && journal_hash(c) == hash;
}

// What a patched file holds against its entry: Foreign when it is not the file the save
// patched, or not in a state the save can have left it in; New when it holds the new length
// and the new bytes at every patch; Between otherwise (the save cut short).
enum class InPlace { Foreign, Between, New };

// The smallest run of bytes a disk writes whole: a write cut short by a kill or a power cut
// leaves each aligned sector of it either as it was or as written (a kill tears a write only
// between pages of the kernel's cache, which are whole sectors).
constexpr std::uint64_t kSectorBytes = 512;

// Whether bytes [p.offset, p.offset + old) of `fd` (old = p.old_bytes.size(), all within
// the file) are what the save can have left there: the old bytes, the new ones (their hash,
// when the whole patch lies within the file's `length`), or a write torn between sectors,
// with at least one sector of it still holding its old bytes. Bytes that are neither (an
// "old" run over bytes the save never wrote) are not the save's.
bool patch_is_the_saves(int fd, const SaveJournal::Patch& p, std::uint64_t length) {
  if (p.old_bytes.empty()) return true;
  std::vector<std::uint8_t> now(p.old_bytes.size());
  if (!pread_all(fd, p.offset, now.data(), now.size())) return false;
  if (now == p.old_bytes) return true;
  std::uint64_t h = kJournalHashStart;
  if (p.size <= length - std::min(length, p.offset) && hash_file_range(fd, p.offset, p.size, h) && h == p.hash) return true;
  for (std::uint64_t at = 0; at < now.size();) {
    const std::uint64_t end = std::min<std::uint64_t>(now.size(), (p.offset + at) / kSectorBytes * kSectorBytes + kSectorBytes - p.offset);
    if (std::equal(now.begin() + static_cast<std::ptrdiff_t>(at), now.begin() + static_cast<std::ptrdiff_t>(end),
                   p.old_bytes.begin() + static_cast<std::ptrdiff_t>(at)))
      return true;
    at = end;
  }
  return false;
}

// A save undone rewrites old bytes only over its own patches and cuts only what it appended.
// The file must be the one the save patched (its identity) and each patch as the save can
// have left it; appended bytes at the new length must be the new ones (an append cut short
// leaves the file shorter). A file whose identity covers no byte (an old length of 0, or
// patches over the whole old file; this program writes such files whole) is recognised only
// in full: all old bytes at the old length, or all new bytes at the new length.
InPlace in_place_state(const fs::path& path, const SaveJournal::Entry& e) {
  const ReadableFile file(path, kAnySize, FollowLinks::No);
  if (!file) return InPlace::Foreign;
  const int fd = file.fd();
  const InPlace out = [&] {
    std::uint64_t id = 0;
    const std::uint64_t len = file.size();
    if (len < e.old_length || len > e.new_length || !journal_identity(fd, e, id) || id != e.identity) return InPlace::Foreign;
    bool all_new = len == e.new_length, all_old = len == e.old_length;
    for (const auto& p : e.patches) {
      std::uint64_t h = kJournalHashStart;
      const bool written = p.size <= len - std::min(len, p.offset) && hash_file_range(fd, p.offset, p.size, h) && h == p.hash;
      all_new = all_new && written;
      if (!patch_is_the_saves(fd, p, len)) return InPlace::Foreign;
      // An append reaching the new length is whole (the length grows only with the bytes).
      if (p.offset + p.size > e.old_length && len == e.new_length && !written) return InPlace::Foreign;
      if (all_old && !p.old_bytes.empty()) {
        std::vector<std::uint8_t> now(p.old_bytes.size());
        all_old = pread_all(fd, p.offset, now.data(), now.size()) && now == p.old_bytes;
      }
    }
    if (all_new) return InPlace::New;
    if (identity_ranges(e).empty() && !all_old) return InPlace::Foreign;
    return InPlace::Between;
  }();
  return out;
}

// Puts the old bytes back at every patch and cuts the file to its old length, then syncs it.
bool roll_back_in_place(const fs::path& path, const SaveJournal::Entry& e) {
  count_library_write();
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  for (const auto& p : e.patches)
    if (!p.old_bytes.empty()) ok = ok && pwrite_all(fd, p.offset, p.old_bytes.data(), p.old_bytes.size());
  ok = ok && ::ftruncate(fd, static_cast<off_t>(e.old_length)) == 0;
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  return ok;
}

// Moves the journal and every ".wbsave-" file of sys and data into a new folder
// "save.jnl.unfinished-<date>-<time>" in sys. Nothing is deleted. Empty `moved_to` when the
// folder could not be made or the journal not moved.
void set_aside(const fs::path& journal, fs::path& moved_to) {
  moved_to.clear();
  const fs::path sys = folder_of(journal);
  const fs::path root = folder_of(set_key(sys));
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = journal.filename().string() + ".unfinished-" + stamp;
  std::error_code ec;
  fs::path dir;
  // A name taken by anything (a folder, a file, a link, even one leading nowhere) makes way
  // for the next.
  for (int n = 1; n < 100; ++n) {
    const fs::path d = sys / (n == 1 ? base : base + "-" + std::to_string(n));
    if (::mkdir(d.c_str(), 0755) == 0) {
      dir = d;
      break;
    }
    if (errno != EEXIST) return;
  }
  if (dir.empty()) return;
  fs::rename(journal, dir / journal.filename(), ec);
  if (ec) return;
  sync_folder(sys);
  for (const char* name : kLibraryFolders) {
    const fs::path folder = root / name;
    if (fs::symlink_status(folder, ec).type() != fs::file_type::directory) continue;
    std::vector<fs::path> temps;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (is_set_temp(it->path().filename().string())) temps.push_back(it->path());
    for (const auto& t : temps) {
      // ".wbsave-…" in data becomes "data-wbsave-…": shown, and never taken for a live one.
      const fs::path to = dir / (std::string(name) + "-" + t.filename().string().substr(1));
      fs::rename(t, to, ec);
      // A copy only of a file itself: a link is left where it is, never followed.
      if (ec && fs::symlink_status(t, ec).type() == fs::file_type::regular && fs::copy_file(t, to, ec))
        fs::remove(t, ec);
    }
    sync_folder(folder);
  }
  sync_folder(dir);
  moved_to = dir;
}

}  // namespace

StoreStatus finish_save_locked(const fs::path& journal, SaveJournal& read, std::string& cause) {
  std::error_code ec;
  if (!save_pending(journal)) return StoreStatus::Ok;
  const fs::path root = program_folder_of(journal);
  std::vector<std::uint8_t> c;
  if (fs::symlink_status(journal, ec).type() != fs::file_type::regular || !read_file(journal, c)) {
    cause = "保存记录文件不能读取";
    return StoreStatus::IoError;
  }
  read = read_save_journal(c, root);
  if (read.cut_short) {
    read.state = 'P';  // undone: nothing of it was written
    if (clear_journal(journal)) return StoreStatus::Ok;
    cause = "保存记录文件不能清空";
    return StoreStatus::IoError;
  }
  if (!read.sound) {
    cause = read.cause;
    return StoreStatus::IoError;
  }
  // Nothing is touched until every name has been checked on the disk, and every file
  // patched in place is known to be the one the save patched.
  for (const auto& e : read.entries) {
    if (std::string why = place_refusal(root, e.target, e.temp); !why.empty()) {
      cause = why;
      return StoreStatus::IoError;
    }
    if (!e.in_place) continue;
    const InPlace now = in_place_state(root / u8path(e.target), e);
    if (now == InPlace::Foreign) {
      cause = "“" + e.target + "”已不是保存时的文件（内容或长度不符）";
      return StoreStatus::IoError;
    }
    if (read.state == 'C' && now != InPlace::New) {
      cause = "“" + e.target + "”的新内容已不在";
      return StoreStatus::IoError;
    }
  }
  if (read.state == 'P') {
    // The save never reached its moment: its temporary files go and each patched file gets
    // its old bytes and length back.
    for (const auto& e : read.entries) {
      if (e.in_place) continue;
      fs::remove(root / u8path(e.temp), ec);
      if (ec) {
        cause = "“" + e.temp + "”不能删除";
        return StoreStatus::IoError;
      }
    }
    for (const auto& e : read.entries)
      if (e.in_place && !roll_back_in_place(root / u8path(e.target), e)) {
        cause = "“" + e.target + "”的原有记录未能写回";
        return StoreStatus::IoError;
      }
  } else {
    // Committed: check every file before moving any, so a roll that cannot finish changes nothing.
    std::vector<bool> pending(read.entries.size(), false);
    for (std::size_t i = 0; i < read.entries.size(); ++i) {
      const auto& e = read.entries[i];
      if (e.in_place) continue;  // checked above: it holds the new records
      if (fs::symlink_status(root / u8path(e.temp), ec).type() != fs::file_type::not_found) {
        if (!holds(root / u8path(e.temp), e.size, e.hash)) {
          cause = "“" + e.temp + "”的内容与保存记录不符";
          return StoreStatus::IoError;
        }
        pending[i] = true;
      } else if (!holds(root / u8path(e.target), e.size, e.hash)) {
        cause = "“" + e.target + "”的新内容已不在";
        return StoreStatus::IoError;
      }
    }
    // Every rename reaches the disk (one sync of each folder) before the journal is emptied.
    std::vector<fs::path> folders;
    for (std::size_t i = 0; i < read.entries.size(); ++i) {
      if (!pending[i]) continue;
      count_library_write();
      const fs::path target = root / u8path(read.entries[i].target);
      fs::rename(root / u8path(read.entries[i].temp), target, ec);
      if (ec) {
        cause = "“" + read.entries[i].target + "”未能替换";
        return StoreStatus::IoError;
      }
      if (std::find(folders.begin(), folders.end(), folder_of(target)) == folders.end()) folders.push_back(folder_of(target));
    }
    for (const fs::path& f : folders) sync_folder(f);
  }
  if (!clear_journal(journal)) {
    cause = "保存记录文件不能清空";
    return StoreStatus::IoError;
  }
  return StoreStatus::Ok;
}

StoreStatus finish_interrupted_save(const fs::path& journal) {
  const WriterLock lock(folder_of(journal));
  if (!lock.held()) return StoreStatus::IoError;
  SaveJournal read;
  std::string cause;
  return finish_save_locked(journal, read, cause);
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
           "。这次保存的内容没有存入，请重新保存。";
  std::string text = save + "未能完成";
  if (!files.empty()) text += "，它要写入的库是 " + files;
  text += "。\n原因：" + cause + "。\n";
  if (outcome == Outcome::SetAside)
    return text + "这些库保持原样；未完成的保存已移到 " + path_text(set_aside_folder) + "，没有删除任何文件。以后的保存照常进行。";
  return text + "它也未能移开，多个库一起的保存暂时不能进行。";
}

InterruptedSave recover_interrupted_save(const fs::path& journal) {
  InterruptedSave out;
  if (!save_pending(journal)) {
    // Nothing to finish; the folder gets its empty journal file for the saves to come.
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(journal, ec)))
      if (const WriterLock lock(folder_of(journal)); lock.held()) make_journal_file(journal);
    return out;
  }
  const WriterLock lock(folder_of(journal));
  if (!lock.held()) {
    out.outcome = InterruptedSave::Outcome::Failed;
    out.cause = lock.cause();
    return out;
  }
  // Whatever comes of it, the folder keeps an empty journal file for the saves to come.
  struct JournalFileAfter {
    const fs::path& journal;
    ~JournalFileAfter() { make_journal_file(journal); }
  } const journal_file_after{journal};
  SaveJournal read;
  const StoreStatus st = finish_save_locked(journal, read, out.cause);
  out.what = read.what;
  for (const auto& e : read.entries) out.libraries.push_back(e.target);
  if (st == StoreStatus::Ok) {
    out.outcome = read.state == 'C' ? InterruptedSave::Outcome::Completed : InterruptedSave::Outcome::Undone;
    return out;
  }
  set_aside(journal, out.set_aside_folder);
  out.outcome = out.set_aside_folder.empty() ? InterruptedSave::Outcome::Failed : InterruptedSave::Outcome::SetAside;
  return out;
}

}  // namespace wb
