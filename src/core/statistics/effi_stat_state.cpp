#include "core/statistics/effi_stat_state.h"

#include <mutex>
#include <tuple>

#include "core/common/file_errors.h"
#include "core/common/messages.h"
#include "core/common/paths.h"
#include "core/records/gt_ym_record.h"
#include "core/storage/kept_keys.h"
#include "core/storage/record_store.h"
#include "core/storage/save_set.h"

namespace wb {

namespace {

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  return a.lexically_normal() == b.lexically_normal();
}

// The records of the last parse let go (the kept place drops it when its file changes, or
// keeps none of a file it could not read), emptied with their memory kept for the next parse.
// A parse at the record limit takes some 14 MB, let go at the next first open, just before
// the new parse: freed there, it lay under the memory the closed window had freed at the
// heap's top, the two together went back to the system (glibc trims a free top past its
// threshold), and the next parse and the window's table faulted them in again page by page.
struct SpareRecords {
  std::mutex m;
  StatRecords records;
};
SpareRecords& spare() {
  static auto* s = new SpareRecords;  // never destroyed: a parse may be let go at exit
  return *s;
}

}  // namespace

EffiStatState::Parsed::Parsed() {
  const std::lock_guard lock(spare().m);
  records = std::move(spare().records);
}

EffiStatState::Parsed::~Parsed() {
  records.clear();
  const std::lock_guard lock(spare().m);
  spare().records = std::move(records);
}

EffiStatState::EffiStatState(std::filesystem::path library) : cur_file(library), library_(std::move(library)) {}

bool EffiStatState::shows_library() const { return same_file(cur_file, library_); }

const EffiStatState::Parsed& EffiStatState::parsed(const std::filesystem::path& file) {
  std::shared_ptr<Parsed> fresh;
  KeptKeys keys;
  const auto parse = [&] {
    fresh = std::make_shared<Parsed>();
    fresh->listed = keys ? keys->listed : std::nullopt;  // taken before the parse reads the file
    fresh->status = read_stat_records(file, fresh->records, &fresh->findings);
    // A file that could not be read is looked at again every time.
    return fresh->status == StatFileStatus::IoError ? nullptr : fresh;
  };
  // Kept beside the keys of no field: what is made of whole records is dropped by any write.
  if (kept_record_keys(file, kGtYmRecordSize, {}, keys) == StoreStatus::Ok && keys->exists) {
    std::shared_ptr<const Parsed> kept = kept_beside<Parsed>(keys, "statistics records", parse);
    parsed_ = kept ? std::move(kept) : std::move(fresh);
  } else {
    parse();
    parsed_ = std::move(fresh);
  }
  return *parsed_;
}

StatFileStatus EffiStatState::tabulate(const std::filesystem::path& file, const std::string& today,
                                       bool refuse_damaged) {
  const Parsed& p = parsed(file);
  const StatFileStatus st = p.status;
  const bool unusable = st == StatFileStatus::Damaged || st == StatFileStatus::OverLimit || st == StatFileStatus::IoError;
  if (unusable && refuse_damaged) return st;
  findings = p.findings;
  Text2 = today;
  cur_file = file;
  tj_jlh.clear();
  fill_stat_grid(grid, p.records);
  grid.listed = p.listed;
  return st;
}

StatFileStatus EffiStatState::load_library(const std::string& today) {
  Combo1_items.assign(kStatFilterFields.begin(), kStatFilterFields.end());
  Combo1_text = kPickText;
  Combo2_items.clear();  // the values of no field
  const StatFileStatus st = tabulate(library_, today, false);
  if (st == StatFileStatus::Empty) {
    // An empty library is removed, as every library found empty is (a deletion through its
    // set); a missing one stays missing.
    std::ignore = RecordStore(library_, kGtYmRecordSize).remove_if_empty();
  }
  return st;
}

StatFileStatus EffiStatState::open_file(const std::filesystem::path& file, const std::string& today) {
  return tabulate(file, today, true);
}

StatFileStatus EffiStatState::reload(const std::string& today) {
  return shows_library() ? load_library(today) : open_file(cur_file, today);
}

void EffiStatState::choose_field(const std::string& field) {
  Combo1_text = field;
  tj_jlh.clear();
  const Parsed& p = parsed(cur_file);
  if (p.status != StatFileStatus::Ok) return;  // the value list stays
  Combo2_items = stat_field_values(p.records, field);
}

void EffiStatState::choose_value(const std::string& value) {
  tj_jlh.clear();
  const Parsed& p = parsed(cur_file);
  if (p.status != StatFileStatus::Ok) return;
  tj_jlh = stat_matches(p.records, Combo1_text, value);
}

EffiStatState::Filter EffiStatState::run_filter(const std::string& today) {
  if (tj_jlh.empty()) return Filter::NoCondition;
  const Parsed& p = parsed(cur_file);
  const StatRecords& recs = p.records;
  switch (p.status) {
    case StatFileStatus::Ok:
    case StatFileStatus::Empty:  // emptied since the matches were taken: none of them is left
      break;
    case StatFileStatus::Damaged:
      return Filter::Damaged;
    case StatFileStatus::IoError:
      return Filter::IoError;
    case StatFileStatus::OverLimit:
      return Filter::OverLimit;
  }
  Text2 = today;
  std::vector<std::size_t> shown;
  shown.reserve(tj_jlh.size());
  for (int number : tj_jlh)
    if (number >= 1 && number <= static_cast<int>(recs.size()) && recs.usable(static_cast<std::size_t>(number - 1)))
      shown.push_back(static_cast<std::size_t>(number - 1));
  fill_stat_grid(grid, recs, shown);
  grid.listed = p.listed;
  return Filter::Shown;
}

StatDeleteStatus EffiStatState::delete_confirmed(int a, int b, int r, int& removed, std::string* note,
                                                std::string* refusal) {
  const std::vector<int> rows = stat_confirmed_rows(grid, a, b, r);
  parsed_.reset();  // the file is rewritten: its parse is let go
  // Rewritten as every deletion of a library is, through its set: under the folder's writer
  // lock, after a save left unfinished has been completed (whose records would otherwise come
  // back over the deletion, or be deleted unseen).
  removed = 0;
  StatDeleteStatus out = StatDeleteStatus::IoError;
  std::string said, why;
  const StoreStatus st = save_through_set(program_journal_of(cur_file), records_deletion_what(cur_file), [&] {
    out = delete_stat_records(cur_file, grid, rows, removed);
    return out == StatDeleteStatus::Deleted ? StoreStatus::Ok : StoreStatus::IoError;  // else nothing to write
  }, &why, &said);
  if (out == StatDeleteStatus::Deleted && st != StoreStatus::Ok) {
    out = StatDeleteStatus::IoError;  // the set refused at its commit: nothing deleted
    removed = 0;
  }
  if (out == StatDeleteStatus::IoError && why.empty() && !owner_write_bit_or_missing(cur_file))
    why = read_only_library_text();
  if (refusal) *refusal = out == StatDeleteStatus::IoError ? why : std::string();
  // A set's note speaks of a save: said of the deletion it made.
  if (note) *note = said.empty() ? said : records_deleted_note_text(said);
  return out;
}

}  // namespace wb
