// Deleting records from an efficiency file through the statistics table.
//
// The user selects grid rows and confirms; exactly the records those rows show are removed,
// each the record shown: the record at the row's number, parsed as the table parses it, must
// show every cell of the row and its test date (so two tests of one well at one date are told
// apart by what they hold); a row another record of the table shows alike (twins, told apart by
// nothing the table shows) only while the file is as tabulated (StatGrid::listed,
// SaveSet::as_listed). When one does not, nothing is removed. The file is rewritten whole through
// a save set (save_through_set), as every deletion of records is, so a failure leaves the
// original file untouched.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/common/messages.h"
#include "core/statistics/effi_stat_table.h"

namespace wb {

// The question before a deletion: a = b names the current row r, otherwise the range.
// delete_records_question (messages.h): "确实要删除 4号记录吗?", "确实要删除 3至 5号记录吗?".
std::string stat_delete_question(int a, int b, int r);
inline constexpr const char* kStatDeleteTitle = kWarningTitle;

// The confirmed rows: row r alone when a = b, else rows a..b (in either order). Rows that show
// no record (headers, average, emptied rows, beyond the grid) are left out.
std::vector<int> stat_confirmed_rows(const StatGrid& g, int a, int b, int r);

enum class [[nodiscard]] StatDeleteStatus {
  Deleted,    // `removed` records gone, the file rewritten
  Nothing,    // no confirmed row shows a record: the file is not touched
  Changed,    // a record is no longer where the table showed it: nothing removed
  Damaged,    // the file is not whole records: nothing removed
  IoError,    // reading or rewriting failed: the file is as it was
};
// Message shown for Changed.
inline constexpr const char* kStatChangedText = "文件内容已改变,请重新统计后再删除!";
// IoError is shown as records_not_deleted_text (messages.h).

// Removes the records that `rows` of `g` (stat_confirmed_rows) show from `file`, inside the open
// save set (none open: IoError): each chosen record read as the set holds it and compared with
// its row (Changed when one differs: another window, another program or a save left unfinished
// moved it), the deletion gathered (SaveSet::drop). A file emptied by the deletion stays, empty.
StatDeleteStatus delete_stat_records(const std::filesystem::path& file, const StatGrid& g, const std::vector<int>& rows,
                                     int& removed);

}  // namespace wb
