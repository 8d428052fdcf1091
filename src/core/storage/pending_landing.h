// Landing a save left unfinished before a library is read outside any save set, so that no
// window lists, finds or counts a state that a pending journal will change (a program killed at
// its save's moment, this program's own journal whose sync failed for a moment).
#pragma once

#include <filesystem>
#include <string>

#include "core/common/services.h"

namespace wb {

// When the journal of `library`'s program folder (program_journal_of, save_set.h) names a save
// still to be finished, opens a save set on it that writes nothing: its opening lands the save
// under the folder's writer lock, as every set's opening does. With no save pending it costs
// one look at the journal's size. Inside an open set it does nothing (the set landed it when it
// opened). Empty when nothing is pending any more; otherwise why it could not land (another
// program holds the folder and will land its own save, the journal cannot be applied now): the
// library is then read as it is, and a deletion of what was listed checks its records inside
// its own set.
std::string land_pending_save(const std::filesystem::path& library);

// A pending save that could not land (its journal cannot be applied now: a read-only medium, a
// journal of a newer build) leaves the library listed without it: the window that listed says
// so (title kSaveTitle), once for that journal as it stands, by calling this after it listed.
// A folder another workbench holds is not said: that workbench lands its own save.
void say_unlanded_note(MessageService& msg);
// The journal `journal` as it stands now was just told of beside "saved" (a save whose journal
// could not be synced or applied: SaveSet::note): a listing right after that cannot land it says
// nothing more of it.
void journal_state_said(const std::filesystem::path& journal);

}  // namespace wb
