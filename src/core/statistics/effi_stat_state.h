// The statistics window's state without its widgets: the file shown (`cur_file`), the table
// as the grid shows it, the two boxes of the report, the field and value lists of the filter
// and its match list (`tj_jlh`), and the operations of the window's buttons. The window
// mirrors the grid and the boxes; every decision is here so it runs without a window.
//
//   load step:         load_library        (also the reload after a deletion of the library)
//   "打开":            open_file           (a damaged or unreadable file is refused; nothing changes)
//   field chosen:      choose_field        (empties the match list, refills the value list)
//   value chosen:      choose_value        (rebuilds the match list)
//   "执行统计":        run_filter          (false: no condition, the caller asks for one)
//   right click:       deletion_question, then delete_confirmed and reload
//
// Every load empties the match list, so it never names records of another file or of
// earlier contents. The records parsed are kept in the kept place of libraries while the file
// is unchanged (core/storage/kept_keys.h): a load, a field or value choice or a filter, in
// this window or the next one opened, works from them rather than reading and parsing the
// file again. An empty library is deleted on load (the record-store convention); a
// file the user opened is never deleted or written by loading.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/statistics/effi_stat_delete.h"
#include "core/statistics/effi_stat_table.h"

namespace wb {

// The filter field list's text before a field is chosen (the state and the window both set it).
inline constexpr const char* kPickText = "请选择";

class EffiStatState {
 public:
  explicit EffiStatState(std::filesystem::path library);

  const std::filesystem::path& library() const { return library_; }
  std::filesystem::path cur_file;
  StatGrid grid;
  std::string Text1;  // 制表单位, typed by the user
  std::string Text2;  // 制表日期, yyyymmdd
  std::vector<std::string> Combo1_items;
  std::string Combo1_text;  // kPickText until a field is chosen
  std::vector<std::string> Combo2_items;
  std::vector<int> tj_jlh;  // matched record numbers; its size is tj_jls
  // What the last load found damaged in the file it tabulated (the window names it once).
  std::vector<GtYmFinding> findings;

  int tj_jls() const { return static_cast<int>(tj_jlh.size()); }
  bool shows_library() const;

  // The load step: the field list reset and the value list emptied, the library tabulated.
  // Damaged when its length is not whole records (the table then shows its headers only).
  StatFileStatus load_library(const std::string& today);
  // The open button with a chosen file. Damaged, beyond the limit or unreadable: refused,
  // nothing changes.
  StatFileStatus open_file(const std::filesystem::path& file, const std::string& today);
  // The reload after a right click: the library through the load step; another file shown
  // is tabulated again as the open button does.
  StatFileStatus reload(const std::string& today);

  void choose_field(const std::string& field);
  void choose_value(const std::string& value);
  // The filtered table. Without a match list, or when the file shown can no longer be read
  // whole, nothing changes.
  enum class [[nodiscard]] Filter {
    Shown,        // the table shows the matched records
    NoCondition,  // no match list: nothing to show
    Damaged,      // the file is no longer whole records
    IoError,      // the file cannot be read
    OverLimit,    // the file holds more records than the limit now
  };
  Filter run_filter(const std::string& today);

  // The deletion of the confirmed rows from the file shown (see effi_stat_delete.h); `note`
  // (when given) gets what is said beside Deleted when the deletion may not be on the disk,
  // `refusal` (when given) why an IoError deleted nothing (the set's cause, a read-only file),
  // empty when that is not known.
  StatDeleteStatus delete_confirmed(int a, int b, int r, int& removed, std::string* note = nullptr,
                                    std::string* refusal = nullptr);

 private:
  // The records of `file` as read_stat_records gives them, kept in the kept place beside the
  // file's keys (kept_beside, core/storage/kept_keys.h) while the file is unchanged. A parse
  // starts in the memory of the last one let go (effi_stat_state.cpp).
  struct Parsed {
    StatFileStatus status = StatFileStatus::Empty;
    StatRecords records;
    std::optional<FileIdentity> listed;  // the file parsed (RecordKeys::listed), when that could be told
    std::vector<GtYmFinding> findings;
    Parsed();
    ~Parsed();
  };
  const Parsed& parsed(const std::filesystem::path& file);
  StatFileStatus tabulate(const std::filesystem::path& file, const std::string& today, bool refuse_damaged);
  std::filesystem::path library_;
  std::shared_ptr<const Parsed> parsed_;  // the last parse asked for, held while it is used
};

}  // namespace wb
