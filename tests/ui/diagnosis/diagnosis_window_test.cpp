// The diagnosis window as a user meets it: opened from the main toolbar, the sample well's
// test chosen from the lists, the report printed to a PDF, the advice exported, the keys of
// the boxes and the hand-over to the design window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/common/gbk.h"
#include "core/common/messages.h"
#include "core/storage/record_browser.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_recovery.h"
#include "core/storage/save_set.h"
#include "core/storage/lock_probe.h"
#include "core/storage/record_limit.h"
#include "core/storage/sync_recorder.h"
#include "core/diagnosis/bgt_record.h"
#include "core/samples/synthetic_tests.h"
#include "core/storage/writer_lock.h"
#include "printing/print_test_helpers.h"
#include "ui/diagnosis/diagnosis_boxes.h"
#include "ui/diagnosis/well_diagnosis.h"
#include "ui/workbench/rod_eng_map_display.h"
#include "ui_fakes.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

class DiagnosisWindow : public ::testing::Test {
 protected:
  DiagnosisWindow() {
    prog.root = tmp.path();
    prog.create_folders();
    SyntheticJointParams p;  // the sample maker's first well
    EXPECT_TRUE(write_sample_diagnosis(prog, p, "20060512"));
    register_diagnosis_window(prog);
  }
  ~DiagnosisWindow() override {
    if (WellDiagnosis* w = WellDiagnosis::existing()) delete w;
    analysis_windows()[AnalysisWindow::Diagnosis] = nullptr;
    diagnosis_hand_over_provider() = nullptr;
    design_window_opener() = nullptr;
    PrintSession::force_pdf() = false;
  }
  WellDiagnosis& window() {
    WellDiagnosis& w = WellDiagnosis::instance(prog);
    w.show();
    w.activateWindow();
    return w;
  }
  // Picks the sample well from the list: its single test is loaded and refreshed.
  void pick_sample(WellDiagnosis& w) {
    ASSERT_GE(w.Comb_WellName->count(), 1);
    w.Comb_WellName->setCurrentIndex(0);
    w.Comb_WellName_Click();
  }
  // The sample well saved again under two more test dates: three records in bgt.dat.
  void save_two_more_dates(WellDiagnosis& w) {
    for (const char* date : {"20060601", "20060701"}) {
      w.box(4)->setText(QString::fromLatin1(date));
      w.sync_from_widgets();
      w.Cmd_Save_Click();
    }
  }

  test::ScopedFakeServices fakes;
  test::TempProgramFolder tmp;
  ProgramFolder prog;
};

int pixels_of(const QImage& img, QRgb colour) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
  return n;
}

TEST_F(DiagnosisWindow, ToolbarButton14OpensIt) {
  RodEngMapDisplay main(prog);
  main.show();
  main.Image1_Click(14);
  WellDiagnosis* w = WellDiagnosis::existing();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("泵功图计算及油井井诊断界面"));
  EXPECT_EQ(w->Comb_WellName->count(), 1);  // the sample file's well is listed at once
  EXPECT_EQ(w->Text3->text().toStdString(), path_text(prog.sys() / "bgt.dat"));
  main.Image1_Click(14);  // a second press shows the same window
  EXPECT_EQ(WellDiagnosis::existing(), w);
}

TEST_F(DiagnosisWindow, SampleTestFillsTheResultsAndDrawsBothCards) {
  WellDiagnosis& w = window();
  pick_sample(w);
  EXPECT_EQ(w.box(3)->text(), QStringLiteral("示范井1"));
  EXPECT_EQ(w.Comb_TestTime->currentText(), QStringLiteral("20060512"));
  EXPECT_EQ(w.Text7->text(), QStringLiteral("1"));
  for (int b : {0, 47, 49}) {
    SCOPED_TRACE(b);
    bool ok = false;
    w.box(b)->text().toDouble(&ok);
    EXPECT_TRUE(ok);
  }
  const QImage& img = w.Picture1->image();
  EXPECT_GT(pixels_of(img, qRgb(255, 0, 0)), 100);  // surface card, light red
  EXPECT_GT(pixels_of(img, qRgb(0, 0, 255)), 100);  // pump card, light blue
  EXPECT_FALSE(w.st.Rec_Changed);
}

