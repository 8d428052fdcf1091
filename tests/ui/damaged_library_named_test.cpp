// A library that is not whole records, met by an action of a window after the window opened
// on it sound: the action says so in one message naming every such library it met and why
// (damaged_libraries_text), under "不能打开!", and leaves the files as they were.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/balance/phfx_record.h"
#include "core/records/dlph_record.h"
#include "core/storage/record_browser.h"
#include "core/storage/record_store.h"
#include "core/efficiency/well_base_record.h"
#include "core/level/dym_record.h"
#include "core/level/level_analysis.h"
#include "core/level/level_library.h"
#include "core/level/synthetic_level.h"
#include "core/records/gt_ym_record.h"
#include "core/samples/synthetic_tests.h"
#include "core/workbench/test_libraries.h"
#include "platform/file_browser.h"
#include "platform/grid.h"
#include "ui/balance/balance_analysis.h"
#include "ui/diagnosis/well_diagnosis.h"
#include "ui/level/level_display.h"
#include "ui/statistics/sys_effi_assemble.h"
#include "ui/workbench/rod_eng_map_display.h"
#include "ui_fakes.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

// Each row of the test gets its own Env. The members are built in the order they are declared, so
// tmp exists before prog takes its path. Entry i of sizes is the size of damaged[i] just after it
// was damaged, and the test compares against it once the action has run.
struct Env {
  test::ScopedFakeServices fakes;
  test::TempProgramFolder tmp;
  ProgramFolder prog{tmp.path()};
  std::vector<LibraryFile> damaged;  // in the order the message names them
  std::vector<std::uintmax_t> sizes;
  Env() { prog.create_folders(); }

  // Makes `path` a library of `record_size`-byte records and 3 bytes more (a record of spaces
  // first when it is not there yet); the messages so far are forgotten.
  void damage(const fs::path& path, std::size_t record_size) {
    // A missing library first gets one record of spaces, so a record size of 606 leaves a file of
    // 609 bytes.
    if (!fs::exists(path)) std::ofstream(path, std::ios::binary) << std::string(record_size, ' ');
    // Append mode keeps the records already there and puts three bytes after them.
    std::ofstream(path, std::ios::binary | std::ios::app) << "xyz";
    damaged.push_back({path, record_size});
    sizes.push_back(fs::file_size(path));
    // Messages from opening the window are dropped here, so the test counts only what the action
    // says after the damage.
    fakes.messages.shown.clear();
  }
};

// The window opens on a sound library and the test file L1.y01, and the library is damaged only
// then. Command2 is the action that meets the damage.
void level_save(Env& e) {
  ASSERT_TRUE(write_level_template(e.prog.sys() / kLevelTemplateFile));
  ASSERT_TRUE(write_synthetic_level_test(e.prog.data() / "L1.y01", SyntheticLevelParams{}));
  LevelDisplay w(e.prog);
  w.show();
  w.File1->set_file_name("L1.y01");
  w.File1_Click();
  e.damage(LevelLibrary(e.prog).path(), kDymRecordSize);
  w.Command2->click();
}

// Both records carry a test date, and the date override is set before the window is built and
// cleared when it is gone.
void statistics_delete(Env& e) {
  GtYmRecord r;
  r.well_name = "S1";
  r.vals[kValTestDate] = "20260101";
  Bytes b = r.encode();
  r.well_name = "S2";
  const Bytes b2 = r.encode();
  b.insert(b.end(), b2.begin(), b2.end());
  ASSERT_TRUE(write_file_atomic(gt_ym_path(e.prog), b));
  SysEffiAssemble::today_override() = "20261210";
  {
    SysEffiAssemble w(e.prog);
    w.show();
    ASSERT_EQ(w.Grid1->rows(), 4);  // heading, two records, average
    w.Grid1->clearSelection();
    w.Grid1->set_row(1);
    e.damage(gt_ym_path(e.prog), kGtYmRecordSize);
    // Answering Yes lets the delete go past its prompt and reach the damaged library.
    e.fakes.messages.answers = {MsgAnswer::Yes};
    w.Grid1_MouseDown(2);
    ASSERT_FALSE(e.fakes.messages.shown.empty());
    EXPECT_EQ(e.fakes.messages.shown[0].text, "确实要删除 1号记录吗?");
    // The delete prompt is removed, so only the library message remains for the single message the
    // test expects.
    e.fakes.messages.shown.erase(e.fakes.messages.shown.begin());
  }
  SysEffiAssemble::today_override().clear();
}

