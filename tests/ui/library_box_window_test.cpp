// The library a window shows is the one it lists, saves into and deletes from. Each window
// with a library of three records in sys is pointed at a path that is no library, as a user
// does: typed into its "数据文件" box and Enter (the efficiency, counterbalance and diagnosis
// windows) or chosen with "打开" (the statistics window). The path is said, the box goes back
// to the library in use, and the list, the save's library and a deletion stay on it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QSignalBlocker>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "core/balance/phfx_record.h"
#include "core/storage/record_store.h"
#include "core/storage/store_status.h"
#include "core/diagnosis/bgt_record.h"
#include "core/records/gt_ym_record.h"
#include "core/records/stat_columns.h"
#include "core/samples/synthetic_tests.h"
#include "platform/qt_text.h"
#include "ui/balance/balance_analysis.h"
#include "ui/diagnosis/well_diagnosis.h"
#include "ui/efficiency/sys_effi_analysis.h"
#include "ui/statistics/sys_effi_assemble.h"
#include "ui/workbench/rod_eng_map_display.h"
#include "balance/balance_stroke.h"
#include "ui_fakes.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

std::size_t records(const fs::path& lib, std::size_t len) {
  std::size_t n = 0;
  EXPECT_EQ(RecordStore(lib, len).count(n), StoreStatus::Ok);
  return n;
}