// 冲次 typed beyond any pumping unit, or letters in 泵径: the refresh stops with a message
// naming the box, the focus goes there and no card is left on the chart.
TEST_F(DiagnosisWindow, RefreshWithABoxBeyondReasonNamesItAndDrawsNothing) {
  struct Case {
    int box;
    const char* text;
    const char* named;
  } cases[] = {{15, "99999999", "“冲次”"}, {5, "abc", "“泵径”"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WellDiagnosis& w = window();
    pick_sample(w);
    ASSERT_GT(pixels_of(w.Picture1->image(), qRgb(0, 0, 255)), 100);
    const QString plunger = w.box(49)->text();
    fakes.messages.shown.clear();
    w.box(c.box)->setText(QString::fromUtf8(c.text));
    w.Command2->click();
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    EXPECT_NE(fakes.messages.shown[0].text.find(c.named), std::string::npos) << fakes.messages.shown[0].text;
    EXPECT_EQ(pixels_of(w.Picture1->image(), qRgb(255, 0, 0)), 0);
    EXPECT_EQ(pixels_of(w.Picture1->image(), qRgb(0, 0, 255)), 0);
    EXPECT_EQ(w.box(49)->text(), plunger);
    QTRY_VERIFY_WITH_TIMEOUT(w.box(c.box)->hasFocus(), 5000);
  }
}

TEST_F(DiagnosisWindow, PrintGivesOneA4PageWithTheReport) {
  WellDiagnosis& w = window();
  pick_sample(w);
  PrintDlg::destroy();
  current_printer() = PrinterSettings{};
  PrintSession::force_pdf() = true;
  const QString pdf = QString::fromStdString(path_text(prog.root / "report.pdf"));
  fakes.files.answers = {pdf.toStdString()};
  bool paper_locked = false;
  test::when_dialog_waits([&](PrintDlg& d) {
    paper_locked = !d.Combo3->isEnabled() && d.Combo3->currentText() == QStringLiteral("A4, 210 x 297 毫米") &&
                   d.Option2->isChecked();
    QTest::mouseClick(d.Command1, Qt::LeftButton);
  });
  w.Cmd_Prnt_Click();
  EXPECT_TRUE(paper_locked);
  if (const QByteArray keep = qgetenv("WB_PRINT_PDF_DIR"); !keep.isEmpty()) {
    const QString copy = QString::fromLocal8Bit(keep) + QStringLiteral("/diagnosis_report.pdf");
    QFile::remove(copy);
    QFile::copy(pdf, copy);
  }
  EXPECT_EQ(test::pdf_pages(pdf), 1);
  const auto boxes = test::pdf_media_boxes(pdf);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_NEAR(boxes[0].width(), 595, 1);
  EXPECT_NEAR(boxes[0].height(), 842, 1);
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  if (text.waitForFinished(20000) && text.exitStatus() == QProcess::NormalExit && text.exitCode() == 0) {
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("油井井下诊断表"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("泵工作基本正常")));
  }
  EXPECT_TRUE(fakes.messages.shown.empty());
}

