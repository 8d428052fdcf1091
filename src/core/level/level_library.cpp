/*
 * Keeps the level library as numbered fixed-size records through one RecordStore. listing() and
 * list() read only the key bytes, and each record's key holds the well text followed by the test
 * text. save() and update() each do their look-up and write inside one save set of the store.
 * update() sets moved_ when the record at a number is no longer the window's test, and refusal()
 * reports moved_ ahead of the store's own refusal.
 */
#include "core/level/level_library.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

#include "core/storage/key_match.h"
#include "core/storage/layout_keys.h"
#include "core/common/messages.h"
#include "core/common/number_text.h"
#include "core/common/record_fields.h"
#include "core/common/key_texts.h"
#include "core/storage/kept_keys.h"
#include "core/storage/record_browser.h"

namespace wb {

namespace {
// Where the key lies, from the record's table.
const RecordKeyFields kDymKeys = record_key_fields(DymRecord::layout());
}  // namespace

LevelLibrary::LevelLibrary(const ProgramFolder& folder) : store_(folder.sys() / kDymFile, kDymRecordSize) {}

// Starts `out` at one shared empty listing and resets `keys_out`, so each early return still
// leaves a non-null, empty listing. The over-limit check comes before any key is read.
LimitedStatus LevelLibrary::listing(std::shared_ptr<const LevelListing>& out, KeptKeys* keys_out) const {
  static const auto kNone = std::make_shared<const LevelListing>();
  out = kNone;
  if (keys_out) keys_out->reset();
  if (file_records_over_limit(store_.path(), kDymRecordSize)) return LimitedStatus::OverLimit;
  KeptKeys kept;
  const StoreStatus st = kept_record_keys(store_.path(), kDymRecordSize, kDymKeys.fields, kept);
  // Callers get the kept keys only when they were read without error; a later remove() checks its
  // row against them.
  if (keys_out && st == StoreStatus::Ok) *keys_out = kept;
  const RecordKeys& keys = *kept;
  if (st != StoreStatus::Ok || !keys.exists) return limited(st);
  if (keys.records == 0) {
    // Removed as every empty library is: a deletion through its set.
    std::ignore = RecordStore(store_.path(), kDymRecordSize).remove_if_empty();
    return LimitedStatus::Ok;
  }
  // Two texts are added per record: the first well-length bytes of its key and the last
  // test-length bytes. Row i is then well_name(i) and test_date(i).
  out = kept_beside<LevelListing>(kept, "level listing", [&] {
    auto made = std::make_shared<LevelListing>();
    made->texts.reserve(keys.records, keys.key_length * keys.records);
    KeyTexts texts;
    for (std::size_t i = 0; i < keys.records; ++i) {
      const auto key = keys.key(i);
      made->texts.add(texts.text(key.first(kDymKeys.well().length)));
      made->texts.add(texts.text(key.last(kDymKeys.test().length)));
    }
    return made;
  });
  return LimitedStatus::Ok;
}

LimitedStatus LevelLibrary::list(std::vector<LevelLibraryRow>& rows) const {
  rows.clear();
  std::shared_ptr<const LevelListing> l;
  const LimitedStatus st = listing(l);
  // l is never null, so a failed listing gives zero rows, and its status is still returned.
  rows.reserve(l->size());
  for (std::size_t i = 0; i < l->size(); ++i)
    rows.push_back({std::string(l->well_name(i)), std::string(l->test_date(i))});
  return st;
}

StoreStatus LevelLibrary::read(int record, DymRecord& out) const {
  // Record numbers start at 1; 0 or below is refused without touching the store. A record that
  // reads but does not decode is also reported as IoError.
  if (record < 1) return StoreStatus::IoError;
  Bytes b;
  const StoreStatus st = store_.read(static_cast<std::size_t>(record), b);
  if (st != StoreStatus::Ok) return st;
  auto d = decode_dym(b);
  if (!d) return StoreStatus::IoError;
  out = std::move(*d);
  return StoreStatus::Ok;
}

LimitedStatus LevelLibrary::save(const DymRecord& rec, int& record) {
  const std::string name = stored_key(rec.well_name, kDymKeys.well().length);
  const std::string date = stored_key(rec.test_date, kDymKeys.test().length);
  LimitedStatus out = LimitedStatus::Ok;
  // The count, the look-up and the write in one set, after any save left unfinished landed.
  const StoreStatus written = store_.as_save([&] {
    std::size_t n = 0;
    StoreStatus st = store_.count(n);
    if (st != StoreStatus::Ok) return st;
    if (n > kMaxLibraryRecords) {
      out = LimitedStatus::OverLimit;
      return StoreStatus::IoError;
    }
    // The key is looked for in the library's kept keys (a record is 20 131 bytes), compared as
    // stored; the save's write makes them follow.
    const KeyMatch key({{kDymKeys.well(), name}, {kDymKeys.test(), date}}, KeyTrim::BlanksAndNuls);
    std::size_t found = 0;
    if ((st = store_.find(key, found)) != StoreStatus::Ok) return st;
    if (!found && library_full(n)) {
      out = LimitedStatus::Full;
      return StoreStatus::IoError;
    }
    // A found key is overwritten in place; otherwise the record is appended. With 5 records and a
    // new key, it goes to record 6. `record` changes only when the write succeeded.
    const std::size_t at = found ? found : n + 1;
    st = store_.write(at, encode_dym(rec));
    if (st == StoreStatus::Ok) record = static_cast<int>(at);
    return st;
  });
  return out != LimitedStatus::Ok ? out : limited(written);
}

template <class Change>
StoreStatus LevelLibrary::update(int record, const LevelLibraryRow* test, Change change) {
  // Cleared on every call, so refusal() falls back to the store's reason unless this update found
  // another test.
  moved_.clear();
  if (record < 1) return StoreStatus::Ok;  // the test is not linked to a record
  // Read and written back in one set: nothing lands between the two. The record must still be
  // the test's: a deletion before it moved the test down and gave its number to the next one.
  return store_.as_save([&] {
    DymRecord d;
    const StoreStatus st = read(record, d);
    if (st != StoreStatus::Ok) return st;
    // Both sides are compared after Trim_Blank_Nul, which is how the library matches keys.
    if (test && (Trim_Blank_Nul(d.well_name) != Trim_Blank_Nul(test->well_name) ||
                 Trim_Blank_Nul(d.test_date) != Trim_Blank_Nul(test->test_date))) {
      moved_ = kLevelRecordMovedText;
      return StoreStatus::IoError;
    }
    change(d);
    return store_.write(static_cast<std::size_t>(record), encode_dym(d));
  });
}

StoreStatus LevelLibrary::save_marker(int record, LevelMarker m, float x, const LevelLibraryRow* test) {
  return update(record, test,
                [&](DymRecord& d) { d.marks[static_cast<int>(m)] = static_cast<float>(x * kSamplesPerPoint); });
}

StoreStatus LevelLibrary::save_level(int record, float depth, std::int16_t method, float speed,
                                     const LevelLibraryRow* test) {
  return update(record, test, [&](DymRecord& d) {
    d.level_depth = depth;
    d.method = method;
    d.sound_speed = speed;
  });
}

StoreStatus LevelLibrary::remove(int record, const KeptKeys& listed) {
  if (record < 1) return StoreStatus::IoError;
  const std::size_t row[] = {static_cast<std::size_t>(record)};
  // Only the shown record is passed, keyed as it was in `listed`, so the store can refuse if that
  // key is no longer at that number.
  return store_.remove_shown(listed_records(listed, kDymKeys.fields, row), true);
}

// For example, with 3 deleted: a link to 5 becomes 4, a link to 3 becomes 0, and a link to 2 stays
// 2. A link below 1 means no record and is returned as it is.
std::int16_t cur_rec_after_delete(std::int16_t cur_rec, int removed) {
  if (cur_rec < 1) return cur_rec;
  if (cur_rec == removed) return 0;
  if (cur_rec > removed) return static_cast<std::int16_t>(cur_rec - 1);
  return cur_rec;
}

std::string delete_question(int record, const LevelLibraryRow& shown) {
  return delete_records_question(record, record) + named_record_text(Trim_Blank_Nul(shown.well_name), Trim_Blank_Nul(shown.test_date));
}

}  // namespace wb
