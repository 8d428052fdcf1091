// One writer per program folder. The program takes the folder's writer lock at start and
// holds it for its life; a second copy started on the same folder finds it taken and ends (one
// that finds it held by another program's save, which holds it for moments, waits instead:
// WriterLock::Holder).
// Every save set and every completion of an interrupted save holds it too, so no process ever
// finishes, undoes or deletes the journal or temporary files of a save another process has
// under way.
//
// Hold, don't name. The lock opens the program folder, its sys folder and its data folder once
// and keeps them open for as long as it is held; it locks (flock(2)) the sys and data folders
// themselves exclusively, and a workbench also marks each with a shared record lock of the
// folder itself (F_OFD_SETLK) and locks sys/workbench.lock (created when missing, never
// removed): DEVELOPING.md, "The hold". The kernel lets them go when the holder ends, however it
// ends, so a lock is never left stale. Within one process the lock is counted: the program's
// own lock and a save's are one lock.
//
// A folder lock cannot be deleted or replaced: a lock file deleted lets no second writer in, and
// a sys folder swapped is seen (still_held) and never written (held_fd). Where the file system
// cannot lock a folder (NFS) the lock file alone guards it, checked by name at every save:
// docs/save-journal.md, "Held, not named".
//
// A lock file that is a symbolic link (dangling or not), a folder or anything but a regular
// file is never opened through and a workbench's lock is not taken (Failed); a regular file the
// user may only read is locked through a read-only descriptor.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace wb {

inline constexpr const char* kWriterLockName = "workbench.lock";

// Why a lock is not taken while another workbench holds the program folder (WriterLock::cause()
// of State::Busy), no final full stop.
std::string folder_busy_text(const std::filesystem::path& program_folder);

// Which folder (DEVELOPING.md): the one rule for which held program folder a folder belongs to.
// `folder` is the sys or data folder of a program folder whose writer lock this process holds
// when it is so by its name as the lock was taken (whatever that name gives now), or else that
// very folder by its device and inode, whatever path reaches it (a link, a bind mount). A lock
// taken on a sys folder by another name (see held_fd) has no data folder. None when this
// process holds no such lock.
struct HeldFolder {
  std::filesystem::path sys;  // the held program folder's sys folder, as its lock names it
  std::string rel;            // which folder of it: "sys" or "data"
};
std::optional<HeldFolder> held_folder_of(const std::filesystem::path& folder);

// Where this process reads a file that the windows name by `path`: a file whose folder is a
// held sys or data folder (held_folder_of) is read in that very folder (its held descriptor
// and the file's plain name: openat), whatever the names give now (why: DEVELOPING.md, "Lists
// and record boxes read the held folder"). Any other path is read by its name (dir()
// AT_FDCWD), and so is a data folder that is a link. The descriptor is this object's own (a
// duplicate), valid while it lives.
class HeldRead {
 public:
  explicit HeldRead(const std::filesystem::path& path);
  ~HeldRead();
  HeldRead(const HeldRead&) = delete;
  HeldRead& operator=(const HeldRead&) = delete;
  int dir() const { return dir_; }
  // The file's plain name in dir(), or the path itself.
  const std::filesystem::path& name() const { return name_; }

 private:
  int dir_;
  std::filesystem::path name_;
};

// The hold of a folder that is no program folder's by its mark (a library the user chose
// elsewhere, or a sys folder whose lock file was deleted): the folder itself, as a workbench and
// every save hold theirs, locked exclusively by a save set of no program folder from its first
// library to its end. A workbench holding it (another program folder's sys or data) refuses at
// once; another program's save is waited for, a while at most. Where
// the file system cannot lock a folder (some network shares) it is taken with no lock.
class FolderHold {
 public:
  explicit FolderHold(const std::filesystem::path& folder);
  ~FolderHold();
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;
  bool held() const { return cause_.empty(); }
  // Why not, for the save's refusal, no final full stop.
  const std::string& cause() const { return cause_; }

 private:
  int fd_ = -1;
  std::string cause_;
};

class WriterLock {
 public:
  enum class State {
    Held,    // this process holds the folder's lock
    Busy,    // another process holds it
    Failed,  // the lock file cannot be made or locked, or the lock held is lost
  };
  // Who holds the lock: a program for its life (a workbench at start), or a save set for one
  // save. Both hold the folders; a workbench also takes its marks (above). A workbench starting
  // that meets another program's save (a listing landing a pending save) waits for it
  // (`waiting` is called once when it does), 30 seconds at most (a save 10), then says that
  // another program's save still holds the folder.
  enum class Holder { Program, Save };
  // Takes the lock of the program folder whose sys folder is `sys_folder`; never waits, save
  // for the saves of other programs as above. Within this process it joins the lock of that
  // folder (held_folder_of): a name that gives another folder than when its lock was taken (a
  // link pointed elsewhere) is refused as a moved folder.
  explicit WriterLock(const std::filesystem::path& sys_folder, Holder holder = Holder::Program,
                      const std::function<void()>& waiting = {});
  ~WriterLock();
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

  State state() const { return state_; }
  bool held() const { return state_ == State::Held; }
  // Why the lock is not held, for a save's refusal: the lock file or folder and the cause,
  // with no final full stop. Empty while held.
  const std::string& cause() const { return cause_; }
  // Whether the lock is still this process's alone: the sys folder's name still gives the
  // folder held (and, where folders cannot be locked, the lock file's name the file locked).
  // When not, the lock is lost for the rest of the program's life: state() becomes Failed and
  // cause() says so. Also false (state() Failed, cause() saying which), without the lock being
  // lost for later holders, while the program folder's name or its data folder's no longer
  // gives the folder held (moved, renamed or replaced while the program runs): the windows
  // list and pick by those names what a save changes in the held folders, so a save then
  // refuses rather than change a library other than the one the user saw. A holder taken
  // meanwhile is refused the same way.
  bool still_held();
  // The descriptor of the folder `name` ("sys" or "data") of the program folder as this lock
  // holds it open, owned by the lock: valid while the lock is held, and reaching that very
  // folder whatever is done to its name. A data folder made after the lock was taken is
  // opened, through the held program folder, when first asked for. -1 when the lock is not
  // held or the folder cannot be opened, and for "data" when the sys folder held is not the one
  // its parent's "sys" gives (a sys folder reached by another name, a bind mount at "libs", has
  // no data folder this lock can know).
  int held_fd(const std::string& name) const;
  // What the user is told at start when the lock is not held; the program then ends.
  std::string start_refusal_text() const;

 private:
  std::uint64_t id_ = 0;        // the process's lock this holder counts in: one per folder
  std::filesystem::path sys_;   // the sys folder as named
  std::filesystem::path file_;  // the lock file as named, not resolved
  State state_ = State::Failed;
  bool counted_ = false;  // whether this holder is counted in the process's lock
  std::string cause_;
};

}  // namespace wb
