// The main window's "数据入库" of a joint test: its card, electric record and summary are one
// save, all or none, and a library that refuses says why.
#include "core/workbench/joint_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/records/dlph_record.h"
#include "core/storage/record_store.h"
#include "temp_program_folder.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

TestState joint_test(const std::string& well) {
  TestState st;
  st.Text1[appended_box::kWell] = well;
  st.sgt_rec.test_date = "200601011200";
  st.dnt_rec.test_date = "200601011200";
  st.org_head.test_date = "200601011200";
  return st;
}

std::size_t records(const fs::path& lib, std::size_t len) {
  std::size_t n = 0;
  EXPECT_EQ(RecordStore(lib, len).count(n), StoreStatus::Ok);
  return n;
}

TEST(JointStore, TheTestsLibrariesAreStoredTogether) {
  test::TempProgram tp;
  DlPhRecord buf;
  TestState st = joint_test("J1");
  const JointStoreResult r = store_joint_test_records(tp.prog, st, buf, true);
  ASSERT_EQ(r.status, LibStatus::Ok) << r.refusal;
  EXPECT_EQ(records(tp.prog.sys() / "Sgt.dat", kSgtRecordSize), 1u);
  EXPECT_EQ(records(tp.prog.sys() / "Dnt.dat", kDntRecordSize), 1u);
  EXPECT_EQ(records(tp.prog.sys() / kDlPhFileName, kDlPhRecordSize), 1u);
  EXPECT_TRUE(r.note.empty());
}

// One library of the test refusing stores none of them, and the message's cause names it:
// a read-only electric library, or a summary library of records cut short.
TEST(JointStore, ALibraryThatRefusesStoresNoneAndSaysWhy) {
  struct Case {
    const char* what;
    const char* library;
    bool read_only;
    LibStatus status;
    const char* cause;  // in the refusal
  } cases[] = {
      {"Dnt.dat read-only", "Dnt.dat", true, LibStatus::IoError, "是只读文件"},
      {"DlPh.dat damaged", kDlPhFileName, false, LibStatus::Damaged, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempProgram tp;
    DlPhRecord buf;
    const fs::path lib = tp.prog.sys() / c.library;
    test::put_bytes(lib, std::vector<std::uint8_t>(c.read_only ? kDntRecordSize : kDlPhRecordSize + 3, 'x'));
    const auto before = test::file_bytes(lib);
    if (c.read_only) fs::permissions(lib, fs::perms::owner_write, fs::perm_options::remove);
    TestState st = joint_test("J1");
    const JointStoreResult r = store_joint_test_records(tp.prog, st, buf, true);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.library, lib);
    EXPECT_NE(r.refusal.find(c.cause), std::string::npos) << r.refusal;
    if (c.read_only) {
      EXPECT_NE(r.refusal.find(path_text(lib)), std::string::npos) << r.refusal;
    }
    EXPECT_FALSE(fs::exists(tp.prog.sys() / "Sgt.dat"));
    EXPECT_EQ(test::file_bytes(lib), before);
    fs::permissions(lib, fs::perms::owner_all);
  }
}

}  // namespace
}  // namespace wb
