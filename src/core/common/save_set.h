// An all-or-nothing save of one or more libraries (a test's efficiency record, its summary and
// its well base record; a balance record with its well base and summary records), so that the
// program sees all of them changed or none, even after a kill or a power cut half way:
//   1. While the set is open, RecordStore gathers its changes in memory instead of writing
//      them: the records written to each file (offset and bytes: "patches"), the whole new
//      content of a file it rewrites (a deletion, a new file), or the deletion of a library
//      whose last record goes. Reads of a gathered file go through the set and see the
//      changes. The set holds the program folder's writer lock (writer_lock.h) from its
//      opening to its end, and finishes a save left unfinished (save_recovery.h) before
//      anything is read.
//   2. commit() writes and syncs each file rewritten whole into a temporary file beside it
//      (".wbsave-" and 16 random hexadecimal digits) and syncs their folders, then writes the
//      redo journal (save_journal.h) into the empty journal file and syncs it: that is the
//      save's moment. Any failure before it leaves every library as it was. After it the
//      journal is applied as a recovery applies it (each library written in place and
//      synced, each rename and deletion followed by a sync of its folder), and the journal is
//      emptied. A step of that which fails leaves the journal as it is: the save is still
//      reported saved (note() says what is left), and the next set or start applies it.
//   Every file is acted on in the folders the lock holds (SaveFolders), never by name.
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
#include <string>
#include <utility>
#include <vector>

#include "core/common/record_keys.h"
#include "core/common/store_status.h"
#include "core/common/writer_lock.h"

namespace wb {

class RecordStore;

// The journal a record write of `library` goes through: sys/save.jnl of its program folder;
// none for a file that is not directly in the sys or data folder of a program folder (a
// library the user chose elsewhere, which is rewritten whole).
std::optional<std::filesystem::path> journal_of(const std::filesystem::path& library);
// Whether `library` is one a save set on `journal` (sys/save.jnl of a program folder) can
// write with other libraries: a "*.dat" directly in that folder's sys or data folder. A
// library chosen elsewhere is read and rewritten alone, but a save of several refuses it.
bool joins_save_sets(const std::filesystem::path& library, const std::filesystem::path& journal);

// Runs `body`, a deletion that rewrites the library `path`, as every deletion of a library
// runs: outside any open set, inside a set of its own, so that a save a kill cut short is
// finished (or undone) before the file is read and rewritten, and the folder's writer lock
// is held. A file that is no library of a program folder (one chosen elsewhere) runs it as
// it is. IoError, `body` not run, when the set cannot be opened.
// `refusal` (when given) gets the set's cause when it failed, empty otherwise.
StoreStatus under_library_set(const std::filesystem::path& path, const std::function<StoreStatus()>& body,
                              std::string* refusal = nullptr);


// An all-or-nothing save (see the top of this file). Open one on the stack
// around the RecordStore writes of one save, then commit(); a set left uncommitted writes
// nothing. Sets do not nest: while one is open, current() names it, and code that opens
// its own set only when none is open joins the caller's. `what` names the save for the user
// should it ever have to be set aside.
class SaveSet {
 public:
  explicit SaveSet(std::filesystem::path journal, std::string what = {});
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
  // Whether the set holds changes of `path`.
  bool gathered(const std::filesystem::path& path) const;
  // The length of `path` with the gathered changes; false when the set holds none.
  bool gathered_length(const std::filesystem::path& path, std::uint64_t& length) const;
  // Bytes [offset, offset + out.size()) of `path` with the gathered changes; IoError past
  // its end or when the file cannot be read.
  StoreStatus read_gathered(const std::filesystem::path& path, std::uint64_t offset,
                            std::vector<std::uint8_t>& out) const;
  // The whole content of `path` with the gathered changes (the file as it is when none).
  StoreStatus gathered_content(const std::filesystem::path& path, std::vector<std::uint8_t>& out) const;
  // The patches gathered for `path`, by offset, when the set writes it in place; null when it
  // holds no changes of it or rewrites it whole.
  const std::vector<WrittenBytes>* gathered_patches(const std::filesystem::path& path) const;
  // Gathers the whole new content of `path` (it replaces any patches gathered before).
  void gather(const std::filesystem::path& path, std::vector<std::uint8_t> content);
  // Gathers the deletion of `path` (a library whose last record goes): read through the set it
  // is an empty file that does not exist; the commit deletes it.
  void gather_removal(const std::filesystem::path& path);
  bool removed(const std::filesystem::path& path) const;
  // After a commit that reached its moment but could not apply all of it (the journal stays
  // and the next set or start applies it): what the user is told beside "saved". Else empty.
  const std::string& note() const { return note_; }
  // Gathers `bytes` to be written at `offset` of `path`, at most at its (gathered) end.
  // A file that does not exist yet is gathered whole. IoError when `path` is no regular
  // file or the offset lies past the end.
  StoreStatus patch(const std::filesystem::path& path, std::uint64_t offset, const std::vector<std::uint8_t>& bytes);

 private:
  struct File {
    std::filesystem::path path;
    bool whole = true;
    std::vector<std::uint8_t> content;  // whole: the new content
    // patched: the file's length when first patched, its length now, the patches by offset
    // (none overlapping or touching another).
    std::uint64_t base_length = 0, length = 0;
    std::vector<WrittenBytes> patches;
    bool removed = false;  // whole, and to be deleted rather than written
  };
  File* find(const std::filesystem::path& path);
  const File* find(const std::filesystem::path& path) const;
  StoreStatus commit_one_whole(const File& f);
  StoreStatus fail(std::string cause);
  std::filesystem::path journal_;
  std::string what_;
  std::vector<File> files_;
  std::optional<WriterLock> lock_;
  StoreStatus opened_ = StoreStatus::Ok;
  std::string cause_;
  std::string note_;
  bool registered_ = false;
};

// Removes record r of `store` under the rule of a save: through a SaveSet on `journal`, so
// that an interrupted save is finished first and nothing is written past one that cannot be
// or past another copy of the program on the folder. `cause` gets the set's reason when
// the set refused (empty for a failure of the library itself).
StoreStatus remove_as_save(RecordStore& store, std::size_t r, const std::filesystem::path& journal,
                           std::string what, std::string& cause);

}  // namespace wb
