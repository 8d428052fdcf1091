#include "core/statistics/effi_stat_delete.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/storage/durable_file.h"
#include "core/storage/save_set.h"
#include "core/records/gt_ym_record.h"
#include "core/common/messages.h"

namespace wb {

std::string stat_delete_question(int a, int b, int r) {
  return a == b ? delete_records_question(r, r) : delete_records_question(a, b);
}

std::vector<int> stat_confirmed_rows(const StatGrid& g, int a, int b, int r) {
  int lo = a == b ? r : std::min(a, b);
  int hi = a == b ? r : std::max(a, b);
  lo = std::max(lo, 1);
  hi = std::min(hi, g.row_count() - 1);
  std::vector<int> out;
  for (int row = lo; row <= hi; ++row)
    if (g.source[static_cast<std::size_t>(row)].record > 0) out.push_back(row);
  return out;
}

namespace {

// Whether grid rows a and b show the same: every cell but the number, and the test date.
bool shows_alike(const StatGrid& g, std::size_t a, std::size_t b) {
  if (g.source[a].test != g.source[b].test) return false;
  for (std::size_t c = 1; c < static_cast<std::size_t>(kStatColCount); ++c)
    if (g.rows.cell(a, c) != g.rows.cell(b, c)) return false;
  return true;
}

// Rows that show alike have one well and test date: the rest is compared only among them.
std::size_t row_hash(const StatGrid& g, std::size_t r) {
  return std::hash<std::string>{}(g.source[r].test) ^ std::hash<std::string_view>{}(g.rows.cell(r, stat_col::kWell));
}

// Which of `rows` another record of the table shows alike (twins: two records that differ only
// in what the table has no column for).
std::vector<bool> twin_rows(const StatGrid& g, const std::vector<int>& rows) {
  std::unordered_multimap<std::size_t, std::size_t> chosen;  // a row's hash: its place in `rows`
  for (std::size_t k = 0; k < rows.size(); ++k) chosen.emplace(row_hash(g, static_cast<std::size_t>(rows[k])), k);
  std::vector<bool> twin(rows.size(), false);
  for (std::size_t r = 0; r < g.source.size(); ++r) {
    if (g.source[r].record <= 0) continue;
    for (auto [it, end] = chosen.equal_range(row_hash(g, r)); it != end; ++it) {
      const auto row = static_cast<std::size_t>(rows[it->second]);
      if (g.source[r].record != g.source[row].record && shows_alike(g, r, row)) twin[it->second] = true;
    }
  }
  return twin;
}

}  // namespace

StatDeleteStatus delete_stat_records(const std::filesystem::path& file, const StatGrid& g, const std::vector<int>& rows,
                                     int& removed) {
  removed = 0;
  if (rows.empty()) return StatDeleteStatus::Nothing;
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
  // record's texts are its own), one after another: nothing else of the file is read. Rows of
  // records that follow each other in the file are read by one read.
  const auto source = [&](std::size_t k) -> const StatSource& { return g.source[static_cast<std::size_t>(rows[k])]; };
  std::vector<std::uint8_t> chosen_bytes(rows.size() * kGtYmRecordSize), run;
  for (std::size_t k = 0, next = 0; k < rows.size(); k = next) {
    const int r = source(k).record;
    const auto follows = [&](std::size_t j) { return source(j).record - 1LL == source(j - 1).record; };
    for (next = k + 1; next < rows.size() && follows(next);) ++next;
    if (r < 1 || static_cast<std::size_t>(r) + (next - k) - 1 > n) return StatDeleteStatus::Changed;
    run.resize((next - k) * kGtYmRecordSize);
    if (set->read(file, static_cast<std::uint64_t>(r - 1) * kGtYmRecordSize, run) != StoreStatus::Ok)
      return StatDeleteStatus::IoError;
    std::copy(run.begin(), run.end(), chosen_bytes.begin() + static_cast<std::ptrdiff_t>(k * kGtYmRecordSize));
  }
  StatRecords recs;
  if (parse_stat_records(chosen_bytes, recs) != StatFileStatus::Ok) return StatDeleteStatus::Damaged;
  std::vector<bool> gone(n, false);
  int chosen = 0;
  const std::vector<bool> twin = twin_rows(g, rows);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const StatSource& s = source(k);
    const auto i = static_cast<std::size_t>(s.record - 1);
    // The record shown: every cell of its row and its test date (two tests of one well at one
    // date are told apart by what they hold).
    bool as_shown = recs.test(k) == s.test;
    for (int c = 0; as_shown && c < kStatColCount; ++c)
      as_shown = c == stat_col::kNumber || recs.cell(k, c) == g.rows.cell(static_cast<std::size_t>(rows[k]), static_cast<std::size_t>(c));
    // A twin is told from the other by its number alone: only while the file is as tabulated.
    if (!as_shown || (twin[k] && !(g.listed && set->as_listed(file, *g.listed)))) return StatDeleteStatus::Changed;
    if (!gone[i]) ++chosen;
    gone[i] = true;
  }
  if (!owner_write_bit_or_missing(file)) return StatDeleteStatus::IoError;
  if (set->drop(file, kGtYmRecordSize, gone) != StoreStatus::Ok) return StatDeleteStatus::IoError;
  removed = chosen;
  return StatDeleteStatus::Deleted;
}

}  // namespace wb
