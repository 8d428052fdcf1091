#include "core/storage/save_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <iterator>

#include "core/common/hash.h"
#include "core/storage/durable_file.h"
#include "core/common/paths.h"
#include "core/storage/writer_lock.h"

namespace wb {

namespace fs = std::filesystem;

namespace {

constexpr char kRedoJournalMagic[] = "WBSAVE5\n";  // written today: new bytes, state C
constexpr char kV4JournalMagic[] = "WBSAVE4\n";    // as today's, whole contents by FNV-1a
constexpr char kJournalMagic[] = "WBSAVE3\n";      // old bytes (undo), state P or C
constexpr char kV2JournalMagic[] = "WBSAVE2\n";    // whole files only
constexpr char kOldJournalMagic[] = "WBSAVE1\n";  // absolute names, no description
constexpr std::size_t kMagicBytes = sizeof kJournalMagic - 1;
constexpr std::uint64_t kWholeEntry = 0, kInPlaceEntry = 1, kRedoEntry = 2, kRemoveEntry = 3;
// Bytes of the old file around each patch (and at its start) that make up its identity.
constexpr std::uint64_t kIdentityBytes = 4096;
// No library comes near this; a journal giving more is not read (offsets plus the identity
// windows then never overflow).
constexpr std::uint64_t kMaxJournalLength = std::uint64_t{1} << 52;
// The most a hash of file bytes reads at once.
constexpr std::size_t kHashBlockBytes = std::size_t{1} << 20;

// A name of the program folder a journal may hold: "sys/<file>" or "data/<file>", one plain
// file name (no folder, "." or "..", NUL) of at most 255 bytes. Splits it.
bool split_name(const std::string& rel, std::string& folder, std::string& file) {
  const std::size_t slash = rel.find('/');
  if (slash == std::string::npos) return false;
  folder = rel.substr(0, slash);
  file = rel.substr(slash + 1);
  if (std::find(std::begin(kLibraryFolders), std::end(kLibraryFolders), folder) == std::end(kLibraryFolders))
    return false;
  return !file.empty() && file.size() <= kMaxNameBytes && file != "." && file != ".." &&
         file.find('/') == std::string::npos && file.find('\0') == std::string::npos;
}

}  // namespace

std::uint64_t journal_hash(const std::vector<std::uint8_t>& c) { return hash_add(kHashStart, c.data(), c.size()); }

fs::path absolute_normal_path(const fs::path& p) {
  std::error_code ec;
  const fs::path a = fs::absolute(p, ec);
  return (ec ? p : a).lexically_normal();
}

fs::path program_folder_of(const fs::path& journal) { return folder_of(folder_of(absolute_normal_path(journal))); }

std::string new_set_temp() { return kSetTempPrefix + random_hex16(); }

bool is_set_temp(const std::string& name) {
  const std::size_t n = sizeof kSetTempPrefix - 1;
  return name.size() == n + 16 && name.compare(0, n, kSetTempPrefix) == 0 &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(n), name.end(),
                     [](unsigned char c) { return std::isxdigit(c) != 0; });
}

bool ends_with_dat(const std::string& name) { return wildcard_match("*.dat", name); }

std::string target_refusal(const std::string& target) {
  std::string tf, tn;
  if (!split_name(target, tf, tn) || !ends_with_dat(tn) || !is_utf8(tn))
    return "“" + target + "”不是程序目录 sys 或 data 文件夹中的库文件";
  return {};
}

std::string name_refusal(const std::string& target, const std::string& temp) {
  if (std::string why = target_refusal(target); !why.empty()) return why;
  std::string tf, tn, pf, pn;
  static_cast<void>(split_name(target, tf, tn));
  if (!split_name(temp, pf, pn) || pf != tf || !is_set_temp(pn)) return "“" + temp + "”不是“" + target + "”的临时文件";
  return {};
}

HeldFolders::File HeldFolders::at(const std::string& rel) const {
  std::string folder, file;
  if (!split_name(rel, folder, file)) return {};
  return {folder == "sys" ? sys_fd : data_fd, file};
}

