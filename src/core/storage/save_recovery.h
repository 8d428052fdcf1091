// Finishing a save that a kill or a power cut interrupted, from what its journal
// (save_journal.h) says. It runs at program start, whenever a save set is opened (and, for its
// own save, by the set's commit), and before a window lists a library (the listings call into
// it first, under the folder's lock), so that nothing shows or counts a library a pending
// journal will change. No journal, or an empty one: nothing to do.
//
// A journal is first judged, touching nothing: is it this folder's, and are its libraries the
// files its save wrote? Judged only by what the save did not write (the lengths and identity
// bytes of each file written in place, each temporary file synced before the journal, the
// whole content of a library to be deleted), never by the bytes of the ranges it wrote, which
// a power cut may leave in any state. One that is not (unreadable, unsound, a file not as the
// save left it) is refused with nothing changed; at start, recover_interrupted_save() sets it
// aside so that saving goes on. Each library is opened once and judged, probed and written
// through that one descriptor (by a set's commit, through the descriptor the set opened), so a
// file put in its place between the judging and the writing is never written.
//
// One that is, is applied whole: a redo journal (today's) writes every new byte and each file's
// new length, renames each temporary file still there over its library and deletes each
// library to be deleted; an earlier build's undo journal in state P puts every old byte back
// and cuts each file to its old length, in state C finishes its renames. Before writing
// anything every file it writes is found writable and the journal synced with its folder; one
// that belongs but cannot be applied now stays as it is, and the next start or set applies it
// again: applying a journal twice writes the same bytes. Before the journal is emptied each
// library's name must still give the file it wrote (none for one deleted), else it stays. A
// library with other names (a hard link from a backup) is written whole, as a new file renamed
// over it: its other names keep what they held. A journal is set aside only when it does not
// belong, never after part of it was applied; one a kill cut short in its own write
// (cut_short) is simply emptied. docs/save-journal.md (§4, §5) gives every state a journal may
// be found in and what the user is told.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/file_identity.h"
#include "core/storage/save_journal.h"
#include "core/storage/store_status.h"