// A result of long lines prints inside the frame: between the box's title band and the
// operator line nothing is inked right of the frame's edge at 195 mm, and every line is there
// whole (23 characters a printed line).
TEST_F(DiagnosisWindow, LongResultLinesPrintInsideTheFrame) {
  WellDiagnosis& w = window();
  pick_sample(w);
  const QString lines[] = {
      QStringLiteral("泵工作基本正常，供液略显不足，建议下调冲次并观察动液面变化"),  // 29 characters
      QStringLiteral("游动阀漏失较轻，固定阀工作正常，柱塞与泵筒配合间隙合适"),      // 27
      QStringLiteral("抽油杆柱无断脱迹象，载荷在允许范围内，保持目前工作制度"),    // 27
  };
  static_cast<QPlainTextEdit*>(w.Text1_[diag_box::kAdvice])->setPlainText(lines[0] + "\n" + lines[1] + "\n" + lines[2]);
  PrintDlg::destroy();
  current_printer() = PrinterSettings{};
  PrintSession::force_pdf() = true;
  const QString pdf = QString::fromStdString(path_text(prog.root / "result.pdf"));
  fakes.files.answers = {pdf.toStdString()};
  test::when_dialog_waits([](PrintDlg& d) { QTest::mouseClick(d.Command1, Qt::LeftButton); });
  w.Cmd_Prnt_Click();
  ASSERT_TRUE(fakes.messages.shown.empty()) << fakes.messages.shown.front().text;
  if (const QByteArray keep = qgetenv("WB_PRINT_PDF_DIR"); !keep.isEmpty()) {
    const QString copy = QString::fromLocal8Bit(keep) + QStringLiteral("/diagnosis_long_result.pdf");
    QFile::remove(copy);
    QFile::copy(pdf, copy);
  }
  const std::vector<QImage> sheets = test::rendered_sheets(pdf, 144);
  ASSERT_EQ(sheets.size(), 1u);
  const QImage& sheet = sheets[0];
  const auto px = [&](double mm) { return static_cast<int>(mm / 25.4 * 144); };
  int rightmost = -1;
  for (int y = px(158); y < px(262); ++y)
    for (int x = px(96); x < sheet.width(); ++x)
      if (sheet.constScanLine(y)[x] < 160) rightmost = std::max(rightmost, x);
  EXPECT_GT(rightmost, px(150));  // the result is printed
  EXPECT_LE(rightmost, px(195.5)) << rightmost * 25.4 / 144 << " mm";
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(20000) && text.exitCode() == 0);
  const QString out = QString::fromUtf8(text.readAllStandardOutput()).remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
  for (const QString& line : lines) {
    EXPECT_TRUE(out.contains(line.left(23))) << line.toStdString();
    EXPECT_TRUE(out.contains(line.mid(23))) << line.toStdString();
  }
}

TEST_F(DiagnosisWindow, CygsjWithAnotherLetterCaseReturns3) {
  // The hand-over makes the window without showing it.
  DiagnosisHandOver* h = diagnosis_hand_over();
  ASSERT_NE(h, nullptr);
  WellDiagnosis* w = WellDiagnosis::existing();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->isVisible());
  std::string well = "示范井1";
  std::int16_t dda = 0;
  h->cygsj(well, dda);
  EXPECT_EQ(dda, 0);
  EXPECT_EQ(h->Text1(3), "示范井1");
  EXPECT_FALSE(h->Text1(47).empty());
  EXPECT_FALSE(h->Text5().empty());
  std::string lower = "abc";
  h->cygsj(lower, dda);
  EXPECT_EQ(dda, 3);
  ASSERT_EQ(fakes.messages.shown.size(), 1u);
  EXPECT_EQ(fakes.messages.shown[0].text, cygsj_missing_text("abc"));
  EXPECT_EQ(fakes.messages.shown[0].title, "");
}

