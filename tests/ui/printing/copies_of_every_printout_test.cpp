// Copies of every printout of every window, printed as the user prints them (the window's
// own print command, the dialog answered) into a PDF: two copies give twice the sheets of a
// single print, and each copy's sheets are pixel for pixel the single print's sheets.
// The sheets are compared as pdftoppm renders them.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "core/storage/record_store.h"
#include "core/printing/print_test_util.h"
#include "core/records/gt_ym_record.h"
#include "design/design_outputs_fixture.h"
#include "integration_fixture.h"
#include "platform/qt_text.h"
#include "print_test_helpers.h"
#include "ui/balance/balance_print.h"
#include "ui/design/design_print.h"
#include "ui/efficiency/sys_effi_analysis.h"
#include "ui/level/level_display.h"
#include "ui/statistics/sys_effi_assemble.h"

namespace wb {
namespace {

using test::Workbench;

// Whether a (grey) sheet carries anything but white.
bool inked(const QImage& sheet) {
  // Each pixel is read as one byte of its scan line, so this relies on the sheet being one byte
  // per pixel; any value under 128 counts as ink, so pale anti-aliasing alone does not mark a
  // sheet as printed.
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x)
      if (sheet.constScanLine(y)[x] < 128) return true;
  return false;
}

// A library file here is only the records' encodings laid back to back, so they are joined into
// one buffer and written in a single call.
template <class Rec>
void put_library(const std::filesystem::path& file, const std::vector<Rec>& recs) {
  Bytes all;
  for (const Rec& r : recs) {
    const Bytes b = r.encode();
    all.insert(all.end(), b.begin(), b.end());
  }
  ASSERT_TRUE(write_file_atomic(file, all));
}

// Only the well, its unit and three values are filled; the statistics printout needs nothing more
// to list a row for each well.
GtYmRecord effi_record(const std::string& well) {
  GtYmRecord r;
  r.well_name = well;
  r.block_unit = "一队";
  r.vals[kValTestDate] = "20260105";
  r.vals[kValPumpDia] = "38";
  r.vals[kValInputPower] = "10";
  return r;
}

// Lists a main-window library and marks its rows 1 and 2.
void mark_two_rows(Workbench& b, const char* caption, const char* file,
                   void (RodEngMapDisplay::*load)(const std::filesystem::path&)) {
  // The caption goes into the window's state and out to its widgets before the load, so the
  // library is listed under that caption; the load is passed as a member pointer so one helper
  // serves the card, electric and waveform libraries.
  RodEngMapDisplay& w = *b.main;
  w.st.frame2_caption = caption;
  w.sync_to_widgets();
  (w.*load)(b.prog.sys() / file);
  // Each row is made current before its double-click, since the double-click marks the current
  // row.
  for (int r : {1, 2}) {
    w.Grid1->set_row(r);
    w.Grid1_DblClick(r, 0);
  }
}

// Opens the balance window from the main window's button 1; a failed cast is reported and gives
// nullptr.
BalanceAnalysis* balance_window(Workbench& b) {
  b.main->Image1_Click(1);
  auto* w = dynamic_cast<BalanceAnalysis*>(b.main->analysis_window(AnalysisWindow::Balance));
  EXPECT_NE(w, nullptr);
  if (!w) return nullptr;
  w->Text2[1]->setText(QStringLiteral("12"));  // blocks of 12 kN at 1.2 m: the checks pass
  w->Text2[2]->setText(QStringLiteral("1.2"));
  return w;
}

// A printout: sets its window up on the sample folder and gives the print command as the
// user gives it.
struct Printout {
  // Shown in the failure trace, used as the test's name and as the prefix of kept PDF copies.
  const char* name;
  // Runs once per test and returns the print command, so both the single and the double print run
  // on the same set-up.
  std::function<std::function<void()>(Workbench&)> set_up;
};

// A function-local static so the instantiation below can size its range and name its tests from
// the same list; an entry's index is its test parameter.
const std::vector<Printout>& printouts() {
  static const std::vector<Printout> all{
      {"card",
       [](Workbench& b) -> std::function<void()> {
         std::vector<SgtRecord> cards;
         for (int i = 1; i <= 3; ++i) cards.push_back(print_test::make_card("C" + std::to_string(i), 250, 3000, 5000, 1000));
         put_library(b.prog.sys() / "Sgt.dat", cards);
         mark_two_rows(b, "功图数据主库", "Sgt.dat", &RodEngMapDisplay::Load_Grid_Dat_sgt);
         // Captures the Workbench by reference; it lives in the test's block through both prints.
         return [&b] { b.main->print_marked_command(); };
       }},
      {"electric",
       [](Workbench& b) -> std::function<void()> {
         put_library(b.prog.sys() / "Dnt.dat", std::vector<DntRecord>{print_test::make_dnt("D1"), print_test::make_dnt("D2")});
         mark_two_rows(b, "电力曲线主库", "Dnt.dat", &RodEngMapDisplay::Load_Grid_Dat_Pow);
         return [&b] { b.main->print_marked_command(); };
       }},
      {"waveform",
       [](Workbench& b) -> std::function<void()> {
         put_library(b.prog.sys() / "xbt.dat", std::vector<XbtRecord>{print_test::make_xbt("X1"), print_test::make_xbt("X2")});
         mark_two_rows(b, "波形分析主库", "xbt.dat", &RodEngMapDisplay::Load_Grid_Dat_Wav);
         return [&b] { b.main->print_marked_command(); };
       }},
      {"efficiency",
       [](Workbench& b) -> std::function<void()> {
         b.main->Image1_Click(9);
         auto* w = dynamic_cast<SysEffiAnalysis*>(b.main->analysis_window(AnalysisWindow::Efficiency));
         EXPECT_NE(w, nullptr);
         return [w] { w->Cmd_Prnt_Click(); };
       }},
      {"counterbalance_current_well",
       [](Workbench& b) -> std::function<void()> {
         BalanceAnalysis* w = balance_window(b);
         w->Cmd_Prnt_Click();
         // The print window is opened once in set-up; each print only presses its print button, so
         // both prints use the same window.
         return [w] { w->print_window()->Command1_Click(); };
       }},
      {"counterbalance_chosen_wells",
       [](Workbench& b) -> std::function<void()> {
         BalanceAnalysis* w = balance_window(b);
         // The analysis is run and saved first so the chosen-wells list has a record to pick.
         w->Run_PH_Analysis(0);
         w->Cmd_Save_Click();
         w->Cmd_Prnt_Click();
         BalancePrint* bp = w->print_window();
         bp->Option2->setChecked(true);
         bp->Option2_Click();
         EXPECT_EQ(bp->Grid1->rows(), 2);  // the saved record
         bp->Grid1->set_row(1);
         bp->Grid1_DblClick();
         return [bp] { bp->Command1_Click(); };
       }},
      {"diagnosis",
       [](Workbench& b) -> std::function<void()> {
         b.main->Image1_Click(14);
         auto* w = dynamic_cast<WellDiagnosis*>(b.main->analysis_window(AnalysisWindow::Diagnosis));
         EXPECT_NE(w, nullptr);
         EXPECT_GE(w->Comb_WellName->count(), 1);
         w->Comb_WellName->setCurrentIndex(0);
         w->Comb_WellName_Click();
         return [w] { w->Cmd_Prnt_Click(); };
       }},
      {"design_report_and_centralizers",
       [](Workbench& b) -> std::function<void()> {
         // Held in a shared_ptr so the returned function, which must be copyable, keeps the design
         // state alive after set-up returns.
         auto st = std::make_shared<design::DesignState>();
         design::fill_design(*st);
         return [&b, st] { design::PrintCom_Click(b.main.get(), *st); };
       }},
      {"statistics",
       [](Workbench& b) -> std::function<void()> {
         put_library(gt_ym_path(b.prog), std::vector<GtYmRecord>{effi_record("北1-1"), effi_record("北1-2")});
         // The shared_ptr in the capture keeps the window alive until the test drops the print
         // command.
         auto w = std::make_shared<SysEffiAssemble>(b.prog);
         w->show();
         return [w] { w->Command1_Click(); };
       }},
      {"level_report",
       [](Workbench& b) -> std::function<void()> {
         b.main->Image1_Click(11);
         auto* w = dynamic_cast<LevelDisplay*>(b.main->analysis_window(AnalysisWindow::Level));
         EXPECT_NE(w, nullptr);
         w->File1->set_file_name(QStringLiteral("示范井1.y01"));
         w->File1_Click();
         w->Command2->click();
         w->Grid1->set_row(1);
         w->Grid1_DblClick();
         return [w] { w->Command6_Click(); };
       }},
  };
  return all;
}

class EveryPrintout : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EveryPrintout, TwoCopiesAreTwiceTheSinglePrint) {
  const Printout& p = printouts()[GetParam()];
  SCOPED_TRACE(p.name);
  // The dialog keeps its choices from one use to the next, so it is destroyed and the printer
  // settings reset to stop an earlier printout's choices reaching this one; forcing PDF sends
  // every page to the named file.
  PrintDlg::destroy();
  current_printer() = PrinterSettings{};
  PrintSession::force_pdf() = true;
  {
    Workbench b;
    const std::function<void()> print_command = p.set_up(b);
    ASSERT_TRUE(print_command);
    // The file answer and the dialog's handler are set before the command runs, because the
    // command waits on the dialog; the copies count names the file, so 1.pdf and 2.pdf do not
    // overwrite each other.
    auto print = [&](int copies) {
      const QString pdf = QString::fromStdString(path_text(b.prog.root / (std::to_string(copies) + ".pdf")));
      b.fakes.files.answers = {pdf.toStdString()};
      test::when_dialog_waits([copies](PrintDlg& d) {
        d.Text2->setText(QString::number(copies));
        QTest::mouseClick(d.Command1, Qt::LeftButton);
      });
      print_command();
      // When this environment variable names a folder, each PDF is also kept there; the old copy
      // is removed first because QFile::copy does not overwrite an existing file.
      if (const QByteArray keep = qgetenv("WB_PRINT_PDF_DIR"); !keep.isEmpty()) {
        const QString copy = QString::fromLocal8Bit(keep) + "/" + p.name + "_" + QString::number(copies) + ".pdf";
        QFile::remove(copy);
        QFile::copy(pdf, copy);
      }
      return test::rendered_sheets(pdf, 36);
    };
    const std::vector<QImage> single = print(1);
    const std::vector<QImage> two = print(2);
    EXPECT_TRUE(b.fakes.messages.shown.empty()) << b.fakes.messages.shown.front().text;
    ASSERT_FALSE(single.empty());
    for (const QImage& sheet : single) EXPECT_TRUE(inked(sheet));
    // For example a single print of 2 sheets must give 4, and sheet 3 of the double print is
    // compared with sheet 3 % 2 = 1 of the single.
    ASSERT_EQ(two.size(), 2 * single.size());
    for (std::size_t i = 0; i < two.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(two[i], single[i % single.size()]);
    }
  }
  // Reset after the Workbench has been destroyed at the block's end, so later tests print as
  // usual.
  PrintSession::force_pdf() = false;
  PrintDlg::destroy();
}

// One test per printout, named by its name, for example
// Windows/EveryPrintout.TwoCopiesAreTwiceTheSinglePrint/card.
INSTANTIATE_TEST_SUITE_P(Windows, EveryPrintout, ::testing::Range<std::size_t>(0, printouts().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(printouts()[info.param].name);
                         });

}  // namespace
}  // namespace wb
