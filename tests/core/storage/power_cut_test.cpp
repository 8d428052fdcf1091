// A power cut at any moment of a save the windows make: every state the disk may hold after
// it, once the next start has recovered (recover_interrupted_save), leaves the libraries
// wholly as they were before the save or wholly as after it, and the user told.
//
// The save runs once on a small program folder while fs_recorder.h records every file-system
// call it makes there (data writes with their offsets and lengths, length changes, syncs of
// files and folders, new names, renames, unlinks, links, new folders). From the record, the
// disk after a power cut is modelled as:
//   - a file (inode) holds what it held at its last fsync or fdatasync (a file made since
//     and never synced: nothing), plus any subset of the 4 KiB blocks written since then,
//     each with its latest bytes;
//   - a length changed since the last sync is on disk as it was or as it is now; the new
//     length may be there without its data: the bytes past the old length that no chosen
//     block covers read as zeros, or as other bytes (0xA5; both are tried);
//   - a folder holds the names it held at its last fsync plus a prefix, in order, of the
//     name operations (create, rename, unlink, link, mkdir) made in it since; a rename from
//     one folder to another is a removal in the one and an addition in the other, each in
//     its own folder's order.
// Subsets of a file's pending blocks: all of them when it has at most 4; otherwise all old,
// all new, each block alone new and each block alone old.
//
// Cut points: before the first call and after each call of the save. At each, every
// combination of the files' and folders' possible states is laid out (each distinct layout
// once) as a fresh program folder, the start's recovery runs on it, and the check is:
//   - every library (*.dat of sys and data) is byte for byte its content before the save or
//     after it, and all of them are before or all after (no save of several libraries split);
//     a library the save did not write is thereby unchanged;
//   - at the cut after the save's last call (the save had been acknowledged): all after;
//     and once every state of a cut came out as after, every state of each later cut too;
//   - no save is left pending in the journal;
//   - when recovery found a pending journal or changed a library, the user is told
//     (InterruptedSave::message() not empty), outcome Completed when the libraries came out
//     as after the save, Undone when as before.
// A control makes one sync of the save a no-op that reports success: the check must fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "../workbench/grid_row_delete.h"
#include "core/balance/balance_save.h"
#include "core/balance/phfx_browser.h"
#include "core/balance/phfx_record.h"
#include "core/common/paths.h"
#include "core/storage/durable_file.h"
#include "core/storage/record_store.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_recovery.h"
#include "core/storage/save_set.h"
#include "core/design/workbench/design_records.h"
#include "core/diagnosis/diag_box.h"
#include "core/diagnosis/diagnosis_records.h"
#include "core/diagnosis/diagnosis_state.h"
#include "core/efficiency/effi_records.h"
#include "core/efficiency/well_base_record.h"
#include "core/level/dym_record.h"
#include "core/level/level_library.h"
#include "core/records/gt_ym_record.h"
#include "core/statistics/effi_stat_state.h"
#include "core/workbench/joint_store.h"
#include "core/workbench/test_libraries.h"
#include "../design/design_records_fixture.h"
#include "box_record.h"
#include "journal_folder.h"
#include "fs_recorder.h"
#include "sync_recorder.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using Content = std::vector<std::uint8_t>;
using Inode = std::pair<dev_t, ino_t>;

constexpr std::uint64_t kBlock = 4096;
constexpr std::size_t kAllSubsetsUpTo = 4;  // pending blocks of a file whose every subset is tried

std::uint64_t fnv(const std::uint8_t* p, std::size_t n, std::uint64_t h = 1469598103934665603ull) {
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}
std::uint64_t fnv(const std::string& s, std::uint64_t h) {
  return fnv(reinterpret_cast<const std::uint8_t*>(s.data()), s.size(), h);
}

// ---- the disk as the recorded calls leave it ----

struct Node {
  bool dir = false;
  Inode inode{};
};
using Names = std::map<std::string, Node>;
// One name operation in one folder: each name given a node, or removed (none); a rename
// within the folder changes two names at once.
struct NameOp {
  std::vector<std::pair<std::string, std::optional<Node>>> names;
};
struct FileModel {
  Content durable, current;
  std::set<std::uint64_t> dirty;  // blocks written since the last sync
};
struct FolderModel {
  Names durable, current;
  std::vector<NameOp> pending;  // since the last sync, in order
};
struct Disk {
  std::map<Inode, FileModel> files;
  std::map<Inode, FolderModel> folders;
};

void apply(Names& names, const NameOp& op) {
  for (const auto& [name, node] : op.names) {
    if (node) names[name] = *node;
    else names.erase(name);
  }
}

// Takes the recorder's calls into a Disk, kept after each call (the cut points). Every file
// and folder seen is held open (O_PATH) while it watches, so no inode number is given again
// to another file, and its bytes are read through that descriptor.
class DiskRecord {
 public:
  explicit DiskRecord(fs::path root) : root_(std::move(root)) {
    root_inode_ = add_folder(root_);
    cuts_.push_back(disk_);
    steps_.push_back("before the save");
  }
  ~DiskRecord() {
    for (const auto& [inode, fd] : pins_) ::close(fd);
  }
  DiskRecord(const DiskRecord&) = delete;
  DiskRecord& operator=(const DiskRecord&) = delete;