TEST_F(DiagnosisWindow, ThreeRecordsExportAsFourLines) {
  WellDiagnosis& w = window();
  pick_sample(w);
  save_two_more_dates(w);
  ASSERT_EQ(fs::file_size(prog.sys() / "bgt.dat"), 3u * 1445);
  const fs::path out = prog.root / "advice.txt";
  fakes.files.answers = {path_text(out)};
  w.Cmd_Out_to_TXT_Click();
  std::ifstream in(out, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const std::string text = gbk_to_utf8(bytes);
  int lines = 0;
  for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++lines;
  EXPECT_EQ(lines, 4);
  EXPECT_EQ(text.rfind("井号\t测试日期\t油井井下诊断建议\r\n", 0), 0u);
  ASSERT_EQ(fakes.files.asked.size(), 1u);
  EXPECT_EQ(fakes.files.asked[0].title, "保存到文本文件");
}

TEST_F(DiagnosisWindow, KeysMoveAlongTheChainAndMarkTheRecord) {
  WellDiagnosis& w = window();
  pick_sample(w);
  ASSERT_FALSE(w.st.Rec_Changed);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.box(5)->setFocus();
  QTest::keyClick(w.box(5), Qt::Key_Down);
  EXPECT_TRUE(w.box(6)->hasFocus());
  EXPECT_FALSE(w.st.Rec_Changed);  // Up and Down only move
  QTest::keyClick(w.box(6), Qt::Key_Up);
  EXPECT_TRUE(w.box(5)->hasFocus());
  EXPECT_EQ(w.box(5)->palette().color(QPalette::Base), QColor(0, 0, 255));
  EXPECT_EQ(w.box(6)->palette().color(QPalette::Base), QColor(224, 224, 224));
  QTest::keyClick(w.box(5), Qt::Key_1);
  EXPECT_TRUE(w.st.Rec_Changed);
  QTest::keyClick(w.box(5), Qt::Key_Return);
  EXPECT_TRUE(w.box(6)->hasFocus());
  // The end of a chain keeps the focus.
  w.box(45)->setFocus();
  QTest::keyClick(w.box(45), Qt::Key_Return);
  EXPECT_TRUE(w.box(45)->hasFocus());
}

TEST_F(DiagnosisWindow, RecordNumberBoxShowsRecords) {
  WellDiagnosis& w = window();
  pick_sample(w);
  w.box(4)->setText(QStringLiteral("20060601"));
  w.box(5)->setText(QStringLiteral("57"));
  w.sync_from_widgets();
  w.Cmd_Save_Click();
  EXPECT_EQ(w.Text7->text(), QStringLiteral("2"));
  QTest::keyClicks(w.Text7, QStringLiteral(""));
  w.Text7->clear();
  QTest::keyClicks(w.Text7, QStringLiteral("1"));
  EXPECT_EQ(w.box(4)->text(), QStringLiteral("20060512"));
  w.Cmd_Review_Click(1);
  EXPECT_EQ(w.Text7->text(), QStringLiteral("2"));
  EXPECT_EQ(w.box(5)->text(), QStringLiteral("57"));
}

// A disk whose syncs of the save journal fail: "保存" is done (the journal holds it) and says
// that it is not yet sure on the disk, as every window says it.
TEST_F(DiagnosisWindow, ASaveTheJournalCouldNotSyncSaysSo) {
  // As at the program's start: the folder has its empty journal file.
  ASSERT_EQ(recover_interrupted_save(prog.sys() / kSaveJournalName).outcome, InterruptedSave::Outcome::Nothing);
  WellDiagnosis& w = window();
  pick_sample(w);
  w.box(4)->setText(QStringLiteral("20060601"));
  w.sync_from_widgets();
  const fs::path journal = fs::canonical(prog.sys() / kSaveJournalName);
  fakes.messages.shown.clear();
  {
    const test::FailSyncs eio([&](int fd) { return test::fd_path(fd) == journal.string(); });
    w.Cmd_Save_Click();
  }
  EXPECT_EQ(w.Text7->text(), QStringLiteral("2"));
  const std::string note = journal_not_synced_note(journal, EIO) + "。";
  int notes = 0;
  for (const auto& m : fakes.messages.shown)
    if (m.text == note && m.title == kSaveTitle) ++notes;
  EXPECT_EQ(notes, 1);
}

// "×" asks about the record on screen by its key, as the other windows' × do.
TEST_F(DiagnosisWindow, TheDeleteQuestionNamesTheRecord) {
  WellDiagnosis& w = window();
  pick_sample(w);
  w.box(4)->setText(QStringLiteral("20060601"));
  w.sync_from_widgets();
  w.Cmd_Save_Click();
  ASSERT_EQ(w.Text7->text(), QStringLiteral("2"));
  fakes.messages.shown.clear();
  fakes.messages.answers = {MsgAnswer::No};
  w.Cmd_Review_Click(2);
  ASSERT_EQ(fakes.messages.shown.size(), 1u);
  const std::string well = w.box(3)->text().trimmed().toStdString();
  ASSERT_FALSE(well.empty());
  EXPECT_EQ(fakes.messages.shown[0].text, kDeleteRecordQuestion + named_record_text(well, "20060601"));
  EXPECT_EQ(w.Text7->text(), QStringLiteral("2"));
}

TEST_F(DiagnosisWindow, ClosingAsksOnlyWhenChanged) {
  {
    WellDiagnosis& w = window();
    pick_sample(w);
    w.close();
    EXPECT_TRUE(fakes.messages.shown.empty());
  }
  QApplication::processEvents();
  WellDiagnosis& w = window();
  pick_sample(w);
  QTest::keyClick(w.box(5), Qt::Key_2);
  fakes.messages.answers = {MsgAnswer::No};
  w.close();
  ASSERT_EQ(fakes.messages.shown.size(), 1u);
  EXPECT_EQ(fakes.messages.shown[0].text, "当前记录已改动，需保存吗?");
  EXPECT_EQ(fakes.messages.shown[0].title, "保存");
}

// Yes to the close question, but the save is refused (no test date): the window stays open
// with the edits on show.
TEST_F(DiagnosisWindow, ClosingWithARefusedSaveKeepsTheWindow) {
  WellDiagnosis& w = window();
  pick_sample(w);
  QTest::keyClick(w.box(5), Qt::Key_2);
  const QString bore = w.box(5)->text();
  w.box(4)->clear();
  fakes.messages.answers = {MsgAnswer::Yes};
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(fakes.messages.shown.size(), 2u);
  EXPECT_EQ(fakes.messages.shown[0].text, "当前记录已改动，需保存吗?");
  EXPECT_EQ(fakes.messages.shown[1].text, kEmptyKeyText);
  EXPECT_EQ(w.box(5)->text(), bore);
  fakes.messages.answers = {MsgAnswer::No};
  EXPECT_TRUE(w.close());
}

TEST_F(DiagnosisWindow, DesignButtonUsesTheRegisteredOpener) {
  WellDiagnosis& w = window();
  w.Cmd_Design->click();  // nothing registered: nothing happens
  EXPECT_TRUE(fakes.messages.shown.empty());
  QWidget* opened_for = nullptr;
  design_window_opener() = [&](QWidget* d) { opened_for = d; };
  w.Cmd_Design->click();
  EXPECT_EQ(opened_for, &w);
}

TEST_F(DiagnosisWindow, RightClickSavesTheChart) {
  WellDiagnosis& w = window();
  pick_sample(w);
  const fs::path bmp = prog.image() / "chart.bmp";
  fakes.files.answers = {path_text(bmp)};
  w.Picture1_MouseDown(Qt::RightButton);
  ASSERT_EQ(fakes.files.asked.size(), 1u);
  EXPECT_EQ(fakes.files.asked[0].title, "地面功图及泵功图另存为图片文件");
  EXPECT_EQ(fakes.files.asked[0].file_name, "示范井1地面及泵功图.BMP");
  EXPECT_EQ(fakes.files.asked[0].initial_dir, path_text(prog.image()));
  EXPECT_TRUE(fs::exists(bmp));
  w.Picture1_MouseDown(Qt::LeftButton);
  EXPECT_EQ(fakes.files.asked.size(), 1u);
}


// A combo box list that counts how often its texts are read.
class CountedReads : public QStandardItemModel {
 public:
  using QStandardItemModel::QStandardItemModel;
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole || role == Qt::EditRole) ++reads;
    return QStandardItemModel::data(index, role);
  }
  mutable int reads = 0;
};

