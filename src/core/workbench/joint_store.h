// The main window's "数据入库" of a joint test: its card (sys/Sgt.dat), its electric record
// (sys/Dnt.dat) and, from the energy view, its power/balance summary (sys/DlPh.dat) stored as one
// save: all of them or none, even after a kill or a power cut half way.
#pragma once

#include <filesystem>
#include <string>

#include "core/common/paths.h"
#include "core/records/dlph_record.h"
#include "core/workbench/test_libraries.h"
#include "core/workbench/test_state.h"

namespace wb {

struct [[nodiscard]] JointStoreResult {
  LibStatus status = LibStatus::Ok;
  // The library that refused the test (status not Ok); empty when the set refused at its opening
  // or its commit, whose cause (`refusal`) then names what refused.
  std::filesystem::path library;
  std::string refusal;            // why nothing was stored, for the message (cause_note); may be empty
  std::string note;               // stored, but not all of it sure to be on the disk yet (SaveSet::note)
};

// Stores the shown joint test (built by Pow_Sgt_Dat_Prep) in one save set on the program
// folder's journal: each library's room for its key checked first (library_full_text), then
// sgt_save_new, Pow_save_new and, with `summary`, Save_DlPh_Pow through DlPh_Rec, each
// counting and finding inside the set. When any library refuses (read-only, damaged, full, a
// save left unfinished that cannot land, the folder held by another workbench) nothing of the
// test is stored and `library` and `refusal` say which and why.
JointStoreResult store_joint_test_records(const ProgramFolder& prog, TestState& st, DlPhRecord& DlPh_Rec,
                                          bool summary);

}  // namespace wb
