// An all-or-nothing save of one or more libraries (a test's efficiency record, its summary and
// its well base record; a balance record with its well base and summary records), so that the
// program sees all of them changed or none, even after a kill or a power cut half way. Every
// write of a library (a record written, records deleted, an emptied library removed) runs
// inside one, entered by save_through_set (below), and none writes a library by name:
//   1. While the set is open, RecordStore gathers its changes in memory instead of writing
//      them: the records written to each file (offset and bytes: "patches"), the whole new
//      content of a file it rewrites (a new file), the records a deletion keeps (ranges of the
//      file as opened, read only when needed), or the deletion of a library whose last record
//      goes. Reads of a gathered file go through the set and see the changes. The set holds
//      the program folder's writer lock (writer_lock.h) from its opening to its end, and
//      finishes a save left unfinished (save_recovery.h) before anything is read.
//   2. commit() goes through its libraries as steps of one entry each: it makes each one's
//      journal entry from the descriptor the set opened it by (refusing, with nothing written,
//      a library that cannot be written, that lies in another program folder or that is not as
//      the set opened it), writes and syncs each file rewritten whole into a temporary file
//      beside it (".wbsave-" and 16 random hexadecimal digits; its hash for the journal taken
//      as it is written) and syncs their folders, checks the names and the libraries again,
//      then writes
//      the redo journal (save_journal.h, read back first: one the reader would refuse is
//      refused here) into the empty journal file and syncs it: that is the save's moment. Any
//      failure before it leaves every library as it was. After it the journal is applied as a
//      recovery applies it, through the set's descriptors (each library written in place and
//      synced, each rename and deletion followed by a sync of its folder; each temporary file
//      taken by its identity as the set wrote it, not read again), and the journal is emptied.
//      Should the apply find a library no longer the one the set opened (its name now gives
//      another file) or not as the set gathered it (longer, other bytes where it writes, other
//      times: another writer's change up to this last check; one after it is lost, as no lock
//      stops a writer that ignores it), nothing has been written: the journal is emptied and
//      the save said not made. A later step that fails leaves the journal as it is: the save is
//      still reported saved (note() says what is left), and the next set or start applies it.
//   One handle per library: a library is opened once, at its first use in the set, from the
//   folder the lock holds (never through a link), and that descriptor serves its count, its
//   keys, its reads, its identity and its commit, the apply included. A library belongs to the
//   set's program folder by what its folder is (the held sys or data folder, by device and
//   inode), whatever path names it. The names the windows save by (the program folder's,
//   data's and sys's) must give the folders held when the set opens and again just before its
//   moment, as must each library's name give the file the set opened; when one no longer does
//   (moved, renamed or replaced while the program runs) the save is refused and says so.
//   Every file is acted on in the held folders.
//   docs/save-journal.md lists the steps and their syncs; power_cut_test.cpp recovers every
//   state a power cut may leave.
// ".wbsave-" files are removed when a set next writes into their folder, the writer lock held
// and no journal pending, so none of them can belong to a live save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/storage/file_identity.h"
#include "core/storage/kept_keys.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_recovery.h"
#include "core/storage/store_status.h"
#include "core/storage/writer_lock.h"

