// The statistics window keeps the records it parsed (in the kept place of libraries): a filter,
// a choice or a reload that finds the file as it was (same file, size, modification and change
// time, no write of this program) works from them, and any change of the file is read again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "../workbench/temp_program_folder.h"
#include "core/statistics/effi_stat_state.h"
#include "core/storage/record_store.h"
#include "stat_test_util.h"

namespace wb {
namespace {

using test::library_bytes;
using test::stat_rec;

std::vector<std::uint8_t> library(const std::string& second_block) {
  return library_bytes({stat_rec("W1", "1", "A", {{kValPumpDia, "38"}}),
                        stat_rec("W2", "2", second_block, {{kValPumpDia, "44"}})});
}

// Rewrites the file in place with other bytes of the same length and puts its modification
// time back, as a copy that keeps the time does (cp -p, rsync -a): only the change time, which
// no program can set back, tells it.
void rewrite_unnoticed(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  struct stat before {};
  ASSERT_EQ(::stat(p.c_str(), &before), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the clock's tick
  test::put_bytes(p, bytes);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

// The bytes this process has read so far (rchar of /proc/self/io); none where the kernel does
// not count them.
std::optional<std::uint64_t> bytes_read() {
  std::ifstream io("/proc/self/io");
  for (std::string key; io >> key;) {
    std::uint64_t v = 0;
    io >> v;
    if (key == "rchar:") return v;
  }
  return std::nullopt;
}

TEST(EffiStatKept, AnUnchangedFileIsNotReadAgain) {
  test::TempProgram tp;
  const auto lib = gt_ym_path(tp.prog);
  test::put_bytes(lib, library("A"));
  EffiStatState st(lib);
  ASSERT_EQ(st.load_library("20261210"), StatFileStatus::Ok);

  // A choice, a filter and a reload of the file as it was read nothing of it again.
  const std::optional<std::uint64_t> before = bytes_read();
  if (!before) GTEST_SKIP() << "/proc/self/io is not there to count the bytes read";
  st.choose_field("单元号");
  EXPECT_EQ(st.Combo2_items, (std::vector<std::string>{"A"}));
  st.choose_value("A");
  EXPECT_EQ(st.tj_jlh, (std::vector<int>{1, 2}));
  ASSERT_EQ(st.run_filter("20261211"), EffiStatState::Filter::Shown);
  EXPECT_EQ(st.grid.row_count(), 4);
  ASSERT_EQ(st.reload("20261211"), StatFileStatus::Ok);
  EXPECT_EQ(st.grid.rows[2][stat_col::kBlock], "A");
  // Only this count's own reading of /proc/self/io, far less than the library.
  EXPECT_LT(*bytes_read() - *before, std::filesystem::file_size(lib));

  // The same size and time with other bytes: read again.
  rewrite_unnoticed(lib, library("B"));
  st.choose_field("单元号");
  EXPECT_EQ(st.Combo2_items, (std::vector<std::string>{"A", "B"}));
  test::put_bytes(lib, library("A"));

  // A save renames a new file over the library: read again.
  const auto changed = library("B");
  ASSERT_TRUE(write_file_atomic(lib, changed));
  st.choose_field("单元号");
  EXPECT_EQ(st.Combo2_items, (std::vector<std::string>{"A", "B"}));
  st.choose_value("A");
  EXPECT_EQ(st.tj_jlh, (std::vector<int>{1}));
}

TEST(EffiStatKept, AChangedSizeOrTimeIsReadAgain) {
  for (const bool grow : {true, false}) {
    SCOPED_TRACE(grow);
    test::TempProgram tp;
    const auto lib = gt_ym_path(tp.prog);
    test::put_bytes(lib, library("A"));
    EffiStatState st(lib);
    ASSERT_EQ(st.load_library("20261210"), StatFileStatus::Ok);
    st.choose_field("单元号");
    st.choose_value("A");
    ASSERT_EQ(st.tj_jlh, (std::vector<int>{1, 2}));
    if (grow) {
      auto bytes = library("B");
      const auto more = library_bytes({stat_rec("W3", "3", "A")});
      bytes.insert(bytes.end(), more.begin(), more.end());
      test::put_bytes(lib, bytes);  // in place, longer
    } else {
      rewrite_unnoticed(lib, library("B"));
      const timespec times[2] = {{0, UTIME_OMIT}, {1000, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, lib.c_str(), times, 0), 0);
    }
    ASSERT_EQ(st.run_filter("20261211"), EffiStatState::Filter::Shown);
    EXPECT_EQ(st.grid.rows[2][stat_col::kBlock], "B");  // record 2 as the file now holds it
  }
}

// A record this program writes in place under the key it had (its other cells changed) keeps
// the library's keys, but not what was parsed of its whole records: read again. So is the parse
// a window opened later finds kept.
TEST(EffiStatKept, ARecordWrittenUnderItsKeyIsReadAgain) {
  test::TempProgram tp;
  const auto lib = gt_ym_path(tp.prog);
  test::put_bytes(lib, library("A"));
  EffiStatState st(lib);
  ASSERT_EQ(st.load_library("20261210"), StatFileStatus::Ok);
  st.choose_field("单元号");
  ASSERT_EQ(st.Combo2_items, (std::vector<std::string>{"A"}));
  const auto second = library_bytes({stat_rec("W2", "2", "B", {{kValPumpDia, "44"}})});
  ASSERT_EQ(RecordStore(lib, kGtYmRecordSize).write(2, second), StoreStatus::Ok);
  st.choose_field("单元号");
  EXPECT_EQ(st.Combo2_items, (std::vector<std::string>{"A", "B"}));
  EffiStatState next(lib);
  ASSERT_EQ(next.load_library("20261211"), StatFileStatus::Ok);
  EXPECT_EQ(next.grid.rows[2][stat_col::kBlock], "B");
}

}  // namespace
}  // namespace wb