std::string place_refusal(const HeldFolders& at, const std::string& target, const std::string& temp) {
  if (at.at(target).dir < 0) return "程序目录中的“" + target.substr(0, target.find('/')) + "”不是文件夹（或是符号链接）";
  for (const std::string& rel : {target, temp}) {
    if (rel.empty()) continue;
    const HeldFolders::File f = at.at(rel);
    if (f.dir < 0) continue;  // a temporary file lies in its target's folder (name_refusal)
    struct stat st {};
    const bool there = ::fstatat(f.dir, f.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (there ? !S_ISREG(st.st_mode) : errno != ENOENT) return "“" + rel + "”不是普通文件（或是符号链接）";
  }
  return {};
}

namespace {

void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_text(std::vector<std::uint8_t>& out, const std::string& s) {
  put_u64(out, s.size());
  out.insert(out.end(), s.begin(), s.end());
}
void put_bytes(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& b) {
  put_u64(out, b.size());
  out.insert(out.end(), b.begin(), b.end());
}

}  // namespace

std::vector<std::uint8_t> encode_redo_journal(const std::string& what, const std::vector<SaveJournal::Entry>& entries) {
  std::vector<std::uint8_t> out(kRedoJournalMagic, kRedoJournalMagic + kMagicBytes);
  out.push_back(static_cast<std::uint8_t>('C'));
  put_text(out, what);
  put_u64(out, entries.size());
  for (const auto& e : entries) {
    put_u64(out, e.remove ? kRemoveEntry : e.in_place ? kRedoEntry : kWholeEntry);
    put_text(out, e.target);
    if (e.remove) {
      put_u64(out, e.found_content.length);
      put_u64(out, e.found_content.hash);
      continue;
    }
    if (!e.in_place) {
      put_text(out, e.temp);
      put_u64(out, e.new_content.length);
      put_u64(out, e.new_content.hash);
      continue;
    }
    put_u64(out, e.old_length);
    put_u64(out, e.new_length);
    put_u64(out, e.identity);
    put_u64(out, e.patches.size());
    for (const auto& p : e.patches) {
      put_u64(out, p.offset);
      put_bytes(out, p.new_bytes);
    }
  }
  put_u64(out, journal_hash(out));
  return out;
}

namespace {

struct Reader {
  const std::vector<std::uint8_t>& c;
  std::size_t end;
  std::size_t pos = 0;
  bool ok = true;
  bool ran_out = false;  // a field went past the end
  std::uint64_t u64() {
    if (end - pos < 8) {
      ok = false;
      ran_out = true;
      return 0;
    }
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(c[pos + static_cast<std::size_t>(i)]) << (8 * i);
    pos += 8;
    return v;
  }
  std::vector<std::uint8_t> bytes() {
    const std::uint64_t n = u64();
    if (!ok || end - pos < n) {
      ran_out = ran_out || ok;
      ok = false;
      return {};
    }
    std::vector<std::uint8_t> b(c.begin() + static_cast<std::ptrdiff_t>(pos), c.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
    return b;
  }
  std::string text() {
    const std::vector<std::uint8_t> b = bytes();
    return std::string(b.begin(), b.end());
  }
};

// An older journal named files by absolute path; one in this program folder reads as its
// relative name, any other stays absolute (and is refused).
std::string relative_to(const std::string& name, const fs::path& root) {
  const fs::path p = u8path(name);
  if (!p.is_absolute()) return name;
  const fs::path rel = p.lexically_normal().lexically_relative(root);
  if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return name;
  return rel.generic_string();
}

// Why the patches of an entry cannot be what a save wrote (empty when they can): lengths
// beyond reason, a patch empty, overlapping the one before, with old bytes other than the
// old file held there, or appended bytes that leave a hole or do not end at the new length.
std::string patches_refusal(const SaveJournal::Entry& e) {
  const std::string bad = "保存记录文件中“" + e.target + "”的记录写入不成立";
  if (e.new_length > kMaxJournalLength || e.old_length > e.new_length || e.patches.empty()) return bad;
  std::uint64_t prev_end = 0, covered = e.old_length;
  for (const auto& p : e.patches) {
    if (p.size == 0 || p.offset > e.new_length || p.size > e.new_length - p.offset || p.offset < prev_end) return bad;
    const std::uint64_t old_here = p.offset < e.old_length ? std::min(p.size, e.old_length - p.offset) : 0;
    if (!e.redo && p.old_bytes.size() != old_here) return bad;
    if (p.offset + p.size > e.old_length) {
      if (p.offset > covered) return bad;  // a hole between the old end and this patch
      covered = std::max(covered, p.offset + p.size);
    }
    prev_end = p.offset + p.size;
  }
  if (covered != e.new_length) return bad;
  // A save writes a file with no identity bytes whole: a redo entry without them could name
  // any file of a fitting length.
  if (e.redo && identity_ranges(e).empty()) return bad;
  return {};
}

// Which redo journal `c` (at least a magic long) begins as: 5 (today's), 4 (whole contents
// hashed by FNV-1a), or 0 (none).
int redo_version(const std::vector<std::uint8_t>& c) {
  if (std::equal(kRedoJournalMagic, kRedoJournalMagic + kMagicBytes, c.begin())) return 5;
  return std::equal(kV4JournalMagic, kV4JournalMagic + kMagicBytes, c.begin()) ? 4 : 0;
}

// Reads the entries of a journal (`v1`, `v2`: the older formats; `redo`: today's or WBSAVE4,
// whose whole contents are hashed by FNV-1a, `fnv`, as in every journal before today's) until
// `r` stops.
void read_entries(Reader& r, bool v1, bool v2, bool redo, bool fnv, const fs::path& root,
                  std::vector<SaveJournal::Entry>& out) {
  const std::uint64_t n = r.u64();
  for (std::uint64_t i = 0; r.ok && i < n; ++i) {
    SaveJournal::Entry e;
    const std::uint64_t kind = v1 || v2 ? kWholeEntry : r.u64();
    const bool known = kind == kWholeEntry || (redo ? kind == kRedoEntry || kind == kRemoveEntry : kind == kInPlaceEntry);
    if (!known) r.ok = false;
    if (!r.ok) break;
    e.in_place = kind == kInPlaceEntry || kind == kRedoEntry;
    e.redo = kind == kRedoEntry;
    e.remove = kind == kRemoveEntry;
    e.target = r.text();
    e.found_content.fnv = e.new_content.fnv = fnv;
    if (e.remove) {
      e.found_content.length = r.u64();
      e.found_content.hash = r.u64();
    } else if (!e.in_place) {
      e.temp = r.text();
      e.new_content.length = r.u64();
      e.new_content.hash = r.u64();
    } else {
      e.old_length = r.u64();
      e.new_length = r.u64();
      e.identity = r.u64();
      const std::uint64_t patches = r.u64();
      for (std::uint64_t k = 0; r.ok && k < patches; ++k) {
        SaveJournal::Patch p;
        p.offset = r.u64();
        if (e.redo) {
          p.new_bytes = r.bytes();
          p.size = p.new_bytes.size();
        } else {
          p.old_bytes = r.bytes();
          p.size = r.u64();
          p.hash = r.u64();
        }
        if (r.ok) e.patches.push_back(std::move(p));
      }
    }
    if (!r.ok) break;
    if (v1) {
      e.target = relative_to(e.target, root);
      e.temp = relative_to(e.temp, root);
    }
    out.push_back(std::move(e));
  }
}

// A prepared journal is written into the empty journal file by one write; a kill stops a
// write only between pages of the kernel's cache. What such a cut leaves is a whole number
// of 4 kB pages of a journal ("WBSAVE5", or WBSAVE4, in state C, its only state, or an earlier
// build's "WBSAVE3" in state P), ending before its last field: its save wrote nothing yet (records
// are written only once the whole journal is on the disk). `what` gets the description when
// the pages hold it.
constexpr std::size_t kPageBytes = 4096;
bool cut_short(const std::vector<std::uint8_t>& c, std::string& what) {
  if (c.empty() || c.size() % kPageBytes != 0) return false;
  const int version = redo_version(c);
  const bool redo = version != 0 && c[kMagicBytes] == 'C';
  if (!redo && (c[kMagicBytes] != 'P' || !std::equal(kJournalMagic, kJournalMagic + kMagicBytes, c.begin()))) return false;
  Reader r{c, c.size(), kMagicBytes + 1};
  const std::string text = r.text();
  if (r.ok) what = text;
  std::vector<SaveJournal::Entry> entries;
  read_entries(r, false, false, redo, version != 5, {}, entries);
  if (r.ok) static_cast<void>(r.u64());  // the hash
  return !r.ok && r.ran_out;
}

}  // namespace

SaveJournal read_save_journal(const std::vector<std::uint8_t>& c, const fs::path& program_folder) {
  SaveJournal out;
  if (c.size() >= kMagicBytes && std::equal(kRedoJournalMagic, kRedoJournalMagic + 6, c.begin()) && c[6] > '5' &&
      c[6] <= '9' && c[7] == '\n') {
    out.newer = true;
    out.cause = "保存记录文件由较新版本的工作台写入，只有该版本能完成它";
    return out;
  }
  // Whole or torn, by the hash alone: a power cut may leave any block of the journal missing,
  // its first one (the magic) included.
  out.torn = true;
  out.cause = "保存记录文件不完整（它的写入在完成之前中断）";
  out.cut_short = cut_short(c, out.what);
  if (c.size() < kMagicBytes + 1 + 16) return out;
  const std::size_t body = c.size() - 8;
  Reader tail{c, c.size(), body};
  if (tail.u64() != hash_add(kHashStart, c.data(), body)) return out;
  // Whole, as it was written: from here on one that cannot be read is not ours.
  out.torn = out.cut_short = false;
  out.what.clear();
  out.cause = "保存记录文件完整，但不是本程序能识别的保存记录";
  const bool v1 = std::equal(kOldJournalMagic, kOldJournalMagic + kMagicBytes, c.begin());
  const bool v2 = std::equal(kV2JournalMagic, kV2JournalMagic + kMagicBytes, c.begin());
  const int version = redo_version(c);
  const bool redo = version != 0;
  if (!v1 && !v2 && !redo && !std::equal(kJournalMagic, kJournalMagic + kMagicBytes, c.begin())) return out;
  out.state = static_cast<char>(c[kMagicBytes]);
  if (out.state != 'C' && (redo || out.state != 'P')) return out;
  out.redo = redo;
  Reader r{c, body, kMagicBytes + 1};
  if (!v1) out.what = r.text();
  read_entries(r, v1, v2, redo, version != 5, absolute_normal_path(program_folder), out.entries);
  if (!r.ok || r.pos != body) {
    out.entries.clear();
    return out;
  }
  out.readable = true;
  for (std::size_t i = 0; i < out.entries.size(); ++i) {
    const auto& e = out.entries[i];
    out.cause = e.in_place || e.remove ? target_refusal(e.target) : name_refusal(e.target, e.temp);
    if (out.cause.empty() && e.in_place) out.cause = patches_refusal(e);
    if (!out.cause.empty()) return out;
    for (std::size_t j = 0; j < i; ++j)
      if (out.entries[j].target == e.target || (!e.in_place && !e.remove && out.entries[j].temp == e.temp)) {
        out.cause = "保存记录文件两次写到“" + e.target + "”";
        return out;
      }
  }
  out.cause.clear();
  out.sound = true;
  return out;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> identity_ranges(const SaveJournal::Entry& e) {
  using Range = std::pair<std::uint64_t, std::uint64_t>;  // [first, second)
  std::vector<Range> want{{0, kIdentityBytes}}, cut;
  for (const auto& p : e.patches) {
    const std::uint64_t old_here = !e.redo ? p.old_bytes.size()
                                   : p.offset < e.old_length ? std::min(p.size, e.old_length - p.offset) : 0;
    const std::uint64_t old_end = p.offset + old_here;
    want.push_back({p.offset - std::min(p.offset, kIdentityBytes), p.offset});
    want.push_back({old_end, old_end + kIdentityBytes});
    if (old_here != 0) cut.push_back({p.offset, old_end});
  }
  for (auto& w : want) w = {std::min(w.first, e.old_length), std::min(w.second, e.old_length)};
  std::sort(want.begin(), want.end());
  std::vector<Range> merged;
  for (const auto& w : want) {
    if (w.first >= w.second) continue;
    if (!merged.empty() && w.first <= merged.back().second) merged.back().second = std::max(merged.back().second, w.second);
    else merged.push_back(w);
  }
  std::vector<Range> out;
  for (Range w : merged) {  // `cut` is in rising order and its ranges do not overlap
    for (const auto& c : cut) {
      if (c.second <= w.first || c.first >= w.second) continue;
      if (c.first > w.first) out.push_back({w.first, c.first});
      w.first = std::min(w.second, c.second);
    }
    if (w.first < w.second) out.push_back(w);
  }
  return out;
}

namespace {

// Calls add(bytes, k) for bytes [offset, offset + n) of `fd`, a block at a time.
template <class Add>
bool read_blocks(int fd, std::uint64_t offset, std::uint64_t n, Add&& add) {
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::uint64_t>(n, kHashBlockBytes)));
  while (n > 0) {
    const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, block.size()));
    if (!pread_all(fd, offset, block.data(), k)) return false;
    add(block.data(), k);
    offset += k;
    n -= k;
  }
  return true;
}

}  // namespace