namespace wb {

// The one way into a write of libraries: runs `body` (the counts, finds and writes of one
// change) inside a save set, and commits the set when the body returns Ok:
//   - inside the open set when there is one: the body's writes join it, its opener commits;
//   - else inside a set of its own on `journal` (sys/save.jnl of a program folder: its writer
//     lock held and a save left unfinished applied before the body reads anything), committed
//     after it. No journal (std::nullopt: program_journal_of found no program folder) makes
//     a set of no program folder, for a library the user chose elsewhere: no lock, no
//     journal; its commit rewrites (or deletes) that one library alone, whole, through a
//     temporary file and a rename.
// Inside, every write of a library goes through the set (RecordStore's writes and deletions,
// SaveSet::gather, drop, gather_removal), never by name. `body` is not run when the set cannot be
// opened, and nothing is written when it returns other than Ok. `what` names the save for the
// user should it ever be set aside.
// `refusal` (when given) gets the set's cause when the set refused (at its opening or its
// commit), empty otherwise (a failure of the body itself included).
// `note` (when given) gets what the set's commit says beside "saved" (SaveSet::note): done,
// but not all of it sure to be on the disk yet; empty otherwise.
StoreStatus save_through_set(const std::optional<std::filesystem::path>& journal, std::string what,
                             const std::function<StoreStatus()>& body, std::string* refusal = nullptr,
                             std::string* note = nullptr);
// The journal of the program folder `library` lies in, decided by what its folder is, never by
// its name: a folder of a program folder this program holds (held_folder_of, writer_lock.h);
// else the folder as it really is (links resolved): one that bears the program's mark (the
// writer lock's file, which every start makes; a "save.jnl" alone is none) is a sys folder
// whatever it is called (a bind mount at "libs", "SYS" on a medium that ignores case) and its
// own save.jnl serves it; one that is the very folder its parent's "data" gives, beside a
// marked sys folder its parent's "sys" gives, is that program folder's data folder. A library
// of another program folder that another program holds is then refused. A folder merely named
// "sys" or "data" is none, and so is a data folder reached alone by another name (it bears no
// mark): std::nullopt (no program folder), a library one chose elsewhere, which its set of no
// program folder writes alone.
std::optional<std::filesystem::path> program_journal_of(const std::filesystem::path& library);
// Whether `library`'s own journal is `journal` (sys/save.jnl of a program folder), so that a
// save of several libraries there can take it with the others. A library chosen elsewhere is
// read and rewritten alone, but a save of several refuses it.
bool joins_save_sets(const std::filesystem::path& library, const std::filesystem::path& journal);
// What a save is told beside "saved" when its journal is in place but could not be synced
// (errno `err`), so no library was written: the next set or start completes it, unless the
// file system turned read-only (EROFS), when the save may be lost whatever happens and the
// user is told what to do.
std::string journal_not_synced_note(const std::filesystem::path& journal, int err);

// The name of a deletion of records from `library` in a set of its own: "“<file>”的记录删除".
std::string records_deletion_what(const std::filesystem::path& library);

// An all-or-nothing save (see the top of this file). Opened and committed by save_through_set
// (tests open one themselves); a set left uncommitted writes nothing. Sets do not nest: while
// one is open, current() names it, and save_through_set joins it rather than opening one of
// its own. No `journal`: a set of no program folder (save_through_set). `what` names the
// save for the user should it ever have to be set aside.
class SaveSet {
 public:
  explicit SaveSet(std::optional<std::filesystem::path> journal, std::string what = {});
  ~SaveSet();
  SaveSet(const SaveSet&) = delete;
  SaveSet& operator=(const SaveSet&) = delete;

  // Whether an interrupted save could be finished when the set was opened, and the folder's
  // writer lock taken; when not, commit() writes nothing and fails. commit() refuses too when
  // the lock is lost (WriterLock::still_held).
  StoreStatus opened() const { return opened_; }
  // Writes every gathered file or none. Ok also when nothing was gathered.
  StoreStatus commit();
  // Why opened() or commit() failed, for the user's message (no final full stop).
  const std::string& cause() const { return cause_; }

  static SaveSet* current();

  // The libraries as the set sees them. A library is opened once, at its first use in the set,
  // and that descriptor serves every count, read, key and check of it and its commit: one whose
  // folder is the set's held sys or data folder (that very folder, by any path) from the folder
  // the writer lock holds (never through a link), any other by its name, which the commit
  // writes only when it lies in no program folder and is the set's one library.
  // Each read shows the set's changes.
  // Whether the library exists (as changed by the set): Ok with `exists` set or clear;
  // IoError when it cannot be opened or is no regular file (neither there nor missing).
  StoreStatus exists(const std::filesystem::path& path, bool& exists);
  // Its length; 0 for a missing library. IoError when it cannot be opened or is no regular file.
  StoreStatus length(const std::filesystem::path& path, std::uint64_t& length);
  // Bytes [offset, offset + out.size()); IoError past its end or when it cannot be read.
  StoreStatus read(const std::filesystem::path& path, std::uint64_t offset, std::vector<std::uint8_t>& out);
  // The whole content (empty for a missing library).
  StoreStatus content(const std::filesystem::path& path, std::vector<std::uint8_t>& out);
  // The `fields` of every record of `record_length` bytes, as the set changes them: the
  // library's kept keys (kept_record_keys of the open library) with the records the set writes
  // laid over them. Damaged for a length that is not a whole number of records.
  StoreStatus keys(const std::filesystem::path& path, std::size_t record_length, std::span<const KeyField> fields,
                   KeptKeys& out);
  // Whether the library, as the set opened it and unchanged by it, is the file `listed`.
  bool as_listed(const std::filesystem::path& path, const FileIdentity& listed);