QStringList items(const QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

// Types into a box as the user does: focus, select what is there, type, Enter.
void type_into(QLineEdit* box, const fs::path& p) {
  box->setFocus(Qt::OtherFocusReason);
  box->selectAll();
  QTest::keyClicks(box, qs(path_text(p)));
  QTest::keyClick(box, Qt::Key_Return);
}

void write_gt_ym(const fs::path& lib) {
  Bytes all;
  for (int k = 1; k <= 3; ++k) {
    GtYmRecord r;
    r.well_name = "W" + std::to_string(k);
    r.block_unit = "一队";
    r.vals[kValTestDate] = "20070101120" + std::to_string(k);
    const Bytes b = r.encode();
    all.insert(all.end(), b.begin(), b.end());
  }
  ASSERT_TRUE(write_file_atomic(lib, all));
}

// One window open on its library of three records.
struct WindowUnderTest {
  test::ScopedFakeServices fakes;
  test::TempProgramFolder tmp;
  ProgramFolder prog{tmp.path()};
  WindowUnderTest() { prog.create_folders(); }
  virtual ~WindowUnderTest() { analysis_windows() = {}; }
  virtual fs::path library() const = 0;
  virtual std::size_t record_size() const = 0;
  virtual void choose(const fs::path& p) = 0;       // points the window at `p`
  virtual QString box() const = 0;                  // what the window shows of its library
  virtual fs::path in_use() const = 0;              // where its save and deletion go
  virtual QStringList listed() const = 0;           // the wells it lists
  virtual QStringList wells() const = 0;            // the wells of library()
  virtual void delete_first() = 0;                  // record 1 shown, ×/right click, Yes
};

// A main window showing a joint test, for the windows its toolbar opens.
struct WithMainWindow : WindowUnderTest {
  std::unique_ptr<RodEngMapDisplay> main;
  void show_test() {
    EXPECT_TRUE(write_synthetic_joint_test(prog.data() / "B1.o01", SyntheticJointParams{}));
    main = std::make_unique<RodEngMapDisplay>(prog);
    main->File1->refresh();
    main->File1->set_file_name("B1.o01");
    main->File1_Click();
  }
};

struct Efficiency : WithMainWindow {
  SysEffiAnalysis* w = nullptr;
  Efficiency() {
    write_gt_ym(library());
    register_sys_effi_analysis();
    show_test();
    main->Image1_Click(9);
    w = dynamic_cast<SysEffiAnalysis*>(main->analysis_window(AnalysisWindow::Efficiency));
  }
  ~Efficiency() override {
    w->st.Edit_Flag = false;
    delete w;
  }
  fs::path library() const override { return gt_ym_path(prog); }
  std::size_t record_size() const override { return kGtYmRecordSize; }
  void choose(const fs::path& p) override { type_into(w->Text3, p); }
  QString box() const override { return w->Text3->text(); }
  fs::path in_use() const override { return w->st.Effi_File; }
  QStringList listed() const override { return items(w->Comb_WellName); }
  QStringList wells() const override { return {"W1", "W2", "W3"}; }
  void delete_first() override {
    // Typed as the user types it: the record is shown on the key's release, and × deletes it.
    w->Text7->setText("1");
    w->Text7_KeyUp();
    w->Cmd_Review_Click(2);
  }
};

struct Balance : WithMainWindow {
  BalanceAnalysis* w = nullptr;
  Balance() {
    Bytes all;
    for (int k = 1; k <= 3; ++k) {
      PhfxRecord r;
      EXPECT_FALSE(fill_phfx(r, test::sine_balance_stroke(), test::crank_balance_boxes(), BalanceMode::Crank, ""));
      r.well_name = "R" + std::to_string(k);
      r.test_date = "20070101120" + std::to_string(k);
      const Bytes b = r.encode();
      all.insert(all.end(), b.begin(), b.end());
    }
    EXPECT_TRUE(write_file_atomic(library(), all));
    register_balance_window();
    show_test();
    main->Image1_Click(1);
    w = dynamic_cast<BalanceAnalysis*>(main->analysis_window(AnalysisWindow::Balance));
  }
  fs::path library() const override { return prog.sys() / "phfx.dat"; }
  std::size_t record_size() const override { return kPhfxRecordSize; }
  void choose(const fs::path& p) override { type_into(w->Text3, p); }
  QString box() const override { return w->Text3->text(); }
  fs::path in_use() const override { return u8path(w->Phfx_File); }
  QStringList listed() const override { return items(w->Comb_WellName); }
  QStringList wells() const override { return {"R1", "R2", "R3"}; }
  void delete_first() override {
    w->Text7->setText("1");  // shows record 1, which × deletes
    w->Cmd_Review_Click(2);
  }
};

struct Diagnosis : WindowUnderTest {
  WellDiagnosis* w = nullptr;
  Diagnosis() {
    for (const char* date : {"20060512", "20060513", "20060514"})
      EXPECT_TRUE(write_sample_diagnosis(prog, SyntheticJointParams{}, date));
    register_diagnosis_window(prog);
    w = &WellDiagnosis::instance(prog);
    w->show();
  }
  ~Diagnosis() override {
    if (WellDiagnosis* d = WellDiagnosis::existing()) delete d;
    analysis_windows()[AnalysisWindow::Diagnosis] = nullptr;
  }
  fs::path library() const override { return prog.sys() / "bgt.dat"; }
  std::size_t record_size() const override { return kBgtRecordSize; }
  void choose(const fs::path& p) override { type_into(w->Text3, p); }
  QString box() const override { return w->Text3->text(); }
  fs::path in_use() const override { return w->st.Bgt_Path; }
  QStringList listed() const override { return items(w->Comb_WellName); }
  QStringList wells() const override { return {qs(SyntheticJointParams{}.well_name)}; }
  void delete_first() override {
    w->Comb_WellName->setCurrentIndex(0);
    w->Comb_WellName_Click();
    w->Comb_TestTime->setCurrentIndex(0);
    w->Comb_TestTime_Click();
    ASSERT_EQ(w->Text7->text(), "1");
    w->Cmd_Review_Click(2);
  }
};

struct Statistics : WindowUnderTest {
  SysEffiAssemble* w = nullptr;
  Statistics() {
    write_gt_ym(library());
    w = new SysEffiAssemble(prog);
    w->show();
  }
  ~Statistics() override { delete w; }
  fs::path library() const override { return gt_ym_path(prog); }
  std::size_t record_size() const override { return kGtYmRecordSize; }
  void choose(const fs::path& p) override {
    fakes.files.answers = {path_text(p)};
    w->Command2_Click();
  }
  // The table is the file it shows; it has no box of its own.
  QString box() const override { return qs(path_text(w->st.cur_file)); }
  fs::path in_use() const override { return w->st.cur_file; }
  QStringList listed() const override {
    QStringList out;
    for (int r = 1; r < w->Grid1->rows(); ++r)
      if (!w->Grid1->text(r, stat_col::kWell).isEmpty()) out << w->Grid1->text(r, stat_col::kWell);
    return out;
  }
  QStringList wells() const override { return {"W1", "W2", "W3"}; }
  void delete_first() override {
    w->Grid1->set_row(1);
    w->Grid1->clearSelection();
    w->Grid1_MouseDown(2);
  }
};

struct NoLibrary {
  const char* what;
  // Makes the path in the program folder (`record` bytes a record of the window's library).
  std::function<fs::path(const ProgramFolder&, std::size_t record)> make;
  const char* said;  // a part of the message
  bool names_it;     // the message names the path
};

TEST(LibraryBoxWindow, WhatTheBoxShowsIsWhatTheWindowListsSavesIntoAndDeletesFrom) {
  const NoLibrary paths[] = {
      {"a folder",
       [](const ProgramFolder& p, std::size_t) {
         fs::create_directories(p.sys() / "folder.dat");
         return p.sys() / "folder.dat";
       },
       "不是普通文件", true},
      {"a FIFO",
       [](const ProgramFolder& p, std::size_t) {
         EXPECT_EQ(::mkfifo(path_text(p.sys() / "fifo.dat").c_str(), 0600), 0);
         return p.sys() / "fifo.dat";
       },
       "不是普通文件", true},
      {"a link to /dev/zero",
       [](const ProgramFolder& p, std::size_t) {
         fs::create_symlink("/dev/zero", p.sys() / "zero.dat");
         return p.sys() / "zero.dat";
       },
       "不是普通文件", true},
      {"a damaged library",
       [](const ProgramFolder& p, std::size_t record) {
         std::ofstream(p.sys() / "damaged.dat", std::ios::binary) << std::string(record + 3, ' ');
         return p.sys() / "damaged.dat";
       },
       kBadFormatText, true},
  };
  const std::pair<const char*, std::function<std::unique_ptr<WindowUnderTest>()>> windows[] = {
      {"efficiency", [] { return std::make_unique<Efficiency>(); }},
      {"counterbalance", [] { return std::make_unique<Balance>(); }},
      {"diagnosis", [] { return std::make_unique<Diagnosis>(); }},
      {"statistics", [] { return std::make_unique<Statistics>(); }},
  };
  for (const auto& [name, open] : windows) {
    for (const NoLibrary& c : paths) {
      SCOPED_TRACE(std::string(name) + ", " + c.what);
      const std::unique_ptr<WindowUnderTest> w = open();
      const fs::path lib = w->library();
      ASSERT_EQ(records(lib, w->record_size()), 3u);
      const fs::path bad = c.make(w->prog, w->record_size());
      const fs::file_type bad_type = fs::symlink_status(bad).type();
      w->fakes.messages.shown.clear();

      w->choose(bad);
      ASSERT_EQ(w->fakes.messages.shown.size(), 1u);
      const std::string& said = w->fakes.messages.shown[0].text;
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
      if (c.names_it) {
        EXPECT_NE(said.find(path_text(bad)), std::string::npos) << said;
      }
      EXPECT_EQ(w->fakes.messages.shown[0].title, kBadFormatTitle);
      EXPECT_EQ(w->box(), qs(path_text(lib)));
      EXPECT_EQ(w->in_use(), lib);
      EXPECT_EQ(w->listed(), w->wells());

      w->fakes.messages.answers = {MsgAnswer::Yes};
      w->delete_first();
      EXPECT_EQ(records(lib, w->record_size()), 2u);
      EXPECT_EQ(fs::symlink_status(bad).type(), bad_type);
      EXPECT_EQ(w->box(), qs(path_text(lib)));
    }
  }
}

// A window opening on a default library that is there but no library (a FIFO) says so,
// naming it, lists nothing from it, and keeps showing the path it acts on.
TEST(LibraryBoxWindow, OpeningOnAFifoLibrarySaysIt) {
  struct Efficiency0 : WithMainWindow {
    SysEffiAnalysis* w = nullptr;
    fs::path lib;
    Efficiency0() {
      lib = gt_ym_path(prog);
      EXPECT_EQ(::mkfifo(path_text(lib).c_str(), 0600), 0);
      register_sys_effi_analysis();
      show_test();
      fakes.messages.shown.clear();
      main->Image1_Click(9);
      w = dynamic_cast<SysEffiAnalysis*>(main->analysis_window(AnalysisWindow::Efficiency));
    }
    ~Efficiency0() override { delete w; }
    fs::path library() const override { return lib; }
    std::size_t record_size() const override { return kGtYmRecordSize; }
    void choose(const fs::path&) override {}
    QString box() const override { return w->Text3->text(); }
    fs::path in_use() const override { return w->st.Effi_File; }
    QStringList listed() const override { return items(w->Comb_WellName); }
    QStringList wells() const override { return {}; }
    void delete_first() override {}
  } e;
  ASSERT_NE(e.w, nullptr);
  bool said = false;
  for (const auto& m : e.fakes.messages.shown)
    said |= m.text.find(path_text(e.lib)) != std::string::npos && m.text.find("不是普通文件") != std::string::npos;
  EXPECT_TRUE(said);
  EXPECT_EQ(e.box(), qs(path_text(e.lib)));
  EXPECT_EQ(e.in_use(), e.lib);
  EXPECT_TRUE(e.listed().isEmpty());
  EXPECT_EQ(fs::symlink_status(e.lib).type(), fs::file_type::fifo);
}

}  // namespace
}  // namespace wb