namespace wb {

class WriterLock;

// A library as a save holds it, from its first look at it to its last write: the descriptor
// it was opened by once, in its held folder, never through a link (for reading and writing, or
// for reading alone when it may not be written: `write_error` says why), and its name there.
// Whether it belongs to a save, whether it can be written and the writing itself all go
// through `fd`; its name only tells whether it is still there (the same device and inode) and
// serves a rename over it or its deletion. fd -1: it was missing.
struct HeldLibrary {
  std::string rel;            // "sys/<f>" or "data/<f>"
  HeldFolders::File place;    // its name in its held folder
  int fd = -1;                // owned by whoever opened it
  int write_error = 0;        // errno of its opening for writing; 0 when opened so (or missing)
  // A set's commit: the temporary file it wrote, synced and hashed for this library, as it
  // left it. Its apply takes that file by this identity (its name still gives that very file,
  // unchanged since) instead of reading and hashing it again; a recovery hashes it.
  std::optional<FileIdentity> temp_written{};
};
// Opens `place` so (O_NOFOLLOW, O_NONBLOCK: a FIFO never hangs it). False, with errno, when it
// cannot be opened at all (a missing file is no failure: fd -1).
bool open_held_library(HeldLibrary& library);

// Completes or undoes a save a kill interrupted, with the writer lock already held (by the
// caller's save set, or at start). `read` gets what the
// journal said; Ok with `cause` empty, or IoError with `cause` saying why and nothing changed
// by the step that failed.
// `belongs` (when given) is set when the journal is this folder's and was refused only because
// it cannot be applied now (a library that cannot be written, an I/O error): it must stay.
// `applied` (when given) is set when every library already holds what the journal writes (as
// the file system shows them) and only a folder's sync or the journal's emptying failed.
// `landed` (when given) is set once a library was written by it: a journal that was already in
// its libraries, or one cut short in its own write, is emptied without it.
// `by_set`: a set's commit applying its own journal, just written and synced (not synced
// again): each library is the one the set opened, and one whose name no longer gives it
// (replaced, moved or made since the set looked) makes the journal no longer this folder's,
// before anything is written.
StoreStatus finish_save_locked(const HeldFolders& at, SaveJournal& read, std::string& cause, bool* belongs,
                               bool* applied = nullptr, bool* landed = nullptr,
                               const std::vector<HeldLibrary>* by_set = nullptr);

// Why a library cannot be written now, empty when it can: for one written in place (`in_place`),
// that it was not opened for writing; for one replaced by a rename or deleted, that its folder
// is not writable (and what to do); for both, a file set immutable or append-only. Judged through the library's
// descriptor (`library.fd`, -1 for a missing one); `name` the file as the user is told it. A
// save checks each of its libraries so before its moment, a recovery before it writes anything.
std::string write_refusal(const HeldLibrary& library, bool in_place, const std::string& name);

// Why a save or its recovery stopped: the folder `folder` (as the user knows it) holding a
// library or its temporary file could not be synced (errno `err`), so a rename or a new name
// in it may not be on the disk.
std::string folder_not_synced_text(const std::filesystem::path& folder, int err);
// Why a save stopped at a library (as the user knows it) that is no longer the file it judged:
// moved, replaced or made anew between the check and the write.
std::string replaced_during_save_text(const std::filesystem::path& library);
// Why a save or a recovery stopped with its journal still in place: it could not be emptied.
inline constexpr const char* kJournalNotEmptiedText = "保存记录文件不能清空";

// What a save is told when a journal its set found pending could not be applied
// (finish_save_locked said `cause` and `belongs`; `journal` as the user knows it): what is the
// matter, never "an interrupted save" for a journal that is none. `own_folder`: the journal is
// this program's own folder's (whose lock the program held before the set), which this
// program's next start sets aside; of another folder's the user is told to move that file
// away (whose it is this program cannot tell, and it makes nothing in that folder).
std::string pending_save_refusal(const SaveJournal& read, const std::string& cause, bool belongs,
                                 const std::filesystem::path& journal, bool own_folder);

// Removes ".wbsave-" files in the held folder `dir`: run while the writer lock is held and no
// journal is pending, so none of them belongs to a save that may still happen (a save writes
// its temporary files before its journal, so a kill before the journal leaves them behind).
void remove_stale_set_temps(int dir);
// The same for the sys and data folders, when no journal is pending there, and the temporary
// files of the journal itself ("save.jnl.tmp<hex>", which a first save of a folder cut before
// its journal's rename leaves: that save had not reached its moment).
void remove_stale_set_temps(const HeldFolders& at);

// The folders of the program folder of `journal` as `lock` (held) holds them.
HeldFolders held_save_folders(const WriterLock& lock, const std::filesystem::path& journal);

// At program start: as finish_save_locked under the program's lock, but a save that cannot be
// completed is set
// aside so that later saves can go on: the journal and every ".wbsave-" file of sys and data
// move into a new folder "save.jnl.unfinished-<date>-<time>" in sys (the next free name; a
// temporary file of data becomes "data-wbsave-…"); nothing is deleted and every library stays
// as it is. message() is what the user is told once: which save and what was done with it;
// empty when there was nothing to tell.
struct [[nodiscard]] InterruptedSave {
  enum class Outcome {
    Nothing,    // no journal
    Completed,  // it had reached its moment: rolled forward
    Undone,     // it had not: rolled back, the libraries as before it
    SetAside,   // not this folder's save (unreadable, or its files not as it left them): moved aside
    Kept,       // this folder's save, but it cannot be applied now: the journal stays (journal_file)
    Failed,     // could not be completed nor moved aside: saves stay refused
  };
  Outcome outcome = Outcome::Nothing;
  std::string what;                         // the save, when the journal said
  std::vector<std::string> libraries;       // the libraries it was to write, when readable
  std::string cause;                        // why it could not be completed
  std::filesystem::path set_aside_folder;
  std::filesystem::path journal_file;
  bool newer = false;    // Kept: written by a later build, which alone can finish it
  bool applied = false;  // Kept: the libraries already hold the save; a sync or the emptying failed
  std::string message() const;
};
InterruptedSave recover_interrupted_save(const std::filesystem::path& journal);

}  // namespace wb