  void seen(const test::FsCall& c) {
    using K = test::FsCall::Kind;
    const Inode i{c.dev, c.ino};
    std::string step;
    switch (c.kind) {
      case K::Write: {
        FileModel* f = file(i, c.path);
        if (!f) return;
        for (std::uint64_t b = c.offset / kBlock; b <= (c.offset + c.length - 1) / kBlock; ++b) f->dirty.insert(b);
        f->current = read(i);
        step = "write " + std::to_string(c.length) + " bytes at " + std::to_string(c.offset) + " of " + rel(c.path);
        break;
      }
      case K::Truncate: {
        FileModel* f = file(i, c.path);
        if (!f) return;
        const std::uint64_t was = f->current.size(), now = c.length;
        if (was != now)
          for (std::uint64_t b = std::min(was, now) / kBlock; b <= (std::max(was, now) - 1) / kBlock; ++b) f->dirty.insert(b);
        f->current = read(i);
        step = "truncate " + rel(c.path) + " to " + std::to_string(c.length);
        break;
      }
      case K::Sync:
        if (c.directory) {
          FolderModel* d = folder(i, c.path);
          if (!d) return;
          d->durable = d->current;
          d->pending.clear();
        } else {
          FileModel* f = file(i, c.path);
          if (!f) return;
          f->current = read(i);
          f->durable = f->current;
          f->dirty.clear();
        }
        step = std::string(c.data_only ? "fdatasync " : "fsync ") + rel(c.path);
        break;
      case K::Create:
      case K::Mkdir: {
        const fs::path p(c.path);
        // An O_TMPFILE file has no name until a link gives it one.
        if (c.path.empty()) pin(i, "/proc/self/fd/" + std::to_string(c.fd), true);
        else pin(i, p);
        if (c.kind == K::Mkdir) disk_.folders[i];
        else disk_.files[i].current = read(i);
        if (!c.path.empty() && !name_op(p.parent_path(), {{{p.filename().string(), Node{c.kind == K::Mkdir, i}}}})) return;
        step = c.kind == K::Mkdir ? "mkdir " + rel(c.path) : c.path.empty() ? "a nameless file made" : "create " + rel(c.path);
        break;
      }
      case K::Rename: {
        // RENAME_NOREPLACE renames as any rename once it succeeded; RENAME_EXCHANGE swaps the
        // two names.
        if ((c.length & ~std::uint64_t{RENAME_NOREPLACE | RENAME_EXCHANGE}) != 0)
          problems_.push_back("a rename with flags " + std::to_string(c.length) + ": not modelled");
        const fs::path from(c.path), to(c.to);
        const std::string a = from.filename().string(), b = to.filename().string();
        const Node node{c.directory, i};
        if (!known(i, c.path)) return;
        std::optional<Node> other;  // what the old name names afterwards
        if (c.length & RENAME_EXCHANGE) {
          other = current_node(to.parent_path(), b);
          if (!other) return;
        }
        if (from.parent_path() == to.parent_path()) {
          if (!name_op(from.parent_path(), {{{a, other}, {b, node}}})) return;
        } else if (!name_op(from.parent_path(), {{{a, other}}}) || !name_op(to.parent_path(), {{{b, node}}})) {
          return;
        }
        step = (other ? "exchange " : "rename ") + rel(c.path) + (other ? " and " : " to ") + rel(c.to);
        break;
      }
      case K::Unlink: {
        const fs::path p(c.path);
        if (!name_op(p.parent_path(), {{{p.filename().string(), std::nullopt}}})) return;
        step = "unlink " + rel(c.path);
        break;
      }
      case K::Link: {
        const fs::path to(c.to);
        if (!known(i, c.path) || !name_op(to.parent_path(), {{{to.filename().string(), Node{false, i}}}})) return;
        step = "link " + rel(c.path) + " as " + rel(c.to);
        break;
      }
    }
    cuts_.push_back(disk_);
    steps_.push_back("after " + step);
  }

  // Calls the recorder missed show as files or names that differ from the model's: checked
  // once the save has returned.
  void compare_with_the_disk() {
    for (const auto& [inode, f] : disk_.files)
      if (read(inode) != f.current) problems_.push_back("the recorder missed a write or truncate");
    const std::map<Inode, FolderModel>& folders = disk_.folders;
    walk(root_, [&](const fs::path& p, const Node& parent) {
      Names names;
      for (const auto& e : fs::directory_iterator(p)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) != 0) continue;
        names[e.path().filename().string()] = {S_ISDIR(st.st_mode), {st.st_dev, st.st_ino}};
      }
      const auto it = folders.find(parent.inode);
      bool same = it != folders.end() && it->second.current.size() == names.size();
      if (same)
        for (const auto& [name, n] : names) {
          const auto m = it->second.current.find(name);
          same = same && m != it->second.current.end() && m->second.inode == n.inode;
        }
      if (!same) problems_.push_back("the recorder missed a name operation in " + rel(p));
    });
  }

  const std::vector<Disk>& cuts() const { return cuts_; }
  const std::vector<std::string>& steps() const { return steps_; }
  const std::vector<std::string>& problems() const { return problems_; }
  Inode root_inode() const { return root_inode_; }

 private:
  std::string rel(const fs::path& p) const {
    const std::string r = p.lexically_relative(root_).string();
    return r.empty() ? p.string() : r;
  }
  // `follow`: `p` is a descriptor's link in /proc, to be followed to its file.
  void pin(const Inode& i, const fs::path& p, bool follow = false) {
    if (pins_.count(i)) return;
    const int fd = ::open(p.c_str(), O_PATH | (follow ? 0 : O_NOFOLLOW) | O_CLOEXEC);
    if (fd >= 0) pins_[i] = fd;
    else problems_.push_back("cannot hold " + p.string());
  }
  Content read(const Inode& i) {
    Content out;
    const auto it = pins_.find(i);
    if (it == pins_.end()) return out;
    const std::string via = "/proc/self/fd/" + std::to_string(it->second);
    const int fd = ::open(via.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      problems_.push_back("cannot read a watched file");
      return out;
    }
    std::uint8_t buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + n);
    ::close(fd);
    return out;
  }
  Inode add_folder(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    const Inode self{st.st_dev, st.st_ino};
    pin(self, p);
    FolderModel& d = disk_.folders[self];
    for (const auto& e : fs::directory_iterator(p)) {
      if (::lstat(e.path().c_str(), &st) != 0) continue;
      const Inode i{st.st_dev, st.st_ino};
      if (S_ISDIR(st.st_mode)) {
        add_folder(e.path());
        disk_.folders[self].durable[e.path().filename().string()] = {true, i};
      } else if (S_ISREG(st.st_mode)) {
        pin(i, e.path());
        FileModel& f = disk_.files[i];
        f.durable = f.current = read(i);
        d.durable[e.path().filename().string()] = {false, i};
      } else {
        problems_.push_back(rel(e.path()) + " is neither a file nor a folder: not modelled");
      }
    }
    disk_.folders[self].current = disk_.folders[self].durable;
    return self;
  }
  template <class Visit>
  void walk(const fs::path& p, const Visit& visit) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    visit(p, Node{true, {st.st_dev, st.st_ino}});
    for (const auto& e : fs::directory_iterator(p))
      if (e.is_directory() && !e.is_symlink()) walk(e.path(), visit);
  }
  FileModel* file(const Inode& i, const std::string& path) {
    const auto it = disk_.files.find(i);
    if (it != disk_.files.end()) return &it->second;
    problems_.push_back("a call on " + rel(path) + ", a file the recorder did not see made");
    return nullptr;
  }
  FolderModel* folder(const Inode& i, const std::string& path) {
    const auto it = disk_.folders.find(i);
    if (it != disk_.folders.end()) return &it->second;
    problems_.push_back("a call on " + rel(path) + ", a folder the recorder did not see made");
    return nullptr;
  }
  bool known(const Inode& i, const std::string& path) {
    if (disk_.files.count(i) || disk_.folders.count(i)) return true;
    problems_.push_back("a name given to " + rel(path) + ", which the recorder did not see made");
    return false;
  }
  // The node `name` in `parent` gives now (none: a problem noted).
  std::optional<Node> current_node(const fs::path& parent, const std::string& name) {
    struct stat st {};
    if (::lstat(parent.c_str(), &st) == 0)
      if (const FolderModel* d = folder({st.st_dev, st.st_ino}, parent.string()))
        if (const auto it = d->current.find(name); it != d->current.end()) return it->second;
    problems_.push_back("no " + name + " in " + rel(parent) + " to exchange with");
    return std::nullopt;
  }
  bool name_op(const fs::path& parent, const NameOp& op) {
    struct stat st {};
    if (::lstat(parent.c_str(), &st) != 0) {
      problems_.push_back("cannot find the folder " + rel(parent));
      return false;
    }
    FolderModel* d = folder({st.st_dev, st.st_ino}, parent.string());
    if (!d) return false;
    apply(d->current, op);
    d->pending.push_back(op);
    return true;
  }

  fs::path root_;
  Inode root_inode_{};
  Disk disk_;
  std::vector<Disk> cuts_;
  std::vector<std::string> steps_;
  std::vector<std::string> problems_;
  std::map<Inode, int> pins_;
};

