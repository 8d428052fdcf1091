// What the program's next start does to a save a kill interrupted, for the tests that kill or
// cut a save and look at the libraries after: the folder's writer lock taken, the journal
// applied (or undone, for an earlier build's journal in state P), the stale temporary files of
// sys and data removed.
#pragma once

#include <filesystem>
#include <string>

#include "core/storage/durable_file.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_recovery.h"
#include "core/storage/store_status.h"
#include "core/storage/writer_lock.h"

namespace wb::test {

// Ok when there was no save pending or it was rolled forward or back; IoError when it could not
// be (nothing changed then) or when the folder's writer lock is not held.
inline StoreStatus finish_interrupted_save(const std::filesystem::path& journal) {
  const WriterLock lock(folder_of(journal));
  if (!lock.held()) return StoreStatus::IoError;
  SaveJournal read;
  std::string cause;
  const HeldFolders at = held_save_folders(lock, journal);
  const StoreStatus st = finish_save_locked(at, read, cause, nullptr);
  remove_stale_set_temps(at);
  return st;
}

}  // namespace wb::test
