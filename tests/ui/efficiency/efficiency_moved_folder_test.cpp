// The program folder moved away while the program runs, as a user tidying folders does: the
// efficiency window's "保存" and the main window's 效 are refused with one message each, which
// says to put the folder back and to keep the program open; put back, the same typed values
// save. The × of the record shown is refused alike, and asks to try it again. The window's lists
// and record box read the folder held whatever its name gives: a deletion refused while it is
// away leaves them whole, and they stay whole once it is back.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "core/common/gbk.h"
#include "core/records/gt_ym_fields.h"
#include "core/records/gt_ym_record.h"
#include "core/storage/record_store.h"
#include "core/storage/writer_lock.h"
#include "efficiency_window_fixture.h"

using namespace wb;
using wb::test::EffiWindow;

namespace {

namespace fs = std::filesystem;

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST(EfficiencyMovedFolder, TheRefusalSaysToPutItBackAndThenTheTypedValuesSave) {
  EffiWindow e;
  const fs::path root = e.tmp.path(), moved = root.string() + ".moved";
  const WriterLock program(root / "sys");  // held for the program's life, as at start
  ASSERT_TRUE(program.held());
  ASSERT_TRUE(e.activate());
  e.type_worked_example();
  QTest::mouseClick(e.w->Cmd_Calc, Qt::LeftButton);
  const std::string typed = e.text(5);
  ASSERT_EQ(typed, "20");
  e.fakes.messages.shown.clear();

  fs::rename(root, moved);
  QTest::mouseClick(e.w->Cmd_Save, Qt::LeftButton);
  ASSERT_EQ(e.fakes.messages.shown.size(), 1u);
  const std::string refusal = e.fakes.messages.shown[0].text;
  EXPECT_EQ(count_of(refusal, "未保存") + count_of(refusal, "没有保存"), 1) << refusal;
  EXPECT_NE(refusal.find("放回原处"), std::string::npos) << refusal;
  EXPECT_NE(refusal.find("不要关闭本程序"), std::string::npos) << refusal;
  EXPECT_EQ(refusal.find("重新打开"), std::string::npos) << refusal;
  EXPECT_EQ(e.text(5), typed);

  // The main window's 效 stores the joint test before it shows the window: refused the same way.
  e.fakes.messages.shown.clear();
  e.main->Image1_Click(9);
  ASSERT_EQ(e.fakes.messages.shown.size(), 1u);
  EXPECT_NE(e.fakes.messages.shown[0].text.find("放回原处"), std::string::npos) << e.fakes.messages.shown[0].text;
  EXPECT_EQ(e.text(5), typed);

  fs::rename(moved, root);
  e.fakes.messages.shown.clear();
  QTest::mouseClick(e.w->Cmd_Save, Qt::LeftButton);
  EXPECT_TRUE(e.fakes.messages.shown.empty()) << e.fakes.messages.shown[0].text;
  std::vector<GtYmRecord> saved;
  ASSERT_EQ(read_gt_ym_records(gt_ym_path(ProgramFolder{root}), saved), StoreStatus::Ok);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].key_well(), "示范井1");

  // Moved again, the × of the record shown is refused the same way, asking to try the deletion
  // again (not to save) once the folder is back.
  fs::rename(root, moved);
  e.fakes.messages.shown.clear();
  e.fakes.messages.answers = {MsgAnswer::Yes};
  QTest::mouseClick(e.w->Cmd_Review[2], Qt::LeftButton);
  fs::rename(moved, root);
  ASSERT_FALSE(e.fakes.messages.shown.empty());
  const std::string deletion = e.fakes.messages.shown.back().text;
  EXPECT_EQ(deletion.rfind("记录未能删除", 0), 0u) << deletion;
  EXPECT_NE(deletion.find("放回原处后再试一次"), std::string::npos) << deletion;
  EXPECT_EQ(deletion.find("保存"), std::string::npos) << deletion;
  saved.clear();
  ASSERT_EQ(read_gt_ym_records(gt_ym_path(ProgramFolder{root}), saved), StoreStatus::Ok);
  EXPECT_EQ(saved.size(), 1u);
}

TEST(EfficiencyMovedFolder, ARefusedDeletionWhileAwayLeavesTheListsWhole) {
  EffiWindow e;
  const fs::path root = e.tmp.path(), moved = root.string() + ".moved", lib = root / "sys" / "gt_ym.dat";
  const WriterLock program(root / "sys");
  ASSERT_TRUE(program.held());
  ASSERT_TRUE(e.activate());
  e.type_worked_example();
  QTest::mouseClick(e.w->Cmd_Calc, Qt::LeftButton);
  QTest::mouseClick(e.w->Cmd_Save, Qt::LeftButton);
  {  // a second well beside it, so that × may delete
    std::vector<GtYmRecord> recs;
    ASSERT_EQ(read_gt_ym_records(lib, recs), StoreStatus::Ok);
    ASSERT_EQ(recs.size(), 1u);
    Bytes other = recs[0].encode();
    const std::string gbk = gbk_field("其他井", kGtYmKeyFields[0].length);
    std::copy(gbk.begin(), gbk.end(), other.begin() + static_cast<std::ptrdiff_t>(kGtYmKeyFields[0].offset));
    ASSERT_EQ(RecordStore(lib, kGtYmRecordSize).write(2, other), StoreStatus::Ok);
  }
  e.w->Comb_WellName->clear();
  e.w->Find_WellNmae_To_Comb();
  ASSERT_EQ(e.w->Comb_WellName->count(), 2);
  e.w->Text7->setText("1");
  e.w->EffiRecode_To_Text();
  ASSERT_EQ(e.text(0), "示范井1");
  e.fakes.messages.shown.clear();

  fs::rename(root, moved);
  e.fakes.messages.answers = {MsgAnswer::Yes};
  QTest::mouseClick(e.w->Cmd_Review[2], Qt::LeftButton);
  ASSERT_FALSE(e.fakes.messages.shown.empty());
  EXPECT_NE(e.fakes.messages.shown.back().text.find("放回原处"), std::string::npos) << e.fakes.messages.shown.back().text;
  EXPECT_EQ(e.w->Comb_WellName->count(), 2);
  EXPECT_EQ(e.text(0), "示范井1");  // the record box still shows record 1

  fs::rename(moved, root);
  e.w->Comb_WellName->clear();
  e.w->Find_WellNmae_To_Comb();
  EXPECT_EQ(e.w->Comb_WellName->count(), 2);
  QTest::mouseClick(e.w->Cmd_Review[1], Qt::LeftButton);  // →
  EXPECT_EQ(e.text(0), "其他井");
}

}  // namespace