// ---- the states a cut may leave ----

struct Variant {
  Content bytes;
  std::uint64_t hash = 0;
  std::string what;  // empty: as synced, or nothing pending
};

// "{3,4}": the blocks whose `chosen` is set.
std::string block_list(const std::vector<std::uint64_t>& blocks, const std::vector<bool>& chosen) {
  std::string s;
  for (std::size_t k = 0; k < blocks.size(); ++k)
    if (chosen[k]) s += (s.empty() ? "" : ",") + std::to_string(blocks[k]);
  return "{" + s + "}";
}

// What a file may hold after a cut (distinct contents). `missed`: bytes that differ from the
// last sync outside every pending block (a write the recorder did not see).
std::vector<Variant> file_variants(const FileModel& f, bool& missed) {
  const std::uint64_t l0 = f.durable.size(), l1 = f.current.size();
  std::set<std::uint64_t> pending = f.dirty;
  if (l0 != l1)
    for (std::uint64_t b = std::min(l0, l1) / kBlock; b <= (std::max(l0, l1) - 1) / kBlock; ++b) pending.insert(b);
  std::vector<std::uint64_t> blocks;
  for (std::uint64_t b : pending)
    if (b * kBlock < std::max(l0, l1)) blocks.push_back(b);
  for (std::uint64_t x = 0; x < std::min(l0, l1); ++x)
    if (f.durable[x] != f.current[x] && !pending.count(x / kBlock)) missed = true;
  std::vector<Variant> out;
  if (blocks.empty()) {
    out.push_back({f.durable, fnv(f.durable.data(), f.durable.size()), ""});
    return out;
  }
  const std::size_t n = blocks.size();
  std::vector<std::vector<bool>> subsets;
  if (n <= kAllSubsetsUpTo) {
    for (std::uint32_t m = 0; m < (1u << n); ++m) {
      std::vector<bool> s(n);
      for (std::size_t k = 0; k < n; ++k) s[k] = (m >> k) & 1u;
      subsets.push_back(s);
    }
  } else {
    subsets.push_back(std::vector<bool>(n, false));
    subsets.push_back(std::vector<bool>(n, true));
    for (std::size_t k = 0; k < n; ++k) {
      std::vector<bool> one(n, false), all_but(n, true);
      one[k] = true;
      all_but[k] = false;
      subsets.push_back(one);
      subsets.push_back(all_but);
    }
  }
  std::set<std::uint64_t> lengths{l0, l1};
  std::unordered_set<std::uint64_t> seen;
  for (std::uint64_t len : lengths)
    for (const auto& chosen : subsets)
      for (const int filler : len > l0 ? std::vector<int>{0x00, 0xA5} : std::vector<int>{-1}) {
        Content c = f.durable;
        c.resize(len, static_cast<std::uint8_t>(filler < 0 ? 0 : filler));
        for (std::size_t k = 0; k < n; ++k) {
          if (!chosen[k]) continue;
          const std::uint64_t end = std::min({(blocks[k] + 1) * kBlock, len, l1});
          for (std::uint64_t x = blocks[k] * kBlock; x < end; ++x) c[x] = f.current[x];
        }
        const std::uint64_t h = fnv(c.data(), c.size());
        if (!seen.insert(h).second) continue;
        char fill[40] = "";
        if (filler >= 0) std::snprintf(fill, sizeof fill, ", the rest past %llu reads 0x%02X",
                                       static_cast<unsigned long long>(l0), filler);
        out.push_back({std::move(c), h,
                       "length " + std::to_string(len) + (len == l1 ? " (new" : " (old") + "; synced " +
                           std::to_string(l0) + ", now " + std::to_string(l1) + "), 4 KiB blocks written since " +
                           block_list(blocks, std::vector<bool>(n, true)) + ", of them on disk " +
                           block_list(blocks, chosen) + fill});
      }
  return out;
}

using Libraries = std::map<std::string, Content>;  // "sys/x.dat" -> bytes; a missing one absent

bool is_library(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return ext == ".dat";
}

