// A deletion by the row shown from each library at its limit of 32 767 records, through the
// core call the window's deletion makes, beside the least any deletion must do: writing the
// library's new bytes once to a new file and syncing it.
//
// BM_LibraryDelete_32767/<library>/<what>: library 0 the card library (Sgt.dat, 512-byte
// records, the main window's deletion), 1 the efficiency library (gt_ym.dat, 606 bytes, the
// efficiency window's ×), 2 the counterbalance library (2 148 bytes, 70 MB: its print
// selection's deletion), 3 the level library (Dym.dat, 20 131 bytes, 660 MB: the level grid's
// row), 4 the diagnosis library (Bgt.dat, 1 445 bytes: the diagnosis window's ×, its record
// checked by its key inside the set), 5 the efficiency library from the statistics table.
// what 0 deletes the record in the middle, 1 a range of 1 000 records from there (the windows
// that delete several: the counterbalance print selection and the statistics table), 2 is the
// reference: the library's bytes less one record written from memory to a new file in the
// same folder and synced (fsync), nothing else.
// The deletion cases also time that reference write beside each deletion (outside the timing)
// and report it (`write_once_ms`) and the deletion's time over it (`x_write_once`): the ratio
// measured side by side in one run, whatever the disk is doing meanwhile.
//
// Each library is written once per run into one program folder, which the run holds as the
// program does (its writer lock taken for the run, a save left unfinished looked for first), and
// synced before the first case, so no case pays the flush of another's pages. After each
// deletion the records deleted are written back at the library's end and synced (outside the
// timing), so every iteration deletes from 32 767 records.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/balance/phfx_record.h"
#include "core/common/gbk.h"
#include "core/common/messages.h"
#include "core/common/paths.h"
#include "core/common/test_records.h"
#include "core/diagnosis/bgt_record.h"
#include "core/diagnosis/diagnosis_records.h"
#include "core/efficiency/effi_records.h"
#include "core/level/dym_record.h"
#include "core/level/level_library.h"
#include "core/records/gt_ym_fields.h"
#include "core/records/gt_ym_record.h"
#include "core/statistics/effi_stat_state.h"
#include "core/storage/durable_file.h"
#include "core/storage/layout_keys.h"
#include "core/storage/record_browser.h"
#include "core/storage/record_limit.h"
#include "core/storage/record_store.h"
#include "core/workbench/test_libraries.h"
#include "bench_libraries.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kRecords = wb::kMaxLibraryRecords;  // 32 767
constexpr std::size_t kMiddle = kRecords / 2;             // the record deleted (1-based)
constexpr std::size_t kRange = 1000;                      // records a range deletion takes

std::string well_of(std::size_t i) { return "北" + std::to_string(i / 10) + "-" + std::to_string(i % 10); }
std::string test_of(std::size_t i) { return "2006" + std::to_string(10000000 + i); }

// The program folder, held for the run as the program holds its own.
wbbench::BenchFolder& folder() {
  static wbbench::BenchFolder f("wb_delete_bench_");
  return f;
}

enum Library { kCard, kEffi, kBalance, kLevel, kDiagnosis, kStatistics };

struct LibraryFile {
  fs::path path;
  std::size_t length = 0;  // record length
};

// Writes the library of `kind` once per run (kRecords records of `make(i)`), synced.
template <class Make>
LibraryFile written(const fs::path& path, std::size_t length, Make make) {
  static std::map<fs::path, bool> done;
  if (!done[path]) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<std::uint8_t> block;
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < kRecords; ++i) {
      const wb::Bytes b = make(i);
      block.insert(block.end(), b.begin(), b.end());
      if (block.size() >= (std::size_t{8} << 20) || i + 1 == kRecords) {
        std::ignore = wb::pwrite_all(fd, at, block.data(), block.size());
        at += block.size();
        block.clear();
      }
    }
    ::close(fd);
    wbbench::sync_written(path);
    done[path] = true;
  }
  return {path, length};
}

