// The record shown: a window's deletion by a number acts only while the record at that number
// holds what the window showed of it. A library rewritten in place with its length and times
// kept (a restore with cp -p or rsync -a --inplace, a write within one tick of a file system
// with whole-second times) looks unchanged by its inode, length and times, yet its numbers name
// other records; a change that moved no record (a touch) leaves every number good.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <tuple>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../efficiency/effi_test_util.h"
#include "../statistics/stat_test_util.h"
#include "../workbench/temp_program_folder.h"
#include "box_record.h"
#include "whole_second_times.h"
#include "core/balance/phfx_browser.h"
#include "core/balance/phfx_record.h"
#include "core/common/messages.h"
#include "core/level/level_library.h"
#include "core/records/gt_ym_record.h"
#include "core/common/test_records.h"
#include "core/level/dym_record.h"
#include "core/statistics/effi_stat_state.h"
#include "core/workbench/test_libraries.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

Bytes joined(const std::vector<Bytes>& recs) {
  Bytes out;
  for (const Bytes& r : recs) out.insert(out.end(), r.begin(), r.end());
  return out;
}

// Writes `bytes` over the library in place (same inode, same length) and sets its access and
// modification times back to what they were.
void rewrite_keeping_times(const fs::path& lib, const Bytes& bytes) {
  struct stat before {};
  ASSERT_EQ(::stat(lib.c_str(), &before), 0);
  ASSERT_EQ(static_cast<std::uint64_t>(before.st_size), bytes.size());
  const int fd = ::open(lib.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, lib.c_str(), times, 0), 0);
  struct stat after {};
  ASSERT_EQ(::stat(lib.c_str(), &after), 0);
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

Bytes card(const std::string& well) {
  SgtRecord r;
  r.well_name = well;
  r.test_date = "200401011230";
  return r.encode();
}
Bytes phfx(const std::string& well) {
  PhfxRecord r;
  r.well_name = well;
  r.test_date = "200601011200";
  return r.encode();
}
Bytes level(const std::string& well) {
  DymRecord d;
  d.well_name = well;
  d.test_date = "200701020304";
  return d.encode();
}

// One window's deletion: the library W1 W2 W3 shown, rewritten in place to W1 W3 W4 with its
// times kept, then row (or record) 2 deleted as the window deletes it. True when it deleted.
struct Window {
  const char* name;
  fs::path (*library)(const ProgramFolder&);
  Bytes (*record)(const std::string&);
  // Shows the library as the window does and returns its deletion of number 2.
  std::function<std::function<bool()>(const fs::path&)> show;
};

const Window kWindows[] = {
    {"main window grid", [](const ProgramFolder& p) { return p.sys() / library_info(LibraryKind::Card).file_name; },
     card,
     [](const fs::path& lib) -> std::function<bool()> {
       auto keys = std::make_shared<KeptKeys>();
       std::shared_ptr<const GridListing> rows;
       EXPECT_EQ(grid_listing(lib, kSgtRecordSize, rows, keys.get()), LibStatus::Ok);
       const ProgramFolder prog{lib.parent_path().parent_path()};
       return [keys, prog] {
         const DeleteResult d = delete_library_record(prog, LibraryKind::Card, *keys, 2);
         if (d.status != LibStatus::Ok) {
           EXPECT_EQ(d.refusal, kNotAsListedText);
         }
         return d.status == LibStatus::Ok;
       };
     }},
    {"counterbalance record box", [](const ProgramFolder& p) { return p.sys() / "phfx.dat"; }, phfx,
     [](const fs::path& lib) -> std::function<bool()> {
       const BoxRecord shown = test::box_record(lib, kPhfxRecordSize, "2");
       return [lib, shown] {
         test::ScriptedMessages msg;
         msg.answers = {MsgAnswer::Yes};
         const bool deleted = delete_phfx_record(lib, shown, msg).deleted;
         if (!deleted) {
           EXPECT_EQ(msg.shown.back().text, records_not_deleted_text(path_text(lib), kNotAsListedText));
         }
         return deleted;
       };
     }},
    {"counterbalance print selection", [](const ProgramFolder& p) { return p.sys() / "phfx.dat"; }, phfx,
     [](const fs::path& lib) -> std::function<bool()> {
       std::shared_ptr<const KeyListing> listing;
       KeptKeys listed;
       EXPECT_EQ(phfx_listing(lib, listing, &listed), StoreStatus::Ok);
       return [lib, listed] {
         const std::size_t before = fs::file_size(lib);
         test::ScriptedMessages msg;
         msg.answers = {MsgAnswer::Yes};
         EXPECT_TRUE(delete_phfx_rows(lib, 2, 2, 2, listed, msg));
         return fs::file_size(lib) < before;
       };
     }},
    {"level grid", [](const ProgramFolder& p) { return p.sys() / kDymFile; }, level,
     [](const fs::path& lib) -> std::function<bool()> {
       std::shared_ptr<const LevelListing> rows;
       KeptKeys listed;
       const ProgramFolder prog{lib.parent_path().parent_path()};
       EXPECT_EQ(LevelLibrary(prog).listing(rows, &listed), LimitedStatus::Ok);
       return [prog, listed] {
         LevelLibrary lib(prog);
         const StoreStatus st = lib.remove(2, listed);
         if (st != StoreStatus::Ok) {
           EXPECT_EQ(lib.refusal(), kNotAsListedText);
         }
         return st == StoreStatus::Ok;
       };
     }},
};

