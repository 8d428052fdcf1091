// The record limit of the main window's libraries: a new key in a library that holds 32 767
// records is refused and the file left as it was, a key already there is still replaced, and
// a file of more records is refused for listing and saving alike.
#include <gtest/gtest.h>

#include <fstream>

#include "core/storage/record_limit.h"
#include "core/workbench/test_libraries.h"
#include "temp_program_folder.h"

using namespace wb;
namespace fs = std::filesystem;

namespace {

// `n` records of `len` bytes, each keyed ("W", "D<i>"), straight into the file.
void write_keyed(const fs::path& p, std::size_t len, std::size_t n) {
  // Opening without append truncates, so the file holds exactly `n` records of `len` bytes; the
  // key is the first 28 bytes, 16 of well name then 12 of date, as other tests read it at offsets
  // 0 and 16.
  std::ofstream f(p, std::ios::binary);
  std::vector<char> rec(len, ' ');
  for (std::size_t i = 0; i < n; ++i) {
    // The key bytes are blanked on every pass before 'W' and the date go in; bytes past 28 keep
    // the blanks of the first fill.
    std::fill(rec.begin(), rec.begin() + 28, ' ');
    rec[0] = 'W';
    const std::string d = "D" + std::to_string(i);
    // Dates count from D0, so a file of kMaxLibraryRecords records ends with the key W / D32766
    // that the replacement below uses.
    std::copy(d.begin(), d.end(), rec.begin() + 16);
    f.write(rec.data(), static_cast<std::streamsize>(len));
  }
}

// One library kind: its record length, its save entry point, and a setter for the date half of the
// key, since each kind keeps its date in its own record.
struct Kind {
  const char* name;
  std::size_t len;
  SaveResult (*save)(TestState&, const fs::path&);
  void (*key)(TestState&, const std::string& date);
};

const Kind kKinds[] = {
    {"card", kSgtRecordSize, &sgt_save_new, [](TestState& st, const std::string& d) { st.sgt_rec.test_date = d; }},
    {"electric", kDntRecordSize, &Pow_save_new, [](TestState& st, const std::string& d) { st.dnt_rec.test_date = d; }},
    {"waveform", kXbtRecordSize, &Wav_Save_new, [](TestState& st, const std::string& d) { st.xbt_rec.test_date = d; }},
};

}  // namespace

TEST(LibraryLimit, AFullLibraryRefusesANewKeyAndReplacesAnOldOne) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    test::TempProgram tmp;
    const fs::path lib = tmp.prog.sys() / "lib.dat";
    write_keyed(lib, k.len, kMaxLibraryRecords);
    const auto size = fs::file_size(lib);
    TestState st;
    st.Text1[appended_box::kWell] = "W";
    // "new" matches no D<i>, so this save would append and must be refused.
    k.key(st, "new");
    EXPECT_EQ(k.save(st, lib).status, LibStatus::Full);
    EXPECT_EQ(fs::file_size(lib), size);
    k.key(st, "D32766");
    const SaveResult replaced = k.save(st, lib);
    EXPECT_EQ(replaced.status, LibStatus::Ok);
    // A result of 0 marks a replacement in place; an append returns the new record's number.
    EXPECT_EQ(replaced.result, 0u);
    EXPECT_EQ(fs::file_size(lib), size);
  }
}

TEST(LibraryLimit, AFileBeyondTheLimitIsNeitherListedNorWritten) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    test::TempProgram tmp;
    const fs::path lib = tmp.prog.sys() / "lib.dat";
    write_keyed(lib, k.len, kMaxLibraryRecords + 1);
    std::vector<GridRow> rows;
    EXPECT_EQ(Load_Grid_Dat(lib, k.len, rows), LibStatus::OverLimit);
    EXPECT_TRUE(rows.empty());
    TestState st;
    st.Text1[appended_box::kWell] = "W";
    // D5 is stored, yet past the limit even a replacement is refused.
    k.key(st, "D5");
    EXPECT_EQ(k.save(st, lib).status, LibStatus::OverLimit);
    EXPECT_EQ(fs::file_size(lib), (kMaxLibraryRecords + 1) * k.len);
  }
}

TEST(LibraryLimit, MessagesNameTheLibraryAndTheFile) {
  test::TempProgram tmp;
  const fs::path sgt = tmp.prog.sys() / "Sgt.dat";
  // 32 767 + 2 records: the listing message must carry the count 32769.
  write_keyed(sgt, kSgtRecordSize, kMaxLibraryRecords + 2);
  const UserMessage over = library_failure_message(LibOperation::List, LibStatus::OverLimit, sgt);
  EXPECT_EQ(over.text, over_limit_text(sgt, kMaxLibraryRecords + 2));
  EXPECT_NE(over.text.find(path_text(sgt)), std::string::npos);
  EXPECT_NE(over.text.find("32769"), std::string::npos);
  const UserMessage full = library_failure_message(LibOperation::Save, LibStatus::Full, sgt);
  EXPECT_EQ(full.text, "功图数据主库已有32767条记录，不能再追加新记录。\n主库未作改动。");
}