LibraryFile library_of(Library kind) {
  const wb::ProgramFolder& prog = folder().prog;
  switch (kind) {
    case kCard:
      return written(prog.sys() / "Sgt.dat", wb::kSgtRecordSize, [](std::size_t i) {
        wb::SgtRecord r;
        r.well_name = well_of(i);
        r.test_date = test_of(i);
        r.point_num = 400;
        return r.encode();
      });
    case kEffi:
    case kStatistics: {
      static bool done = false;
      const fs::path p = wb::gt_ym_path(prog);
      if (!done) {
        wbbench::write_stat_library(p, static_cast<int>(kRecords));
        done = true;
      }
      return {p, wb::kGtYmRecordSize};
    }
    case kBalance:
      return written(wb::phfx_path(prog), wb::kPhfxRecordSize, [](std::size_t i) {
        wb::PhfxRecord r;
        r.well_name = well_of(i);
        r.test_date = test_of(i);
        return r.encode();
      });
    case kLevel:
      return written(prog.sys() / wb::kDymFile, wb::kDymRecordSize, [](std::size_t i) {
        wb::DymRecord r;
        r.well_name = well_of(i);
        r.test_date = test_of(i);
        r.raw_curve.fill(static_cast<std::int16_t>(i));
        return wb::encode_dym(r);
      });
    case kDiagnosis:
      return written(prog.sys() / wb::kBgtFileName, wb::kBgtRecordSize, [](std::size_t i) {
        wb::BgtRecord r;
        r.well_name = well_of(i);
        r.test_date = test_of(i);
        return r.encode();
      });
  }
  return {};
}

struct AnswerYes : wb::MessageService {
  wb::MsgAnswer show(const std::string&, const std::string&, wb::MsgButtons b, wb::MsgIcon) override {
    return b == wb::MsgButtons::YesNo ? wb::MsgAnswer::Yes : wb::MsgAnswer::Ok;
  }
};

// Bytes [offset, offset + n) of `path`.
std::vector<std::uint8_t> bytes_of(const fs::path& path, std::uint64_t offset, std::size_t n) {
  std::vector<std::uint8_t> out(n);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || !wb::pread_all(fd, offset, out.data(), n)) out.clear();
  if (fd >= 0) ::close(fd);
  return out;
}