// `rec` with its last byte `mark`: a record of the same key that differs past it.
Bytes marked(Bytes rec, std::uint8_t mark) {
  rec.back() = mark;
  return rec;
}

// `rec` (a well name of two characters) with its well field padded otherwise: NULs for blanks
// and blanks for NULs. Its key reads the same trimmed of both.
Bytes padded_otherwise(Bytes rec) {
  for (std::size_t i = 2; i < 16; ++i) rec[i] = rec[i] == ' ' ? 0 : rec[i] == 0 ? ' ' : rec[i];
  return rec;
}

// W1 W2 W3 shown; the library rewritten in place to W1 W3 W4 with its times kept: row 2 (W2)
// deletes nothing, where a check of the library's state alone deleted W3. A touch moved no
// record: row 2 (W2) is deleted.
//
// Twins: W1 X Y shown, X and Y of one key (W2) differing past it (a library written elsewhere);
// a row shows no more than the key, so it cannot tell X from Y. Another window deleting X, or X
// and Y swapped in place with the times kept, leaves number 2 holding Y: the window's deletion of
// number 2 deletes nothing (a record box tells them apart by their bytes, a list row only while
// the library is as it was listed). Unchanged, it deletes X; on a file system of whole-second
// times a list made within a tick of the library's last change cannot tell, and refuses.
//
// W2's well padded otherwise in place, the times kept: every row and box compares the bytes it
// read, so none deletes (the level grid and the print selection compared trimmed texts).
void deletions_by_the_record_shown(bool whole_second_times) {
  for (const Window& w : kWindows) {
    SCOPED_TRACE(w.name);
    {
      test::TempProgram tp;
      const fs::path lib = w.library(tp.prog);
      test::put_bytes(lib, joined({w.record("W1"), w.record("W2"), w.record("W3")}));
      const auto remove_row_2 = w.show(lib);
      const Bytes changed = joined({w.record("W1"), w.record("W3"), w.record("W4")});
      rewrite_keeping_times(lib, changed);
      EXPECT_FALSE(remove_row_2());
      EXPECT_EQ(test::file_bytes(lib), changed);
    }
    {
      test::TempProgram tp;
      const fs::path lib = w.library(tp.prog);
      test::put_bytes(lib, joined({w.record("W1"), w.record("W2"), w.record("W3")}));
      const auto remove_row_2 = w.show(lib);
      fs::last_write_time(lib, fs::last_write_time(lib) + std::chrono::seconds(5));  // touch
      EXPECT_TRUE(remove_row_2());
      EXPECT_EQ(test::file_bytes(lib), joined({w.record("W1"), w.record("W3")}));
    }
    {
      test::TempProgram tp;
      const fs::path lib = w.library(tp.prog);
      test::put_bytes(lib, joined({w.record("W1"), w.record("W2"), w.record("W3")}));
      const auto remove_row_2 = w.show(lib);
      const Bytes repadded = joined({w.record("W1"), padded_otherwise(w.record("W2")), w.record("W3")});
      rewrite_keeping_times(lib, repadded);
      EXPECT_FALSE(remove_row_2());
      EXPECT_EQ(test::file_bytes(lib), repadded);
    }
    const Bytes w1 = w.record("W1"), x = marked(w.record("W2"), 'X'), y = marked(w.record("W2"), 'Y');
    enum class Then { OtherWindowDeletesX, SwappedInPlace, Unchanged };
    for (const Then then : {Then::OtherWindowDeletesX, Then::SwappedInPlace, Then::Unchanged}) {
      SCOPED_TRACE(static_cast<int>(then));
      test::TempProgram tp;
      const fs::path lib = w.library(tp.prog);
      test::put_bytes(lib, joined({w1, x, y}));
      const auto remove_row_2 = w.show(lib);
      if (then == Then::OtherWindowDeletesX) {
        ASSERT_EQ(RecordStore(lib, w1.size()).remove(2), StoreStatus::Ok);
        EXPECT_FALSE(remove_row_2());
        EXPECT_EQ(test::file_bytes(lib), joined({w1, y}));
      } else if (then == Then::SwappedInPlace) {
        rewrite_keeping_times(lib, joined({w1, y, x}));
        EXPECT_FALSE(remove_row_2());
        EXPECT_EQ(test::file_bytes(lib), joined({w1, y, x}));
      } else if (!whole_second_times || std::string(w.name) == "counterbalance record box") {
        EXPECT_TRUE(remove_row_2());
        EXPECT_EQ(test::file_bytes(lib), joined({w1, y}));
      } else {
        EXPECT_FALSE(remove_row_2());
        EXPECT_EQ(test::file_bytes(lib), joined({w1, x, y}));
      }
    }
  }
}