bool hash_file_range(int fd, std::uint64_t offset, std::uint64_t n, std::uint64_t& h) {
  return read_blocks(fd, offset, n, [&](const std::uint8_t* p, std::size_t k) { h = hash_add(h, p, k); });
}

bool content_hash_of(int fd, const SaveJournal::Content& content, std::uint64_t& h) {
  h = kHashStart;
  if (content.fnv) return hash_file_range(fd, 0, content.length, h);
  ContentHash hash;
  if (!read_blocks(fd, 0, content.length, [&](const std::uint8_t* p, std::size_t k) { hash.add(p, k); })) return false;
  h = hash.value();
  return true;
}

bool journal_identity(int fd, const SaveJournal::Entry& e, std::uint64_t& h) {
  h = kHashStart;
  if (e.redo) {
    std::vector<std::uint8_t> shape;
    put_u64(shape, e.old_length);
    put_u64(shape, e.new_length);
    for (const auto& p : e.patches) {
      put_u64(shape, p.offset);
      put_u64(shape, p.size);
    }
    h = hash_add(h, shape.data(), shape.size());
  }
  for (const auto& [first, end] : identity_ranges(e))
    if (!hash_file_range(fd, first, end - first, h)) return false;
  return true;
}

// ---- the journal file ----

bool save_pending(const fs::path& journal) {
  const HeldRead at(journal);  // the journal of a folder this program holds: in the held folder
  return save_pending(at.dir(), at.name());
}