  // Gathers the whole new content of `path` (it replaces any patches gathered before).
  StoreStatus gather(const std::filesystem::path& path, std::vector<std::uint8_t> content);
  // Gathers `path` without the records whose `gone` entry is true (records of `record_length`
  // bytes from the first; the records kept move down in order): a deletion. Of a library the
  // set has not changed, the new content is the kept records' ranges of the file as the set
  // opened it, read only when the commit writes them into its temporary file (or a read or
  // change of it within the set needs them). Damaged when the library is not whole records.
  StoreStatus drop(const std::filesystem::path& path, std::size_t record_length, const std::vector<bool>& gone);
  // Gathers the deletion of `path` (a library whose last record goes): read through the set it
  // is an empty file that does not exist; the commit deletes it.
  StoreStatus gather_removal(const std::filesystem::path& path);
  // After a commit that reached its moment but could not apply all of it (the journal stays
  // and the next set or start applies it): what the user is told beside "saved". Else empty.
  const std::string& note() const { return note_; }
  // Why the last library the set could not open or read was not (a link or a folder in its
  // place, no permission, a read that failed: "… 未能读取（磁盘读写出错）"), for the user; empty
  // when the last use of a library went well.
  const std::string& unread() const { return unread_; }
  // Gathers `bytes` to be written at `offset` of `path`, at most at its (gathered) end.
  // A file that does not exist yet is gathered whole. IoError when `path` is no regular
  // file or the offset lies past the end.
  StoreStatus patch(const std::filesystem::path& path, std::uint64_t offset, const std::vector<std::uint8_t>& bytes);

 private:
  struct File {
    std::filesystem::path path;  // absolute, normal: as callers name it
    // The library as opened at its first use (fd -1 when it was missing); `held.rel` "sys/<f>"
    // or "data/<f>" of the set's program folder, empty for any other (opened by its name).
    HeldLibrary held;
    // Not in the set's program folder: the journal of the program folder it lies in, if any.
    std::optional<std::filesystem::path> own_journal;
    std::optional<FileIdentity> identity;  // of the open library, when opened
    bool changed = false;        // the set holds changes of it (below)
    bool whole = true;
    std::vector<std::uint8_t> content;  // whole: the new content
    // whole, a deletion's (drop): the new content is these ranges (offset, length) of the file
    // as opened, one after another, instead of `content`.
    bool in_ranges = false;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> kept;
    // patched: the file's length when opened, its length now, the patches by offset
    // (none overlapping or touching another).
    std::uint64_t base_length = 0, length = 0;
    std::vector<WrittenBytes> patches;
    bool removed = false;  // whole, and to be deleted rather than written
  };
  struct Step;
  // The library `path` as the set holds it, opened at its first use; null (`st` IoError) when
  // it cannot be opened or is no regular file.
  File* library(const std::filesystem::path& path, StoreStatus& st);
  // "sys/<f>" or "data/<f>" when `path`'s folder is the set's held sys or data folder
  // (held_folder_of); else empty.
  std::string held_rel(const std::filesystem::path& path) const;
  // Why a library outside the set's held folders is not written with the others.
  std::string outside_refusal(const File& f) const;
  // The commit's phases, each of one library (save_set.cpp): its journal entry made (`out`
  // none when there is nothing to write; empty answer, or why the save is refused), its
  // temporary file written, the apply of all; undo removes the temporary files written.
  std::string gather_step(File& f, std::optional<Step>& out);
  std::string write_temp(Step& s);
  StoreStatus apply(std::vector<Step>& steps);
  StoreStatus undo(std::vector<Step>& steps, std::string why);
  File* find(const std::filesystem::path& path);
  // The whole content of `f` with its changes.
  StoreStatus content_of(const File& f, std::vector<std::uint8_t>& out) const;
  // The length of `f` with its changes.
  static std::uint64_t length_of(const File& f);
  // A deletion's ranges of `f` read into its content (before a change that needs it whole).
  StoreStatus read_ranges(File& f) const;
  // Why the name of `f` in its held folder no longer gives the file the set opened; empty
  // while it does.
  std::string moved_refusal(const File& f) const;
  // Why the library of `s` is no longer as the set opened it and gathered its entry: its name
  // gives another file (moved_refusal), or its length, its times or the bytes its patches
  // overwrite are not as they were (someone else's change); empty while it is.
  std::string not_as_gathered(const Step& s) const;
  StoreStatus commit_one_whole(const File& f);
  // IoError, unread() saying that `f`'s read failed (its cause in errno).
  StoreStatus read_failed(const File& f);
  StoreStatus fail(std::string cause);
  std::optional<std::filesystem::path> journal_;  // none: a set of no program folder
  std::string what_;
  std::vector<File> files_;
  std::optional<WriterLock> lock_;
  // The hold of the folder of the first library in no program folder, which the set may write
  // alone, from that library's first use to the set's end; the folder as named.
  std::optional<FolderHold> hold_;
  std::filesystem::path held_folder_;
  StoreStatus opened_ = StoreStatus::Ok;
  std::string cause_;
  std::string note_;
  std::string unread_;
  bool registered_ = false;
  HeldFolders folders_;  // the held folders, when the set opened
};

}  // namespace wb