// The statistics table's twins: two tests of P2 at one date, X and Y (their unit numbers), swapped
// in place with the library's times kept: the row of P2/X deletes nothing, never P2/Y.
void statistics_twins() {
  test::TempProgram tp;
  const fs::path lib = gt_ym_path(tp.prog);
  const GtYmRecord p1 = test::stat_rec("P1", "202601011000", "A"), x = test::stat_rec("P2", "202601011000", "X"),
                   y = test::stat_rec("P2", "202601011000", "Y"), p4 = test::stat_rec("P4", "202601011000", "B");
  test::put_bytes(lib, test::library_bytes({p1, x, y, p4}));
  EffiStatState st(lib);
  ASSERT_EQ(st.load_library("20261210"), StatFileStatus::Ok);
  ASSERT_EQ(st.grid.rows.cell(2, stat_col::kBlock), "X");
  const Bytes swapped = test::library_bytes({p1, y, x, p4});
  rewrite_keeping_times(lib, swapped);
  int removed = 0;
  EXPECT_EQ(st.delete_confirmed(2, 2, 2, removed), StatDeleteStatus::Changed);
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(test::file_bytes(lib), swapped);
  // Tabulated again, the row of P2/X deletes P2/X.
  ASSERT_EQ(st.load_library("20261210"), StatFileStatus::Ok);
  ASSERT_EQ(st.grid.rows.cell(3, stat_col::kBlock), "X");
  EXPECT_EQ(st.delete_confirmed(3, 3, 3, removed), StatDeleteStatus::Deleted);
  EXPECT_EQ(test::file_bytes(lib), test::library_bytes({p1, y, p4}));
}

// Twins the table cannot tell apart: two tests of P2 at one date that differ only in the
// viscosity, which has no column. Swapped in place with the library's times kept (its change
// time moves, unless within one tick of a file system of whole-second times, where the table
// made in that tick cannot tell): the row of the first deletes nothing, never the other.
// Tabulated again (past that tick), the row deletes the record it shows.
void statistics_twins_past_the_columns(bool whole_second_times) {
  test::TempProgram tp;
  const fs::path lib = gt_ym_path(tp.prog);
  const std::string date = "202601011000";
  const GtYmRecord p1 = test::stat_rec("P1", date, "A"), x = test::stat_rec("P2", date, "B", {{kValViscosity, "10"}}),
                   y = test::stat_rec("P2", date, "B", {{kValViscosity, "20"}}), p4 = test::stat_rec("P4", date, "C");
  test::put_bytes(lib, test::library_bytes({p1, x, y, p4}));
  EffiStatState st(lib);
  ASSERT_EQ(st.load_library("20261210"), StatFileStatus::Ok);
  ASSERT_EQ(st.grid.row_count(), 6);
  const Bytes swapped = test::library_bytes({p1, y, x, p4});
  rewrite_keeping_times(lib, swapped);
  int removed = 0;
  EXPECT_EQ(st.delete_confirmed(2, 2, 2, removed), StatDeleteStatus::Changed);
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(test::file_bytes(lib), swapped);
  if (whole_second_times) return;
  ASSERT_EQ(st.load_library("20261210"), StatFileStatus::Ok);
  EXPECT_EQ(st.delete_confirmed(3, 3, 3, removed), StatDeleteStatus::Deleted);
  EXPECT_EQ(test::file_bytes(lib), test::library_bytes({p1, y, p4}));
}

TEST(RecordShown, AnInPlaceChangeKeepingTheTimesRefusesATouchDeletes) {
  deletions_by_the_record_shown(false);
  statistics_twins();
  statistics_twins_past_the_columns(false);
}

// The same cases in program folders on a file system of whole-second times, where a write
// within one tick keeps the modification and change times with no help (whole_second_times.h).
TEST(RecordShown, TheSameOnAFileSystemOfWholeSecondTimes) {
  const std::string skipped = test::on_whole_second_times([] {
    deletions_by_the_record_shown(true);
    statistics_twins();
    statistics_twins_past_the_columns(true);
  });
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

}  // namespace
}  // namespace wb
