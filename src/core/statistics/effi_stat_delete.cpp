#include "core/statistics/effi_stat_delete.h"

#include <algorithm>
#include <vector>

#include "core/storage/durable_file.h"
#include "core/storage/save_set.h"
#include "core/records/gt_ym_record.h"
#include "core/common/messages.h"

namespace wb {

std::string stat_delete_question(int a, int b, int r) {
  return a == b ? delete_records_question(r, r) : delete_records_question(a, b);
}

std::vector<StatSource> stat_confirmed_sources(const StatGrid& g, int a, int b, int r) {
  int lo = a == b ? r : std::min(a, b);
  int hi = a == b ? r : std::max(a, b);
  lo = std::max(lo, 1);
  hi = std::min(hi, g.row_count() - 1);
  std::vector<StatSource> out;
  for (int row = lo; row <= hi; ++row)
    if (g.source[static_cast<std::size_t>(row)].record > 0) out.push_back(g.source[static_cast<std::size_t>(row)]);
  return out;
}

StatDeleteStatus delete_stat_records(const std::filesystem::path& file, const LibraryState& tabulated_at,
                                     const std::vector<StatSource>& sources, int& removed) {
  removed = 0;
  if (sources.empty()) return StatDeleteStatus::Nothing;
  SaveSet* set = SaveSet::current();
  if (!set) return StatDeleteStatus::IoError;
  // A file that cannot be read is no file changed since it was shown: a failure to read it.
  bool there = false;
  if (set->exists(file, there) != StoreStatus::Ok) return StatDeleteStatus::IoError;
  if (!there) return StatDeleteStatus::Changed;
  std::uint64_t length = 0;
  if (set->length(file, length) != StoreStatus::Ok) return StatDeleteStatus::IoError;
  if (length % kGtYmRecordSize != 0) return StatDeleteStatus::Damaged;
  const std::size_t n = static_cast<std::size_t>(length / kGtYmRecordSize);
  // The chosen records alone, read through the set and parsed as the table parsed them (a
  // record's texts are its own), one after another: nothing else of the file is read.
  std::vector<std::uint8_t> chosen_bytes(sources.size() * kGtYmRecordSize), rec(kGtYmRecordSize);
  for (std::size_t k = 0; k < sources.size(); ++k) {
    const int r = sources[k].record;
    if (r < 1 || static_cast<std::size_t>(r) > n) return StatDeleteStatus::Changed;
    if (set->read(file, static_cast<std::uint64_t>(r - 1) * kGtYmRecordSize, rec) != StoreStatus::Ok)
      return StatDeleteStatus::IoError;
    std::copy(rec.begin(), rec.end(), chosen_bytes.begin() + static_cast<std::ptrdiff_t>(k * kGtYmRecordSize));
  }
  StatRecords recs;
  if (parse_stat_records(chosen_bytes, recs) != StatFileStatus::Ok) return StatDeleteStatus::Damaged;
  // Two tests of one well at one date are told apart only so: by the file being as tabulated.
  LibraryState now;
  if (set->state(file, now) != StoreStatus::Ok) return StatDeleteStatus::IoError;
  if (now != tabulated_at) return StatDeleteStatus::Changed;

  std::vector<bool> gone(n, false);
  int chosen = 0;
  for (std::size_t k = 0; k < sources.size(); ++k) {
    const StatSource& s = sources[k];
    const auto i = static_cast<std::size_t>(s.record - 1);
    if (recs.well(k) != s.well || recs.test(k) != s.test) return StatDeleteStatus::Changed;
    if (!gone[i]) ++chosen;
    gone[i] = true;
  }
  if (!owner_write_bit_or_missing(file)) return StatDeleteStatus::IoError;
  if (set->drop(file, kGtYmRecordSize, gone) != StoreStatus::Ok) return StatDeleteStatus::IoError;
  removed = chosen;
  return StatDeleteStatus::Deleted;
}

}  // namespace wb