Libraries libraries_of(const fs::path& root) {
  Libraries out;
  for (const char* folder : {"sys", "data"}) {
    std::error_code ec;
    for (fs::directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file() || it->is_symlink() || !is_library(it->path()))
        continue;
      std::ifstream in(it->path(), std::ios::binary);
      out[std::string(folder) + "/" + it->path().filename().string()] =
          Content(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return out;
}

const char* outcome_name(InterruptedSave::Outcome o) {
  switch (o) {
    case InterruptedSave::Outcome::Nothing: return "Nothing";
    case InterruptedSave::Outcome::Completed: return "Completed";
    case InterruptedSave::Outcome::Undone: return "Undone";
    case InterruptedSave::Outcome::SetAside: return "SetAside";
    case InterruptedSave::Outcome::Kept: return "Kept";
    case InterruptedSave::Outcome::Failed: return "Failed";
  }
  return "?";
}

struct Explored {
  std::size_t cuts = 0, states = 0, bad = 0;
  std::map<std::string, std::size_t> reasons;         // why states failed, how many
  std::map<std::string, std::string> examples;        // one state described per reason
  std::vector<std::string> problems;                  // of the recorder or the model
  std::string summary() const {
    std::string s = std::to_string(cuts) + " cut points, " + std::to_string(states) + " states, " +
                    std::to_string(bad) + " bad";
    for (const auto& [why, n] : reasons) s += "; " + why + ": " + std::to_string(n);
    return s;
  }
  std::string described() const {
    std::string s;
    for (const auto& [why, ex] : examples) s += "\n  " + why + ", e.g. " + ex;
    for (const auto& p : problems) s += "\n  model: " + p;
    return s;
  }
};

// A folder where the states are laid out: a memory file system when there is one, since the
// recovery syncs every file it writes.
fs::path scratch_folder(const std::string& name) {
  std::error_code ec;
  const fs::path shm = "/dev/shm";
  const fs::path base = fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0 ? shm : fs::temp_directory_path();
  return fs::canonical(base) / (name + std::to_string(::getpid()));
}

// Lays out every state of every cut and checks the recovery of each (see the top).
Explored explore(const DiskRecord& record, const Libraries& before, const Libraries& after, bool acknowledged,
                 const fs::path& scratch) {
  Explored out;
  out.problems = record.problems();
  out.cuts = record.cuts().size();
  // Each layout recovered once per phase, with whether it came out as after the save. Phases:
  // 0 while the save may still be undone, 1 once a cut found it done in every state (a
  // later cut must too), 2 at the cut after the save returned done.
  std::unordered_map<std::uint64_t, bool> layouts;
  bool done_at_a_cut = false;
  for (std::size_t cut = 0; cut < record.cuts().size(); ++cut) {
    const Disk& disk = record.cuts()[cut];
    const bool acknowledged_cut = acknowledged && cut + 1 == record.cuts().size();
    const bool must_be_new = acknowledged_cut || done_at_a_cut;
    const std::string phase = acknowledged_cut ? "2" : done_at_a_cut ? "1" : "0";
    bool all_new_here = true;
    // The choices: a prefix of each folder's pending name operations, a variant of each file.
    struct FolderDim {
      Inode inode;
      std::size_t choices;
    };
    std::vector<FolderDim> folder_dims;
    std::map<Inode, std::size_t> folder_choice;
    std::set<Inode> named;
    for (const auto& [inode, d] : disk.folders) {
      folder_choice[inode] = 0;
      for (const auto& [name, node] : d.durable) named.insert(node.inode);
      for (const auto& op : d.pending)
        for (const auto& [name, node] : op.names)
          if (node) named.insert(node->inode);
      if (!d.pending.empty()) folder_dims.push_back({inode, d.pending.size() + 1});
    }
    std::map<Inode, std::vector<Variant>> variants;
    std::vector<Inode> file_dims;
    std::map<Inode, std::size_t> file_choice;
    for (const auto& [inode, f] : disk.files) {
      if (!named.count(inode)) continue;
      bool missed = false;
      variants[inode] = file_variants(f, missed);
      if (missed) out.problems.push_back("a write the recorder missed, at " + record.steps()[cut]);
      file_choice[inode] = 0;
      if (variants[inode].size() > 1) file_dims.push_back(inode);
    }
    std::vector<std::size_t> counter(folder_dims.size() + file_dims.size(), 0);
    for (bool more = true; more;) {
      for (std::size_t k = 0; k < folder_dims.size(); ++k) folder_choice[folder_dims[k].inode] = counter[k];
      for (std::size_t k = 0; k < file_dims.size(); ++k) file_choice[file_dims[k]] = counter[folder_dims.size() + k];
      // The layout: every name reachable from the program folder, with its bytes.
      struct Entry {
        std::string path;
        bool dir;
        Inode inode;
        const Variant* v;
      };
      std::vector<Entry> entries;
      std::string described;
      std::function<void(const Inode&, const std::string&)> visit = [&](const Inode& folder, const std::string& at) {
        const FolderModel& d = disk.folders.at(folder);
        Names names = d.durable;
        const std::size_t k = folder_choice[folder];
        for (std::size_t j = 0; j < k; ++j) apply(names, d.pending[j]);
        if (!d.pending.empty())
          described += "; folder " + (at.empty() ? std::string(".") : at) + ": " + std::to_string(k) + " of its " +
                       std::to_string(d.pending.size()) + " name operations since its last sync";
        for (const auto& [name, node] : names) {
          const std::string p = at.empty() ? name : at + "/" + name;
          if (node.dir) {
            entries.push_back({p, true, node.inode, nullptr});
            if (disk.folders.count(node.inode)) visit(node.inode, p);
          } else if (variants.count(node.inode)) {
            const Variant& v = variants.at(node.inode)[file_choice[node.inode]];
            entries.push_back({p, false, node.inode, &v});
            if (!v.what.empty()) described += "; " + p + ": " + v.what;
          }
        }
      };
      visit(record.root_inode(), "");
      std::uint64_t h = 1469598103934665603ull;
      std::map<Inode, std::string> first_name;
      for (const auto& e : entries) {
        h = fnv(e.path + (e.dir ? "/" : ""), h);
        const auto [it, fresh] = first_name.emplace(e.inode, e.path);
        h = fnv(fresh ? std::to_string(e.v ? e.v->hash : 0) : "=" + it->second, h);
      }
      const std::uint64_t key = fnv(phase, h);
      if (const auto seen = layouts.find(key); seen != layouts.end()) {
        all_new_here = all_new_here && seen->second;
      } else {
        ++out.states;
        // Lay it out and recover.
        std::error_code ec;
        fs::remove_all(scratch, ec);
        fs::create_directories(scratch);
        for (const auto& e : entries) {
          const fs::path p = scratch / e.path;
          if (e.dir) {
            fs::create_directories(p);
          } else if (first_name.at(e.inode) != e.path) {
            fs::create_hard_link(scratch / first_name.at(e.inode), p);
          } else {
            std::ofstream o(p, std::ios::binary);
            o.write(reinterpret_cast<const char*>(e.v->bytes.data()), static_cast<std::streamsize>(e.v->bytes.size()));
          }
        }
        const fs::path journal = scratch / "sys" / kSaveJournalName;
        const bool journal_found = save_pending(journal);
        const Libraries laid = libraries_of(scratch);
        const InterruptedSave r = recover_interrupted_save(journal);
        const Libraries now = libraries_of(scratch);
        std::set<std::string> names;
        for (const auto* m : {&before, &after, &now})
          for (const auto& [name, bytes] : *m) names.insert(name);
        std::string torn, only_old, only_new;
        for (const auto& name : names) {
          const auto b = before.find(name), a = after.find(name), x = now.find(name);
          const bool as_before = (x == now.end()) == (b == before.end()) && (x == now.end() || x->second == b->second);
          const bool as_after = (x == now.end()) == (a == after.end()) && (x == now.end() || x->second == a->second);
          std::string& list = !as_before && !as_after ? torn : as_before && !as_after ? only_old : only_new;
          if (as_before != as_after || !as_before) list += (list.empty() ? "" : ", ") + name;
        }
        const bool all_old = now == before, all_new = now == after;
        layouts[key] = all_new;
        all_new_here = all_new_here && all_new;
        std::vector<std::string> why;
        if (!torn.empty()) why.push_back("a library neither as before nor as after the save");
        if (!only_old.empty() && !only_new.empty()) why.push_back("split: some libraries as before, some as after");
        if (acknowledged_cut && !all_new) why.push_back("acknowledged save not found whole");
        else if (must_be_new && !all_new) why.push_back("found not done after an earlier cut found it done in every state");
        if (save_pending(journal)) why.push_back("a save left pending in the journal");
        if (journal_found || laid != now) {
          const auto expected = all_new ? InterruptedSave::Outcome::Completed : InterruptedSave::Outcome::Undone;
          if (r.message().empty()) why.push_back("the user not told");
          else if ((all_new || all_old) && r.outcome != expected)
            why.push_back(std::string("outcome ") + outcome_name(r.outcome) + " where " + outcome_name(expected) +
                          " was due");
        }
        if (!why.empty()) {
          ++out.bad;
          for (const auto& w : why) {
            ++out.reasons[w];
            if (!out.examples.count(w))
              out.examples[w] = "cut " + std::to_string(cut) + " of " + std::to_string(out.cuts - 1) + " (" +
                                record.steps()[cut] + ")" + described + (torn.empty() ? "" : "; neither: " + torn) +
                                (only_old.empty() || only_new.empty() ? "" : "; as before: " + only_old + "; as after: " + only_new) +
                                "; recovery: " + outcome_name(r.outcome) +
                                (r.message().empty() ? "" : " \"" + r.message() + "\"");
          }
        }
      }
      // The next combination.
      more = false;
      for (std::size_t k = 0; k < counter.size() && !more; ++k) {
        const std::size_t limit =
            k < folder_dims.size() ? folder_dims[k].choices : variants.at(file_dims[k - folder_dims.size()]).size();
        if (++counter[k] < limit) more = true;
        else counter[k] = 0;
      }
    }
    done_at_a_cut = done_at_a_cut || all_new_here;
  }
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return out;
}

// ---- the saves, as the windows make them ----

// What the saves told the user since it was last cleared: the messages shown with an Ok button
// and the notes a core call hands its window to show (a window shows them as show_save_note or,
// of a deletion, as they are).
std::string& said() {
  static std::string text;
  return text;
}
void tell(const std::string& text) {
  if (!text.empty()) said() += text + "\n";
}

// Answers every question with Yes (the overwrite and deletion questions); what it is told is said.
struct YesMessages : MessageService {
  MsgAnswer show(const std::string& text, const std::string&, MsgButtons buttons, MsgIcon) override {
    if (buttons == MsgButtons::Ok) tell(text);
    return MsgAnswer::Yes;
  }
};


const char* const kDate = "200601011200";
std::string well(int k) { return "PW" + std::to_string(k); }

// The efficiency window's "保存" of a joint test (gt_ym.dat, DlPh.dat and wellbase.dat).
bool save_efficiency(const ProgramFolder& prog, int k, int value) {
  YesMessages msg;
  EffiBoxTexts t{};
  t[0] = well(k);
  t[23] = kDate;
  t[2] = "CYJ10-3-53HB";
  t[5] = std::to_string(value % 1000);
  t[30] = std::to_string(value % 97);
  t[41] = "3";
  t[42] = std::to_string(value % 9 + 1);
  DlPhRecord buf;
  EffiWellBaseSource src;
  src.boxes = t;
  const EffiTestSaveResult r = save_effi_test(gt_ym_path(prog), prog, t, buf, &src, msg);
  return r.effi.saved && r.effi.summary_saved && r.well_base.outcome == SaveOutcome::Saved;
}

// The counterbalance window's "保存" (phfx.dat, wellbase.dat, DlPh.dat).
bool save_balance(const ProgramFolder& prog, int k, int value) {
  YesMessages msg;
  HeldStroke held;
  held.Cur_Well = well(k);
  held.Cur_Test = kDate;
  ParameterBoxes boxes{};
  boxes[0] = std::to_string(value % 8);
  boxes[1] = std::to_string(value % 30);
  boxes[26] = std::to_string(value % 1000);
  return save_balance_test(prog, phfx_path(prog), {held, boxes, BalanceMode::Crank, "CYJ10-3-53HB", "advice"}, msg)
             .record > 0;
}

// The level window's "保存" (Dym.dat, 20 131-byte records): the value lands in the depth and
// every sample, so a record left half written is neither the old nor the new one.
bool save_level(const ProgramFolder& prog, int k, int value) {
  DymRecord d;
  d.well_name = well(k);
  d.test_date = kDate;
  d.sample_count = 5000;
  d.sample_rate = 250;
  d.level_depth = static_cast<float>(value % 3000);
  for (std::size_t i = 0; i < d.raw_curve.size(); ++i) {
    d.raw_curve[i] = static_cast<std::int16_t>((value + static_cast<int>(i)) % 4000);
    d.smooth_curve[i] = static_cast<std::int16_t>((value * 3 + static_cast<int>(i)) % 4000);
  }
  int record = 0;
  LevelLibrary lib(prog);
  const bool saved = lib.save(d, record) == LimitedStatus::Ok;
  tell(lib.note());
  return saved;
}

// The design window's record save (roddesign.dat).
bool save_design(const ProgramFolder& prog, int k, int value) {
  YesMessages msg;
  design::DesignState st;
  design::DesignRecords rec;
  rec.path = design::design_record_path(prog);
  design::test::FakeControls controls;
  design::DesignRecordIo io{msg, controls};
  st.JName_Comb = well(k);
  st.Date_Comb = kDate;
  st.Text3[0] = std::to_string(value % 1000);
  return design::SaveDesignRecord(st, rec, io) == design::DesignOutcome::done;
}

// The diagnosis window's "保存" (bgt.dat).
bool save_diagnosis(const ProgramFolder& prog, int k, int value) {
  YesMessages msg;
  DiagnosisState st;
  DiagnosisIo io{msg, nullptr};
  diagnosis_load(st, prog, io);
  st.Text1[diag_box::kWell] = well(k);
  st.Text1[diag_box::kDate] = kDate;
  st.set_box(diag_box::kBore, std::to_string(30 + value % 60));
  return Cmd_Save_Click(st, io);
}

// The diagnosis window's "×" on record r, shown as the window shows it.
bool delete_diagnosis(const ProgramFolder& prog, int r) {
  YesMessages msg;
  DiagnosisState st;
  DiagnosisIo io{msg, nullptr};
  diagnosis_load(st, prog, io);
  set_Text7(st, std::to_string(r), io);
  const std::uintmax_t before = fs::file_size(st.Bgt_Path);
  const std::size_t told = said().size();
  Cmd_Review_Click(st, 2, io);
  // Refused: said so. Done: the record gone, unless the deletion said it is left to the next
  // start (its note).
  const std::string told_now = said().substr(told);
  if (told_now.find("记录未能删除") != std::string::npos) return false;
  return !told_now.empty() || fs::file_size(st.Bgt_Path) + kBgtRecordSize == before;
}

// The level window's marker moved on record r (read and written back in one set).
bool move_level_marker(const ProgramFolder& prog, int r) {
  LevelLibrary lib(prog);
  const bool done = lib.save_marker(r, LevelMarker::Level, 123.0f) == StoreStatus::Ok;
  if (done) tell(lib.note());
  return done;
}

// The counterbalance window's "×" on record r.
bool delete_balance(const ProgramFolder& prog, int r) {
  YesMessages msg;
  return delete_phfx_record(phfx_path(prog), test::box_record(phfx_path(prog), kPhfxRecordSize, std::to_string(r)), msg).deleted;
}

// The efficiency window's "×" on record r.
bool delete_efficiency(const ProgramFolder& prog, int r) {
  YesMessages msg;
  return delete_effi_record(gt_ym_path(prog), test::box_record(gt_ym_path(prog), kGtYmRecordSize, std::to_string(r)), msg).deleted;
}

// The main window's "删除" on row r of the card library (rewritten whole through its backup
// file, then renamed over it).
bool delete_card(const ProgramFolder& prog, int r) {
  const DeleteResult d = wb::test::delete_grid_row(prog, LibraryKind::Card, r);
  tell(d.note);
  return d.status == LibStatus::Ok;
}

// The statistics window's right click on the row of record r of the efficiency library
// (rewritten whole through its backup file).
bool delete_statistics(const ProgramFolder& prog, int r) {
  EffiStatState st(gt_ym_path(prog));
  if (st.load_library(kDate) != StatFileStatus::Ok) return false;
  int removed = 0;
  std::string note;
  for (int row = 0; row < st.grid.row_count(); ++row)
    if (st.grid.source[static_cast<std::size_t>(row)].record == r) {
      const bool deleted = st.delete_confirmed(row, row, row, removed, &note) == StatDeleteStatus::Deleted && removed == 1;
      tell(note);
      return deleted;
    }
  return false;
}

// The counterbalance print selection's right click on rows first..last (the library
// rewritten whole).
bool delete_balance_rows(const ProgramFolder& prog, int first, int last) {
  YesMessages msg;
  std::size_t before = 0, after = 0;
  if (RecordStore(phfx_path(prog), kPhfxRecordSize).count(before) != StoreStatus::Ok) return false;
  std::shared_ptr<const KeyListing> listing;
  KeptKeys listed;
  if (phfx_listing(phfx_path(prog), listing, &listed) != StoreStatus::Ok) return false;
  const std::size_t told = said().size();
  if (!delete_phfx_rows(phfx_path(prog), first, last, first, listed, msg)) return false;
  // Refused: said so, nothing deleted. Done: the records gone, unless the deletion said it is
  // left to the next start (its note).
  const std::string told_now = said().substr(told);
  if (told_now.find("记录未能删除") != std::string::npos) return false;
  return !told_now.empty() || (RecordStore(phfx_path(prog), kPhfxRecordSize).count(after) == StoreStatus::Ok &&
                               after + static_cast<std::size_t>(last - first + 1) == before);
}

// The main window's "数据入库" of a joint test: its card, its electric record (Dnt.dat, new in
// the fixture) and its summary, in one set.
bool store_joint_test(const ProgramFolder& prog, int k) {
  TestState st;
  st.Text1[appended_box::kWell] = well(k);
  st.sgt_rec.test_date = kDate;
  st.dnt_rec.test_date = kDate;
  st.org_head.test_date = kDate;
  DlPhRecord buf;
  const JointStoreResult r = store_joint_test_records(prog, st, buf, true);
  tell(r.note);
  return r.status == LibStatus::Ok;
}

// Record 2 of the counterbalance library deleted by a save left pending (its journal on the
// disk, the library not yet rewritten: what a program killed at that save's moment leaves),
// then landed by the print selection's listing, before the user picks its rows.
void land_pending_balance_deletion(const ProgramFolder& p) {
  Content kept;
  ASSERT_TRUE(read_file(phfx_path(p), kept));
  ASSERT_GE(kept.size(), 3 * kPhfxRecordSize);
  kept.erase(kept.begin() + kPhfxRecordSize, kept.begin() + 2 * kPhfxRecordSize);
  test::plant_committed_save(p.root, "sys/phfx.dat", kept);
  std::shared_ptr<const KeyListing> listed;
  ASSERT_EQ(phfx_listing(phfx_path(p), listed), StoreStatus::Ok);
  ASSERT_EQ(listed->size(), 2u);
  ASSERT_FALSE(save_pending(p.sys() / kSaveJournalName));
}

// The main window's listing of the card library (which removes it when empty).
bool list_cards(const ProgramFolder& prog) {
  std::vector<GridRow> rows;
  return Load_Grid_Dat(library_path(prog, LibraryKind::Card), kSgtRecordSize, rows) == LibStatus::Ok && rows.empty();
}

void empty_card_library(const ProgramFolder& p) { ASSERT_TRUE(write_file_atomic(library_path(p, LibraryKind::Card), {})); }
void empty_efficiency_library(const ProgramFolder& p) { ASSERT_TRUE(write_file_atomic(gt_ym_path(p), {})); }

// The program folder every case starts from: three records in each library, made by the
// saves themselves (the card library's told apart by their bytes), and the empty journal the
// start makes.
void make_fixture(const ProgramFolder& prog) {
  prog.create_folders();
  ASSERT_EQ(recover_interrupted_save(prog.sys() / kSaveJournalName).outcome, InterruptedSave::Outcome::Nothing);
  for (int k = 1; k <= 3; ++k) {
    ASSERT_TRUE(save_efficiency(prog, k, 100 + k));
    ASSERT_TRUE(save_balance(prog, k, 200 + k));
    ASSERT_TRUE(save_level(prog, k, 300 + k));
    ASSERT_TRUE(save_design(prog, k, 400 + k));
    ASSERT_TRUE(save_diagnosis(prog, k, 500 + k));
  }
  Content cards;
  for (int k = 1; k <= 3; ++k) cards.insert(cards.end(), kSgtRecordSize, static_cast<std::uint8_t>('0' + k));
  ASSERT_TRUE(write_file_atomic(library_path(prog, LibraryKind::Card), cards));
}

void empty_the_folders(const ProgramFolder& p) {
  for (const fs::path& folder : {p.sys(), p.data()})
    for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
}

void remove_file(const fs::path& p) { ASSERT_TRUE(fs::remove(p)) << p; }

void keep_first_record(const fs::path& p, std::size_t length) {
  ASSERT_GE(fs::file_size(p), 2 * length) << p;
  fs::resize_file(p, length);
}

// Runs `save` while another program changes `library` (its times: a change the recorded
// calls need not show, as a copy over it or a write that ignores the lock changes them too)
// just after the save's first temporary file is synced, before its moment; gives whether the
// save said it was done.
bool changed_before_the_moment(const fs::path& library, const std::function<bool()>& save) {
  bool changed = false;
  const test::ObserveSyncs watch([&](int fd, bool) {
    if (changed || !fs::path(test::fd_path(fd)).filename().string().starts_with(".wbsave-")) return;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    changed = ::utimensat(AT_FDCWD, library.c_str(), times, 0) == 0;
  });
  const bool done = save();
  EXPECT_TRUE(changed) << library;
  return done;
}

struct SaveCase {
  const char* name;
  std::function<void(const ProgramFolder&)> prepare;  // the fixture changed first (may be empty)
  std::function<bool(const ProgramFolder&)> save;     // true: the save said it was done
  bool refused = false;  // the save is refused (a library changed under it): every state as before
};

std::vector<SaveCase> cases() {
  return {
      {"efficiency, new key", {}, [](const ProgramFolder& p) { return save_efficiency(p, 9, 901); }},
      {"efficiency, replaced key", {}, [](const ProgramFolder& p) { return save_efficiency(p, 2, 902); }},
      {"efficiency, first save of a folder", empty_the_folders,
       [](const ProgramFolder& p) { return save_efficiency(p, 9, 903); }},
      {"efficiency, new key, no well base library yet",
       [](const ProgramFolder& p) { remove_file(p.sys() / kWellBaseFileName); },
       [](const ProgramFolder& p) { return save_efficiency(p, 9, 904); }},
      {"efficiency deletion, one record of several", {}, [](const ProgramFolder& p) { return delete_efficiency(p, 2); }},
      {"counterbalance, new key", {}, [](const ProgramFolder& p) { return save_balance(p, 9, 905); }},
      {"counterbalance, replaced key", {}, [](const ProgramFolder& p) { return save_balance(p, 2, 906); }},
      {"counterbalance deletion, one record of several", {}, [](const ProgramFolder& p) { return delete_balance(p, 2); }},
      // The windows keep a library's only record; the core deletes it when asked (the library
      // file goes).
      {"a library's last record deleted",
       [](const ProgramFolder& p) { keep_first_record(phfx_path(p), kPhfxRecordSize); },
       [](const ProgramFolder& p) {
         RecordStore store(phfx_path(p), kPhfxRecordSize);
         std::string note;
         const bool deleted = save_through_set(p.sys() / kSaveJournalName, "平衡分析记录删除",
                                               [&] { return store.remove(1); }, nullptr, &note) == StoreStatus::Ok;
         tell(note);
         // The library gone, unless the deletion said it is left to the next start.
         return deleted && (!note.empty() || !fs::exists(phfx_path(p)));
       }},
      // The whole-file deletions: the library rewritten through the set's temporary file.
      {"card deletion (main window)", {}, [](const ProgramFolder& p) { return delete_card(p, 2); }},
      {"statistics deletion", {}, [](const ProgramFolder& p) { return delete_statistics(p, 2); }},
      {"counterbalance range deletion", {}, [](const ProgramFolder& p) { return delete_balance_rows(p, 1, 2); }},
      // Listed after a save left pending has landed (the listing lands it), its rows deleted.
      {"counterbalance range deletion after a pending save landed", land_pending_balance_deletion,
       [](const ProgramFolder& p) { return delete_balance_rows(p, 1, 2); }},
      {"joint test (card, electric record, summary) in one set", {},
       [](const ProgramFolder& p) { return store_joint_test(p, 9); }},
      // A library of 0 bytes, removed when it is listed: a deletion through the journal.
      {"an empty library removed when listed (main window)", empty_card_library,
       [](const ProgramFolder& p) { return list_cards(p) && !fs::exists(library_path(p, LibraryKind::Card)); }},
      {"an empty library removed when listed (statistics)", empty_efficiency_library,
       [](const ProgramFolder& p) {
         return EffiStatState(gt_ym_path(p)).load_library(kDate) == StatFileStatus::Empty && !fs::exists(gt_ym_path(p));
       }},
      {"level, first record of a missing library", [](const ProgramFolder& p) { remove_file(p.sys() / kDymFile); },
       [](const ProgramFolder& p) { return save_level(p, 9, 907); }},
      {"level, append", {}, [](const ProgramFolder& p) { return save_level(p, 9, 908); }},
      {"level, replace", {}, [](const ProgramFolder& p) { return save_level(p, 2, 909); }},
      {"design, append", {}, [](const ProgramFolder& p) { return save_design(p, 9, 910); }},
      {"design, replace", {}, [](const ProgramFolder& p) { return save_design(p, 2, 911); }},
      {"diagnosis, append", {}, [](const ProgramFolder& p) { return save_diagnosis(p, 9, 912); }},
      {"diagnosis, replace", {}, [](const ProgramFolder& p) { return save_diagnosis(p, 2, 913); }},
      // Refused before the moment, its temporary file written and removed: a library the save
      // rewrites whole, and one it writes in place beside a library written whole.
      {"counterbalance range deletion, the library changed by another program",
       {},
       [](const ProgramFolder& p) { return changed_before_the_moment(phfx_path(p), [&] { return delete_balance_rows(p, 1, 2); }); },
       true},
      {"efficiency, new key, no well base library yet, the efficiency library changed by another program",
       [](const ProgramFolder& p) { remove_file(p.sys() / kWellBaseFileName); },
       [](const ProgramFolder& p) { return changed_before_the_moment(gt_ym_path(p), [&] { return save_efficiency(p, 9, 915); }); },
       true},
      {"diagnosis deletion (×)", {}, [](const ProgramFolder& p) { return delete_diagnosis(p, 2); }},
      {"level marker moved", {}, [](const ProgramFolder& p) { return move_level_marker(p, 2); }},
      // The lock file deleted (nothing marks sys, nothing pending): a deletion of one library
      // holds the folder and rewrites it alone; the efficiency save, which names the program
      // folder's journal itself, holds the folder and goes through the journal.
      {"card deletion, the lock file deleted (no journal)",
       [](const ProgramFolder& p) { remove_file(p.sys() / kWriterLockName); },
       [](const ProgramFolder& p) { return delete_card(p, 2); }},
      {"efficiency, new key, the lock file deleted", [](const ProgramFolder& p) { remove_file(p.sys() / kWriterLockName); },
       [](const ProgramFolder& p) { return save_efficiency(p, 9, 916); }},
  };
}

class PowerCutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::canonical(fs::temp_directory_path()) /
           ("wb_power_cut_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fixture_ = ProgramFolder{dir_ / "fixture"};
    make_fixture(fixture_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Runs `c` on a copy of the fixture under the recorder (`skip_sync`: the control's
  // missing sync; `fails`: syncs made to fail, by the path they sync) and explores every cut.
  // `durable`: the save, said done, must be found done after a cut at its end (not so where a
  // sync kept failing: the save is said done with a note that a power cut may undo it).
  Explored run(const SaveCase& c, std::size_t index, const std::function<bool(const test::FsCall&)>& skip_sync = {},
               const std::function<bool(const std::string& synced)>& fails = {}, bool durable = true) {
    const ProgramFolder prog{dir_ / ("case" + std::to_string(index))};
    fs::copy(fixture_.root, prog.root, fs::copy_options::recursive);
    if (c.prepare) c.prepare(prog);
    const Libraries before = libraries_of(prog.root);
    DiskRecord record(prog.root);
    bool done = false;
    {
      const test::RecordFs recorder(prog.root, [&](const test::FsCall& call) { record.seen(call); }, skip_sync);
      const test::FailSyncs eio([&](int fd) { return fails && fails(test::fd_path(fd)); });
      said().clear();
      done = c.save(prog);
    }
    EXPECT_EQ(done, !c.refused) << c.name << (c.refused ? ": the save said it was done" : ": the save did not say it was done");
    record.compare_with_the_disk();
    // The libraries after the save: as a start finds them once it has applied what the save
    // left in its journal (where a sync kept failing, all of it: no library was written yet).
    const fs::path applied = dir_ / ("applied" + std::to_string(index));
    fs::copy(prog.root, applied, fs::copy_options::recursive);
    const InterruptedSave finished = recover_interrupted_save(applied / "sys" / kSaveJournalName);
    EXPECT_TRUE(finished.outcome == InterruptedSave::Outcome::Nothing || finished.outcome == InterruptedSave::Outcome::Completed)
        << c.name << ": " << finished.message();
    const Libraries after = libraries_of(applied);
    fs::remove_all(applied);
    if (c.refused) EXPECT_EQ(before, after) << c.name << ": the refused save changed a library";
    else EXPECT_NE(before, after) << c.name << ": the save changed no library";
    return explore(record, before, after, done && durable, scratch_folder("wb_power_cut_state_"));
  }

  fs::path dir_;
  ProgramFolder fixture_;
};

TEST_F(PowerCutTest, EveryStateAPowerCutLeavesRecoversToTheLibrariesBeforeOrAfterTheSave) {
  const std::vector<SaveCase> all = cases();
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i].name);
    const auto start = std::chrono::steady_clock::now();
    const Explored e = run(all[i], i);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("power cut, %s: %s (%.0f ms)\n", all[i].name, e.summary().c_str(), ms);
    EXPECT_TRUE(e.problems.empty()) << e.described();
    EXPECT_EQ(e.bad, 0u) << e.summary() << e.described();
  }
}

// The control: the same save with one sync of a library or of the journal made a no-op that
// reports success leaves states the check finds bad, more than the save with all its syncs;
// else the check could not see a missing sync.
TEST_F(PowerCutTest, ASaveMissingOneSyncIsCaught) {
  const SaveCase replaced{"efficiency, replaced key", {}, [](const ProgramFolder& p) { return save_efficiency(p, 2, 914); }};
  const Explored whole = run(replaced, 0);
  fs::remove_all(dir_ / "case0");
  for (const char* skipped : {"gt_ym.dat", kDlPhFileName, kSaveJournalName}) {
    SCOPED_TRACE(std::string("the first sync of ") + skipped + " skipped");
    bool skipped_one = false;
    const Explored e = run(replaced, 0, [&](const test::FsCall& call) {
      if (skipped_one || fs::path(call.path).filename() != skipped) return false;
      return skipped_one = true;
    });
    fs::remove_all(dir_ / "case0");
    std::printf("power cut, %s, the first sync of %s skipped: %s\n", replaced.name, skipped, e.summary().c_str());
    EXPECT_TRUE(skipped_one);
    EXPECT_TRUE(e.problems.empty()) << e.described();
    EXPECT_GT(e.bad, 0u) << "a save missing a sync passed every state";
    EXPECT_GT(e.bad, whole.bad) << "a missing sync made no state worse: " << e.summary();
  }
}

// A disk whose syncs fail: once the change is in place (a library renamed over, a whole
// journal in the journal file) the save is said done, and every state a power cut then leaves
// is still the libraries wholly before or wholly after it, never torn or split. Where the
// journal on the disk holds the save, or the sync fails only once, the save is on the disk when
// it is said done; where a sync it needs keeps failing, a power cut may still undo it (the save
// says so in its note).
TEST_F(PowerCutTest, AFailingSyncLeavesTheLibrariesBeforeOrAfterTheSave) {
  const std::string sys = (dir_ / "case0" / "sys").string();
  const std::string journal = sys + "/" + kSaveJournalName;
  struct FailCase {
    SaveCase save;
    std::string fails;  // the path whose syncs fail
    int let_through;    // its syncs made before the first that fails
    bool every;         // every sync of it from there on, or that one only
    bool durable;       // said done, it is on the disk
  };
  const SaveCase first{"efficiency, first save of a folder", empty_the_folders,
                       [](const ProgramFolder& p) { return save_efficiency(p, 9, 920); }};
  const SaveCase replaced{"efficiency, replaced key", {}, [](const ProgramFolder& p) { return save_efficiency(p, 2, 921); }};
  const std::vector<FailCase> all = {
      // Its temporary files' folder synced before the moment; the journal's rename's after it fails.
      {first, sys, 1, true, false},
      {first, sys, 1, false, true},
      {replaced, journal, 0, true, false},
      // The temporary file's folder synced before the moment; the rename's after it fails.
      {{"efficiency deletion, one record of several", {}, [](const ProgramFolder& p) { return delete_efficiency(p, 2); }},
       sys, 1, true, true},
      {{"card deletion (main window)", {}, [](const ProgramFolder& p) { return delete_card(p, 2); }}, sys, 1, true, true},
      {{"counterbalance range deletion", {}, [](const ProgramFolder& p) { return delete_balance_rows(p, 1, 2); }}, sys,
       1, true, true},
      {{"statistics deletion", {}, [](const ProgramFolder& p) { return delete_statistics(p, 2); }}, sys, 1, true, true},
      // No temporary file: the journal's sync fails, then the deletion's folder sync.
      {{"an empty library removed when listed (main window)", empty_card_library, list_cards}, journal, 0, true, false},
      {{"an empty library removed when listed (main window)", empty_card_library, list_cards}, sys, 0, true, true},
  };
  for (const FailCase& c : all) {
    const std::string name = std::string(c.save.name) + ", syncs of " + fs::path(c.fails).filename().string() +
                             " failing from the " + std::to_string(c.let_through + 1) + ". on" +
                             (c.every ? "" : " (that one only)");
    SCOPED_TRACE(name);
    int seen = 0, failed = 0;
    const Explored e = run(
        c.save, 0, {},
        [&](const std::string& synced) {
          if (synced != c.fails || ++seen <= c.let_through || (!c.every && failed > 0)) return false;
          ++failed;
          return true;
        },
        c.durable);
    fs::remove_all(dir_ / "case0");
    std::printf("power cut, %s: %s\n", name.c_str(), e.summary().c_str());
    EXPECT_GT(failed, 0) << "no sync failed";
    // Said done though a power cut may undo it: the user is told so (a listing tells nothing,
    // its removal of an empty library undone leaves only that empty library).
    if (!c.durable && !std::string(c.save.name).starts_with("an empty library removed when listed")) {
      EXPECT_NE(said().find("未能写到磁盘上"), std::string::npos) << "said: " << said();
    }
    EXPECT_TRUE(e.problems.empty()) << e.described();
    EXPECT_EQ(e.bad, 0u) << e.summary() << e.described();
  }
}

// Every save of a window whose journal could not be synced (a failing disk): it is said done,
// its libraries before or after it whatever a power cut leaves, and the user is told that it
// is not yet sure on the disk (journal_not_synced_note), so that a power cut before the next
// save or start loses nothing unsaid. The listings that remove an empty library change
// nothing of the user's: a removal undone leaves the empty library, removed again when listed.
// The first save of a folder makes its journal file by a rename, whose folder's sync is what
// fails there (AFailingSyncLeavesTheLibrariesBeforeOrAfterTheSave).
TEST_F(PowerCutTest, EverySaveWhoseJournalSyncFailsSaysSo) {
  const std::vector<SaveCase> all = cases();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string name = all[i].name;
    if (all[i].refused || name.starts_with("an empty library removed when listed") || name.ends_with("first save of a folder") ||
        name.ends_with("(no journal)"))
      continue;
    SCOPED_TRACE(name);
    const fs::path journal = dir_ / ("case" + std::to_string(i)) / "sys" / kSaveJournalName;
    int failed = 0;
    const Explored e = run(
        all[i], i, {},
        [&](const std::string& synced) { return synced == journal.string() && ++failed > 0; }, false);
    std::printf("power cut, %s, the journal's syncs failing: %s\n", all[i].name, e.summary().c_str());
    EXPECT_GT(failed, 0) << "no sync failed";
    EXPECT_TRUE(e.problems.empty()) << e.described();
    EXPECT_EQ(e.bad, 0u) << e.summary() << e.described();
    EXPECT_NE(said().find(journal_not_synced_note(journal, EIO)), std::string::npos) << "said: " << said();
    fs::remove_all(dir_ / ("case" + std::to_string(i)));
  }
}

}  // namespace
}  // namespace wb
