// Finishing or undoing a save that a kill or a power cut interrupted, from what its journal
// (save_journal.h) says. It runs before anything reads the libraries: at program start and
// whenever a save set is opened. No journal, or an empty one: nothing to do. A prepared
// journal whose one write a kill cut short (whole 4 kB pages, ending before its last field)
// is emptied: its save wrote nothing yet. State P: the save never happened (roll back): its
// temporary files are removed, and each patched file gets its old bytes back at every patch
// and is cut to its old length (an append undone), then synced. A rollback undoes only what
// its save can have done: each patch must hold its old bytes, its new bytes, or a write torn
// between 512-byte sectors with a sector still old; appended bytes reaching the new length
// must be the new ones; and a file whose identity covers no byte (an old length of 0, or
// patches over all of it; saves write such files whole) must hold all its old or all its new
// bytes. State C: every temporary file still there is renamed over its library (roll
// forward); a library whose temporary file is gone must already hold the recorded content; a
// patched file must have its new length and the new bytes at every patch. A patched file whose
// identity does not match (another file put in its place) or whose length fits neither
// state, a temporary file or library that matches neither, or a journal that does not read
// back whole, makes the roll fail and nothing is changed; the failure is reported, never
// taken for success. Every file is checked before any is changed. At start,
// recover_interrupted_save() sets such a save aside instead, so that saving goes on.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/common/save_journal.h"
#include "core/common/store_status.h"

namespace wb {

// Completes or undoes a multi-file save a kill interrupted. Ok when there was none or it was
// rolled forward or back; IoError when it could not be (nothing changed then) or when the
// folder's writer lock is not held (another process holds it, or it cannot be taken).
StoreStatus finish_interrupted_save(const std::filesystem::path& journal);

// The same with the writer lock already held (by the caller's save set). `read` gets what the
// journal said; Ok with `cause` empty, or IoError with `cause` saying why and nothing changed
// by the step that failed.
StoreStatus finish_save_locked(const std::filesystem::path& journal, SaveJournal& read, std::string& cause);

// At program start: as finish_interrupted_save, but a save that cannot be completed is set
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
    SetAside,   // could not be completed; moved aside (set_aside_folder)
    Failed,     // could not be completed nor moved aside: multi-file saves stay refused
  };
  Outcome outcome = Outcome::Nothing;
  std::string what;                         // the save, when the journal said
  std::vector<std::string> libraries;       // the libraries it was to write, when readable
  std::string cause;                        // why it could not be completed
  std::filesystem::path set_aside_folder;
  std::string message() const;
};
InterruptedSave recover_interrupted_save(const std::filesystem::path& journal);

}  // namespace wb
