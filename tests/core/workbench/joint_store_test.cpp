// The main window's "数据入库" of a joint test: its card, electric record and summary are one
// save, all or none, and a library that refuses says why.
#include "core/workbench/joint_store.h"

#include <gtest/gtest.h>
#include <linux/fs.h>

#include <cstdio>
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

// One library of the test refusing stores none of them, and the message the window shows names
// that library and why: a read-only electric library, one a link or a folder took the place of,
// a summary library of records cut short, an electric library made immutable (refused at the
// commit: the set's cause names it, and no other library is named).
TEST(JointStore, ALibraryThatRefusesStoresNoneAndSaysWhy) {
  enum class Put { ReadOnly, Link, Folder, Damaged, Immutable };
  struct Case {
    const char* what;
    const char* library;
    Put put;
    LibStatus status;
    const char* cause;  // in the message
  } cases[] = {
      {"Dnt.dat read-only", "Dnt.dat", Put::ReadOnly, LibStatus::IoError, "是只读文件"},
      {"Dnt.dat a link", "Dnt.dat", Put::Link, LibStatus::IoError, "是符号链接，不能作为库保存"},
      {"Dnt.dat a folder", "Dnt.dat", Put::Folder, LibStatus::IoError, "不是普通文件，不能作为库保存"},
      {"DlPh.dat a link", kDlPhFileName, Put::Link, LibStatus::IoError, "是符号链接，不能作为库保存"},
      {"DlPh.dat a folder", kDlPhFileName, Put::Folder, LibStatus::IoError, "不是普通文件，不能作为库保存"},
      {"DlPh.dat damaged", kDlPhFileName, Put::Damaged, LibStatus::Damaged, "不是整数个记录"},
      {"Dnt.dat immutable", "Dnt.dat", Put::Immutable, LibStatus::IoError, "被设为不可更改"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempProgram tp;
    DlPhRecord buf;
    const fs::path lib = tp.prog.sys() / c.library;
    const fs::path elsewhere = tp.prog.root / "elsewhere.dat";
    switch (c.put) {
      case Put::ReadOnly:
      case Put::Immutable:
        test::put_bytes(lib, std::vector<std::uint8_t>(kDntRecordSize, 'x'));
        break;
      case Put::Link:
        test::put_bytes(elsewhere, {});
        fs::create_symlink(elsewhere, lib);
        break;
      case Put::Folder: fs::create_directory(lib); break;
      case Put::Damaged: test::put_bytes(lib, std::vector<std::uint8_t>(kDlPhRecordSize + 3, 'x')); break;
    }
    const auto before = fs::is_regular_file(lib) ? test::file_bytes(lib) : std::vector<std::uint8_t>();
    if (c.put == Put::ReadOnly) fs::permissions(lib, fs::perms::owner_write, fs::perm_options::remove);
    if (c.put == Put::Immutable && !test::set_file_flag(lib, FS_IMMUTABLE_FL, true)) {
      std::printf("skipped: this file system or user cannot make a file immutable\n");
      continue;
    }
    TestState st = joint_test("J1");
    const JointStoreResult r = store_joint_test_records(tp.prog, st, buf, true);
    if (c.put == Put::Immutable) {
      EXPECT_TRUE(test::set_file_flag(lib, FS_IMMUTABLE_FL, false));
    }
    EXPECT_EQ(r.status, c.status);
    const std::string said = library_failure_message(LibOperation::Save, r.status, r.library, {}, r.refusal).text;
    EXPECT_NE(said.find(c.cause), std::string::npos) << said;
    EXPECT_NE(said.find(path_text(lib)), std::string::npos) << said;
    EXPECT_EQ(said.find("Sgt.dat"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(tp.prog.sys() / "Sgt.dat"));
    if (fs::is_regular_file(lib)) {
      EXPECT_EQ(test::file_bytes(lib), before);
    }
    if (c.put == Put::Link) {
      EXPECT_EQ(fs::file_size(elsewhere), 0u);
    }
    fs::permissions(lib, fs::perms::owner_all);
  }
}

}  // namespace
}  // namespace wb