void main_window_card_library(Env& e) {
  RodEngMapDisplay w(e.prog);
  e.damage(library_path(e.prog, LibraryKind::Card), kSgtRecordSize);
  w.Image1_Click(4);
}

// The three libraries of the save, damaged at once, in one message.
void counterbalance_save(Env& e) {
  // The damage calls run in the order the message is expected to name the three libraries.
  // Env.damaged keeps that same order.
  register_balance_window();
  SyntheticJointParams p;
  p.counterbalance = 30;
  ASSERT_TRUE(write_synthetic_joint_test(e.prog.data() / "B1.o01", p));
  {
    RodEngMapDisplay main(e.prog);
    main.File1->refresh();
    main.File1->set_file_name("B1.o01");
    main.File1_Click();
    main.Image1_Click(1);
    auto* w = dynamic_cast<BalanceAnalysis*>(main.analysis_window(AnalysisWindow::Balance));
    ASSERT_NE(w, nullptr);
    w->Text2[1]->setText("12");
    w->Text2[2]->setText("1.2");
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    // This checks that Command1 made the analysis and enabled the save before any library is
    // damaged.
    ASSERT_TRUE(w->Cmd_Save->isEnabled());
    e.damage(well_base_path(e.prog), kWellBaseRecordSize);
    e.damage(u8path(w->Phfx_File), kPhfxRecordSize);
    e.damage(e.prog.sys() / kDlPhFileName, kDlPhRecordSize);
    w->Cmd_Save_Click();
  }
  // The list of analysis windows is emptied so the next row starts without them.
  analysis_windows() = {};
}

// The act runs on the diagnosis singleton after its first well is chosen. The instance is then
// deleted so the next row gets a fresh one from instance().
void with_diagnosis(Env& e, const std::function<void(WellDiagnosis&)>& act) {
  ASSERT_TRUE(write_sample_diagnosis(e.prog, SyntheticJointParams{}, "20060512"));
  WellDiagnosis& w = WellDiagnosis::instance(e.prog);
  w.show();
  ASSERT_GE(w.Comb_WellName->count(), 1);
  w.Comb_WellName->setCurrentIndex(0);
  w.Comb_WellName_Click();
  act(w);
  delete WellDiagnosis::existing();
}

void diagnosis_save(Env& e) {
  with_diagnosis(e, [&](WellDiagnosis& w) {
    e.damage(w.st.Bgt_Path, kBgtRecordSize);
    w.Cmd_Save_Click();
  });
}

void diagnosis_base_data(Env& e) {
  with_diagnosis(e, [&](WellDiagnosis& w) {
    // This confirms that Text4 names the very library about to be damaged, so reloading the base
    // data reads that file.
    ASSERT_EQ(w.Text4->text().toStdString(), path_text(gt_ym_path(e.prog)));
    e.damage(gt_ym_path(e.prog), kGtYmRecordSize);
    w.Cmd_ReLoad_BaseData_Click();
  });
}

TEST(DamagedLibraryNamed, EachActionNamesTheLibrariesItMetInOneMessage) {
  const std::pair<const char*, void (*)(Env&)> rows[] = {
      {"fluid level: saving a test", level_save},
      {"statistics: deleting a row", statistics_delete},
      {"main window: listing the card library", main_window_card_library},
      {"counterbalance: saving the analysis", counterbalance_save},
      {"diagnosis: saving the record", diagnosis_save},
      {"diagnosis: loading the base data again", diagnosis_base_data},
  };
  for (const auto& [what, act] : rows) {
    SCOPED_TRACE(what);
    Env e;
    act(e);
    ASSERT_FALSE(e.damaged.empty());
    // There is exactly one message, even when three libraries are damaged at once.
    ASSERT_EQ(e.fakes.messages.shown.size(), 1u);
    EXPECT_EQ(e.fakes.messages.shown[0].text, damaged_libraries_text(e.damaged));
    EXPECT_EQ(e.fakes.messages.shown[0].title, kBadFormatTitle);
    // Unchanged sizes show that the action neither truncated nor rewrote any damaged library.
    for (std::size_t i = 0; i < e.damaged.size(); ++i) EXPECT_EQ(fs::file_size(e.damaged[i].path), e.sizes[i]);
  }
}

}  // namespace
}  // namespace wb
