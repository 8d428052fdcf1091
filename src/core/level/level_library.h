// The level library sys/Dym.dat: fixed records of 20131 bytes numbered from 1, keyed by
// well name and test date compared after Trim_Blank_Nul on both sides. Saving a key that
// is there overwrites its record, otherwise appends. Deleting rewrites the library through
// its save set (record_store.h); a library found empty when it is listed is deleted. A library that is not a whole number of records is damaged: it is
// reported and never written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/listing_texts.h"
#include "core/common/paths.h"
#include "core/storage/kept_keys.h"
#include "core/storage/record_limit.h"
#include "core/storage/record_store.h"
#include "core/level/dym_record.h"

namespace wb {

inline constexpr const char* kDymFile = "Dym.dat";

struct LevelLibraryRow {
  std::string well_name;  // as stored, padding included
  std::string test_date;
};

// The rows of the grid packed: every record's well and test texts (decoded, padding kept)
// back to back in one block, so a library at the limit lists without a string a row.
using LevelListing = KeyListing;

class LevelLibrary {
 public:
  explicit LevelLibrary(const ProgramFolder& folder);
  const std::filesystem::path& path() const { return store_.path(); }
  // Why the last save or deletion was refused before it wrote anything (RecordStore::refusal).
  const std::string& refusal() const { return moved_.empty() ? store_.refusal() : moved_; }

  // The rows of the grid (load_grid_dat), reading only the key bytes of each record. An
  // empty file is deleted; a missing one lists nothing; one of more records than the limit
  // is refused (OverLimit) and lists nothing.
  LimitedStatus list(std::vector<LevelLibraryRow>& rows) const;
  // The same rows packed, kept while the library is unchanged (kept_record_keys): the grid
  // filled again after a save or a load lists from them. Never null. `keys` (when given) gets
  // the kept keys they were made from: what a deletion by row checks (remove).
  LimitedStatus listing(std::shared_ptr<const LevelListing>& out, KeptKeys* keys = nullptr) const;
  StoreStatus read(int record, DymRecord& out) const;
  // Save_Level_Data: `record` receives the number written. A new key in a library that
  // holds the limit is refused (Full), as is any save into a file beyond it (OverLimit).
  LimitedStatus save(const DymRecord& rec, int& record);
  // sd_dat_save: one marker (x in picture points, stored x 1.2).
  // `test` (when given: the window's test, well and date as it holds them) must be the record's
  // key inside the update's set, or nothing is written (refusal() kLevelRecordMovedText): another
  // window or program deleted a record before it since the test was linked to its number.
  StoreStatus save_marker(int record, LevelMarker m, float x, const LevelLibraryRow* test = nullptr);
  // ym_fs_save: the level depth and method, with the sound speed the method used.
  StoreStatus save_level(int record, float depth, std::int16_t method, float speed,
                         const LevelLibraryRow* test = nullptr);
  // sc_num: removes record `record` while it is the record shown: the grid's row of the list
  // made from `listed` (listing's keys), its key as stored (listed_records), checked inside the
  // deletion's set (RecordStore::remove_shown; refusal() says why it was not); an emptied
  // library stays as a file of length 0.
  StoreStatus remove(int record, const KeptKeys& listed);
  // After a save, a marker's or the level's update, or a remove() that was done: what is said
  // beside it when not all of it is sure to be on the disk (RecordStore::note; of a deletion,
  // records_deleted_note_text); empty when it is.
  const std::string& note() const { return store_.note(); }

 private:
  template <class Change>
  StoreStatus update(int record, const LevelLibraryRow* test, Change change);
  RecordStore store_;
  std::string moved_;  // why the last update found another test at its number
};

// Why a marker's or the level's update wrote nothing: the test's record number now names
// another test's record.
inline constexpr const char* kLevelRecordMovedText =
    "库中该记录号已是另一次测试的记录（另一窗口或另一程序删除了记录）；请在主库中重新选定这次测试后再保存";

// The record link after record `removed` was deleted: cleared (0) when it was the linked
// one, one lower when an earlier one went.
std::int16_t cur_rec_after_delete(std::int16_t cur_rec, int removed);

// The delete confirmation naming the row's key: "确实要删除 3号记录吗?\n井号：W1\n测试日期：200701020304"
// (a blank in the sign's place).
std::string delete_question(int record, const LevelLibraryRow& shown);

}  // namespace wb
