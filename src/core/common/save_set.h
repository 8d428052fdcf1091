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

// The one way into a write through a set: runs `body`, the writes of one change of `library`
// (RecordStore writes and deletions, or a rewrite of the file its own way):
//   - inside the open set when there is one: the body's writes join it;
//   - else inside a set of its own on the journal of `library` (sys/save.jnl of its program
//     folder), or on `program_journal` when one is given: the folder's writer lock is held and
//     a save left unfinished is applied before the body reads anything, and the set is
//     committed after it. A library the user chose elsewhere, written under a program folder's
//     journal, is rewritten whole and alone, under that folder's lock. `body` is not run when
//     the set cannot be opened (IoError). `what` names the save for the user should it ever
//     be set aside;
//   - else (no *.dat directly in the sys or data folder of a program folder, no program
//     journal given) as it is, alone: such a library has no journal.
// `refusal` (when given) gets the set's cause when the set refused, empty otherwise (a failure
// of the body itself included).
StoreStatus write_as_save(const std::filesystem::path& library, std::string what,
                          const std::function<StoreStatus()>& body, std::string* refusal = nullptr,
                          const std::filesystem::path& program_journal = {});
// Whether write_as_save writes `library` through `journal` (sys/save.jnl of a program folder)
// by the library's own rule, so that a save of several libraries there can take it with the
// others. A library chosen elsewhere is read and rewritten alone, but a save of several
// refuses it.
bool joins_save_sets(const std::filesystem::path& library, const std::filesystem::path& journal);
// The name of a deletion of records from `library` in a set of its own: "“<file>”的记录删除".
std::string records_deletion_what(const std::filesystem::path& library);

// An all-or-nothing save (see the top of this file). Open one on the stack
// around the RecordStore writes of one save, then commit(); a set left uncommitted writes
// nothing. Sets do not nest: while one is open, current() names it, and write_as_save joins
// it rather than opening one of its own. `what` names the save for the user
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

}  // namespace wb