bool save_pending(int dir, const fs::path& journal) {
  struct stat st {};
  if (::fstatat(dir, journal.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno != ENOENT && errno != ENOTDIR;
  return !S_ISREG(st.st_mode) || st.st_size != 0;
}

bool write_journal(int dir, const fs::path& journal, const std::vector<std::uint8_t>& content, std::error_code* why) {
  std::error_code cause;
  const auto answer = [&](bool in_place) {
    if (why) *why = cause;
    return in_place;
  };
  const int fd = ::openat(dir, journal.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    cause = std::error_code(errno, std::generic_category());
    // No journal file yet: a new one, in place once renamed (write_file_atomic says a failed
    // sync of the folder after the rename through `cause`).
    if (cause.value() != ENOENT) return answer(false);
    return answer(write_file_atomic(dir, journal, content, cause));
  }
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } const close_after{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) return answer(false);
  // Emptied again, on the disk too: the journal is no save.
  const auto emptied = [&] { return ::ftruncate(fd, 0) == 0 && ::fdatasync(fd) == 0; };
  if (!pwrite_all(fd, 0, content.data(), content.size())) {
    // Never whole, so never applied, even where it cannot be emptied.
    cause = std::error_code(errno, std::generic_category());
    static_cast<void>(emptied());
    return answer(false);
  }
  if (::fdatasync(fd) == 0) return answer(true);
  cause = std::error_code(errno, std::generic_category());
  if (emptied()) return answer(false);
  // The file holds the journal whole again, so that this run applies the same save as a start
  // would; should even that write fail, the journal this run holds is torn and never applied
  // (only a disk failing at each of the four steps leaves it to the disk).
  struct stat now {};
  const bool whole = ::fstat(fd, &now) == 0 && static_cast<std::uint64_t>(now.st_size) == content.size();
  return answer(whole || pwrite_all(fd, 0, content.data(), content.size()));
}

bool sync_journal(int dir, const fs::path& journal, std::error_code* why) {
  const int fd = ::openat(dir, journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  bool ok = fd >= 0 && ::fdatasync(fd) == 0;
  if (!ok && why) *why = std::error_code(errno, std::generic_category());
  if (fd >= 0) ::close(fd);
  return ok && sync_folder(dir, folder_of(journal), why);
}

bool clear_journal(int dir, const fs::path& journal) {
  const int fd = ::openat(dir, journal.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ok = ok && ::ftruncate(fd, 0) == 0 && ::fdatasync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  return ok;
}

void make_journal_file(const fs::path& journal) { make_journal_file(AT_FDCWD, journal); }

void make_journal_file(int dir, const fs::path& journal) {
  const int fd = ::openat(dir, journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  // A journal file whose name may not be on the disk is no place for a save's journal: it goes,
  // and the first save makes it anew (a new file renamed into place, the folder synced).
  if (!ok || !sync_folder(dir, folder_of(journal))) ::unlinkat(dir, journal.c_str(), 0);
}

}  // namespace wb
