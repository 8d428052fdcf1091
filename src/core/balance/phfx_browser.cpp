/*
 * Steps the counterbalance window's history frame takes over a balance library: accepting the
 * data-file box, listing wells, finding a key's first record, reading the record the 记录 box names,
 * stepping ← and →, and deleting. Each call opens its own RecordStore on the given path. The
 * window carries the state between calls: the held record, the BoxRecord that show_phfx_record
 * read and × deletes, and the KeptKeys the print selection listed from.
 */
#include "core/balance/phfx_browser.h"

#include <algorithm>
#include <system_error>
#include <tuple>
#include <unordered_set>

#include "core/common/file_errors.h"
#include "core/common/messages.h"
#include "core/storage/layout_keys.h"
#include "core/storage/record_limit.h"
#include "core/storage/record_store.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_set.h"
#include "core/common/trim.h"

namespace wb {

namespace {

// Terms 0..30 of a curve block are computed when a record is stored (the last is kept as read).
constexpr std::size_t kLoadTermsKept = 31;

}  // namespace

LibraryBoxCheck check_phfx_library_box(const std::string& text, const ProgramFolder& prog, std::filesystem::path& accepted,
                                       MessageService& msg) {
  const std::string name = trim_blanks(text);
  // What is no library is said when the typing ends (finish_library_box).
  if (name.empty() || !library_refusal(u8path(name), kPhfxRecordSize).empty()) return LibraryBoxCheck::Ignored;
  accepted = u8path(name);
  // The save writes the well base and summary records with it: a library elsewhere is refused then.
  if (!joins_save_sets(accepted, prog.sys() / kSaveJournalName))
    msg.show(!program_journal_of(accepted) ? library_outside_sets_text(path_text(accepted))
                                               : library_of_other_folder_text(path_text(accepted)),
             kNoticeTitle, MsgButtons::Ok, MsgIcon::Warning);
  return LibraryBoxCheck::Accepted;
}

std::vector<std::string> phfx_wells_to_add(const std::filesystem::path& lib, const std::vector<std::string>& listed) {
  std::vector<std::string> wells, add;
  // `wells` starts empty, so phfx_wells gives every well in first-record order. Any failure yields
  // no wells rather than a partial list.
  if (phfx_wells(lib, wells) != StoreStatus::Ok) return add;
  const std::unordered_set<std::string> have(listed.begin(), listed.end());
  for (const std::string& w : wells)
    if (!have.count(w)) add.push_back(w);
  return add;
}

std::size_t phfx_record_of(const std::filesystem::path& lib, const std::string& well, const std::string& test) {
  PhfxRecord own;  // the search reads into a buffer of its own
  std::size_t found = 0;
  return find_phfx(lib, well, test, own, found) == StoreStatus::Ok ? found : 0;
}

PhfxShown show_phfx_record(const std::filesystem::path& lib, const std::string& Text7, bool keep_load, PhfxRecord& held) {
  PhfxShown out;
  std::size_t count = 0;
  if (RecordStore(lib, kPhfxRecordSize).count(count) != StoreStatus::Ok) return out;
  const long long r = record_number_of(Text7);
  if (!names_record(r, count)) return out;
  // Copied before the read because decode overwrites `held`. The copy supplies the load curve when
  // keep_load is set.
  const PhfxRecord kept = held;
  // A failed read returns with shown false and `held` unchanged.
  if (read_box_record(RecordStore(lib, kPhfxRecordSize), static_cast<std::size_t>(r), out.read) != StoreStatus::Ok)
    return out;
  std::ignore = held.decode(out.read.bytes);  // the store reads whole records only
  out.shown = true;
  if (keep_load) {
    // Terms 0..30 of both load blocks come from the previous record. Slot 31, e.g. gg_sin[31],
    // stays as the newly read record gave it.
    std::copy_n(kept.gg_sin.begin(), kLoadTermsKept, held.gg_sin.begin());
    std::copy_n(kept.gg_cos.begin(), kLoadTermsKept, held.gg_cos.begin());
    out.load_kept = true;
  }
  return out;
}

std::optional<std::size_t> phfx_review_target(const std::filesystem::path& lib, const std::string& Text7, int index) {
  std::size_t count = 0;
  if (RecordStore(lib, kPhfxRecordSize).count(count) != StoreStatus::Ok) return std::nullopt;
  // Index 0 steps back one record; any other index steps forward.
  return step_target(record_number_of(Text7), index == 0 ? -1 : 1, count);
}

PhfxDeleteResult delete_phfx_record(const std::filesystem::path& lib, const BoxRecord& shown, MessageService& msg) {
  static const RecordKeyFields kKeys = record_key_fields(PhfxRecord::layout());
  PhfxDeleteResult out;
  RecordStore store(lib, kPhfxRecordSize);
  const ShownDeletion d = delete_shown_record(store, shown,
                                              {.keeps_last_record = true, .asks_first = true}, kKeys.well(),
                                              kKeys.test(), msg);
  // relist follows the attempt, not the outcome: a refused deletion also has the window list the
  // library again.
  out.relist = d.tried;
  if (!d.deleted) return out;
  out.deleted = true;
  out.next = shown_after_delete(d.record, d.count);
  // same_number tells the window to show the record now standing at the deleted number rather than
  // change Text7.
  out.same_number = out.next == d.record;
  return out;
}

bool delete_phfx_rows(const std::filesystem::path& lib, int first, int last, int row, const KeptKeys& listed, MessageService& msg) {
  const std::string question = first == last ? delete_records_question(row, row) : delete_records_question(first, last);
  // A No returns false: nothing is deleted and the selection is not relisted.
  if (!msg.ask_yes_no(question, kWarningTitle)) return false;
  // One record: the grid's current row; a range: its selected rows, in either order.
  int a = first == last ? row : std::min(first, last), b = first == last ? row : std::max(first, last);
  // Rows are clamped to 1..the listing's record count, and with no listing b is 0, so no row is
  // taken. E.g. first 5 and last 2 over a 4-record listing give rows 2, 3 and 4.
  a = std::max(a, 1);
  b = std::min(b, listed ? static_cast<int>(listed->records) : 0);
  std::vector<std::size_t> rows;
  for (int r = a; r <= b; ++r) rows.push_back(static_cast<std::size_t>(r));
  const std::vector<ShownRecord> shown = listed_records(listed, record_key_fields(PhfxRecord::layout()).fields, rows);
  std::string note, refusal;
  const StoreStatus st = delete_phfx_range(lib, shown, &note, &refusal);
  // A damaged library is named before any other failure. A note about what may not be on the disk
  // yet can follow only a deletion that succeeded.
  if (st == StoreStatus::Damaged)
    msg.show(damaged_libraries_text({{lib, kPhfxRecordSize}}), kBadFormatTitle);
  else if (st != StoreStatus::Ok)
    msg.show(records_not_deleted_text(path_text(lib), refusal), kDeleteFailedTitle, MsgButtons::Ok, MsgIcon::Warning);
  else if (!note.empty())
    msg.show(note, kDeleteFailedTitle, MsgButtons::Ok, MsgIcon::Warning);
  return true;
}

}  // namespace wb