// A record file chosen with its button lists its wells; the choice is the box's change and the
// end of its typing at once, so the boxes are gone through once and the list of wells is read
// back once. A folder chosen is said once and the box keeps the file in use.
TEST_F(DiagnosisWindow, ChosenRecordFileListsItsWellsOnce) {
  constexpr int kWells = 40;
  const fs::path other = prog.sys() / "other.dat";
  {
    std::ofstream out(other, std::ios::binary);
    BgtRecord r;
    for (int i = 0; i < 2 * kWells; ++i) {
      r.well_name = "北" + std::to_string(i % kWells) + "-井";
      r.test_date = "2024" + std::to_string(100000 + i);
      const Bytes b = r.encode();
      out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
  }
  WellDiagnosis& w = window();
  auto* wells = new CountedReads(&w);
  w.Comb_WellName->setModel(wells);
  fakes.files.answers = {path_text(other)};
  w.Cmd_View_Click(PathBox::Records);
  ASSERT_EQ(w.Comb_WellName->count(), kWells);
  EXPECT_EQ(w.Text3->text().toStdString(), path_text(other));
  EXPECT_TRUE(fakes.messages.shown.empty());

  // The same file chosen again: the list stays, read back once.
  w.Text3->clear();
  wells->reads = 0;
  fakes.files.answers = {path_text(other)};
  w.Cmd_View_Click(PathBox::Records);
  EXPECT_EQ(w.Comb_WellName->count(), kWells);
  EXPECT_LE(wells->reads, kWells);

  fakes.files.answers = {path_text(prog.sys())};
  w.Cmd_View_Click(PathBox::Records);
  EXPECT_EQ(fakes.messages.shown.size(), 1u);
  EXPECT_EQ(w.Text3->text().toStdString(), path_text(other));
  EXPECT_EQ(w.Comb_WellName->count(), kWells);
}

// The program folder moved away while the window is open: × asks about the record shown, and
// Yes is refused with the cause, nothing deleted; the list reads the folder held.
TEST_F(DiagnosisWindow, DeletingWhileTheFolderIsAwaySaysTheRefusal) {
  const WriterLock program(prog.sys());  // held for the program's life, as at start
  ASSERT_TRUE(program.held());
  WellDiagnosis& w = window();
  pick_sample(w);
  save_two_more_dates(w);
  ASSERT_EQ(fs::file_size(prog.sys() / "bgt.dat"), 3u * 1445);
  const int wells = w.Comb_WellName->count();
  w.Text7->clear();
  QTest::keyClicks(w.Text7, QStringLiteral("2"));
  ASSERT_EQ(w.box(4)->text(), QStringLiteral("20060601"));
  const fs::path root = tmp.path(), moved = root.string() + ".moved";
  fs::rename(root, moved);
  fakes.messages.shown.clear();
  fakes.messages.answers = {MsgAnswer::Yes};
  w.Cmd_Review_Click(2);
  ASSERT_EQ(fakes.messages.shown.size(), 2u);  // the question, then the refusal
  EXPECT_NE(fakes.messages.shown[1].text.find("放回原处"), std::string::npos) << fakes.messages.shown[1].text;
  EXPECT_EQ(fs::file_size(moved / "sys" / "bgt.dat"), 3u * 1445);
  EXPECT_EQ(w.Comb_WellName->count(), wells);
  fs::rename(moved, root);
}

// Every box of 保存 is shown once its save set has ended. While a set is open it holds the
// library's program folder, and here the library lies in a program folder this process does not
// hold (one the user chose): a workbench started there while a box waits for its click must
// take the folder at once (wb_lock_probe, a second program), not wait for the click.
TEST_F(DiagnosisWindow, SaveSpeaksOnlyOnceTheFolderIsLetGo) {
  const fs::path lib = prog.sys() / "bgt.dat";
  constexpr std::uintmax_t kRecord = 1445;
  struct Seen {
    std::string text;
    bool in_set;
    std::string starting;  // what a workbench started then got
  };
  std::vector<Seen> seen;
  fakes.messages.while_open = [&](const test::FakeMessages::Shown& m) {
    Seen s{m.text, SaveSet::current() != nullptr, {}};
    test::LockProbe starting(tmp.path());
    s.starting = starting.line();
    if (s.starting == "held") starting.finish();
    else starting.kill();  // it waits for the set: not for the 30 s of its limit here
    seen.push_back(s);
  };
  struct Case {
    const char* what;
    const char* well;
    std::function<void()> library;  // what is done to the library before 保存
    std::string said;
  } cases[] = {
      {"a well whose card was not refreshed", "示范井2", [] {}, "本井的功图没有刷新过，记录保存时不带功图。"},
      {"a damaged library", "示范井3", [&] { fs::resize_file(lib, 2 * kRecord + 10); },
       damaged_libraries_text({{lib, kRecord}})},
      {"a full library", "示范井3", [&] { fs::resize_file(lib, kMaxLibraryRecords * kRecord); },
       library_full_text("诊断记录文件")},
      {"a library over the limit", "示范井3", [&] { fs::resize_file(lib, (kMaxLibraryRecords + 1) * kRecord); },
       over_limit_text(lib, kMaxLibraryRecords + 1)},
  };
  WellDiagnosis& w = window();
  pick_sample(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.library();
    seen.clear();
    w.box(3)->setText(QString::fromUtf8(c.well));
    w.sync_from_widgets();
    w.Cmd_Save_Click();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].text, c.said);
    for (const Seen& s : seen) {
      EXPECT_FALSE(s.in_set) << s.text;
      EXPECT_EQ(s.starting, "held") << s.text;
    }
  }
  // The first case saved its record, without a card.
  fs::resize_file(lib, 2 * kRecord);
  fakes.messages.while_open = nullptr;
  w.Comb_WellName->setCurrentIndex(w.Comb_WellName->findText(QStringLiteral("示范井2")));
  w.Comb_WellName_Click();
  EXPECT_EQ(w.Text7->text(), QStringLiteral("2"));
}

}  // namespace
}  // namespace wb