// The reference: `n` bytes of `from` written to a new file beside `library` and synced.
fs::path write_once_path(const fs::path& library) { return library.parent_path() / "write-once.bench"; }
bool write_once(const fs::path& library, const std::vector<std::uint8_t>& from, std::size_t n) {
  const int fd = ::open(write_once_path(library).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  const bool ok = fd >= 0 && wb::pwrite_all(fd, 0, from.data(), n) && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  return ok;
}
// Its time; the file goes after (outside the time).
double write_once_seconds(const fs::path& library, const std::vector<std::uint8_t>& from, std::size_t n) {
  const Clock::time_point start = Clock::now();
  const bool ok = write_once(library, from, n);
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  ::unlink(write_once_path(library).c_str());
  return ok ? s : -1.0;
}

// The key bytes of the record at `number` (from 1), as the window's list showed them.
std::pair<std::string, std::string> key_texts(const LibraryFile& lib, std::size_t number, const wb::RecordKeyFields& keys) {
  const std::vector<std::uint8_t> rec = bytes_of(lib.path, (number - 1) * lib.length, lib.length);
  const auto field = [&](const wb::KeyField& f) {
    return rec.empty() ? std::string() : std::string(reinterpret_cast<const char*>(rec.data()) + f.offset, f.length);
  };
  return {field(keys.well()), field(keys.test())};
}

// One deletion of `count` records from record kMiddle on, as the window of `kind` makes it.
// `grid`: the keys the window's list was made from (kCard, kBalance, kLevel).
bool delete_records(Library kind, const LibraryFile& lib, std::size_t count, wb::EffiStatState* stat,
                    const wb::KeptKeys& grid) {
  const wb::ProgramFolder& prog = folder().prog;
  AnswerYes msg;
  switch (kind) {
    case kCard:
      return wb::delete_library_record(prog, wb::LibraryKind::Card, grid, static_cast<long long>(kMiddle))
                 .status == wb::LibStatus::Ok;
    case kEffi: {
      wb::BoxRecord shown;
      if (wb::read_box_record(wb::RecordStore(lib.path, lib.length), kMiddle, shown) != wb::StoreStatus::Ok)
        return false;
      return wb::delete_effi_record(lib.path, shown, msg).deleted;
    }
    case kBalance: {
      std::vector<std::size_t> rows;
      for (std::size_t r = kMiddle; r < kMiddle + count; ++r) rows.push_back(r);
      const wb::RecordKeyFields keys = wb::record_key_fields(wb::PhfxRecord::layout());
      return wb::delete_phfx_range(lib.path, wb::listed_records(grid, keys.fields, rows)) == wb::StoreStatus::Ok;
    }
    case kLevel:
      return wb::LevelLibrary(prog).remove(static_cast<int>(kMiddle), grid) == wb::StoreStatus::Ok;
    case kDiagnosis: {
      const wb::RecordKeyFields keys = wb::record_key_fields(wb::BgtRecord::layout());
      const auto [well, test] = key_texts(lib, kMiddle, keys);
      wb::RecordStore store(lib.path, lib.length);
      const auto holds = [&, w = well, t = test](std::span<const std::uint8_t> r) {
        return std::memcmp(w.data(), r.data() + keys.well().offset, w.size()) == 0 &&
               std::memcmp(t.data(), r.data() + keys.test().offset, t.size()) == 0;
      };
      return store.remove_shown({{kMiddle, holds}}, true) == wb::StoreStatus::Ok;
    }
    case kStatistics: {
      int removed = 0;
      const int a = static_cast<int>(kMiddle), b = static_cast<int>(kMiddle + count - 1);
      return stat->delete_confirmed(a, b, a, removed) == wb::StatDeleteStatus::Deleted &&
             removed == static_cast<int>(count);
    }
  }
  return false;
}

void BM_LibraryDelete_32767(benchmark::State& state) {
  const auto kind = static_cast<Library>(state.range(0));
  const int what = static_cast<int>(state.range(1));
  const std::size_t count = what == 1 ? kRange : 1;
  const LibraryFile lib = library_of(kind);
  std::ignore = folder();
  // The library's bytes, which the reference writes.
  const std::vector<std::uint8_t> all = bytes_of(lib.path, 0, kRecords * lib.length);
  if (all.empty()) {
    state.SkipWithError("the library was not written");
    return;
  }
  const std::size_t new_bytes = (kRecords - count) * lib.length;
  double deleting = 0, reference = 0;
  for (auto _ : state) {
    if (what == 2) {
      if (!write_once(lib.path, all, new_bytes)) state.SkipWithError("the reference file was not written");
      state.PauseTiming();
      ::unlink(write_once_path(lib.path).c_str());
      state.ResumeTiming();
      continue;
    }
    state.PauseTiming();
    const std::uint64_t from = (kMiddle - 1) * lib.length;
    const std::vector<std::uint8_t> gone = bytes_of(lib.path, from, count * lib.length);
    std::optional<wb::EffiStatState> stat;
    if (kind == kStatistics) {
      stat.emplace(lib.path);
      if (stat->load_library("20261210") != wb::StatFileStatus::Ok ||
          stat->grid.source.at(kMiddle).record != static_cast<int>(kMiddle)) {
        state.SkipWithError("the statistics table does not show the library in order");
        break;
      }
    }
    // The main window's grid, the print selection and the level grid are listed before their
    // rows are deleted, as the statistics table is.
    wb::KeptKeys grid;
    std::shared_ptr<const wb::KeyListing> listing;
    if ((kind == kCard && wb::grid_listing(lib.path, lib.length, listing, &grid) != wb::LibStatus::Ok) ||
        (kind == kBalance && wb::phfx_listing(lib.path, listing, &grid) != wb::StoreStatus::Ok) ||
        (kind == kLevel && wb::LevelLibrary(folder().prog).listing(listing, &grid) != wb::LimitedStatus::Ok)) {
      state.SkipWithError("the library was not listed");
      break;
    }
    const Clock::time_point start = Clock::now();
    state.ResumeTiming();
    const bool ok = delete_records(kind, lib, count, stat ? &*stat : nullptr, grid);
    state.PauseTiming();
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ok) {
      state.SkipWithError("the records were not deleted");
      break;
    }
    // The records deleted back at the end, synced: the library holds kRecords records again.
    const int fd = ::open(lib.path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool back = fd >= 0 && wb::pwrite_all(fd, new_bytes, gone.data(), gone.size()) && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!back) {
      state.SkipWithError("the records deleted were not written back");
      break;
    }
    deleting += took;
    reference += write_once_seconds(lib.path, all, new_bytes);
    state.ResumeTiming();
  }
  if (what != 2 && reference > 0) {
    const auto n = static_cast<double>(state.iterations());
    state.counters["write_once_ms"] = reference / n * 1000.0;
    state.counters["x_write_once"] = deleting / reference;
  }
}
BENCHMARK(BM_LibraryDelete_32767)
    ->ArgsProduct({{kCard, kEffi, kBalance, kLevel, kDiagnosis, kStatistics}, {0, 2}})
    ->Args({kBalance, 1})
    ->Args({kStatistics, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
