// The fluid-level window's library and printing: saving the sample, choosing its row,
// marking the sound mark and the level, the sound-mark method written back into the
// record, deleting with the record link following, and printing marked rows to a PDF.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/common/messages.h"
#include "core/common/paths.h"
#include "core/storage/record_store.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_set.h"
#include "core/storage/sync_recorder.h"
#include "core/common/messages.h"
#include "core/common/trim.h"
#include "core/level/dym_record.h"
#include "core/level/level_analysis.h"
#include "core/level/level_library.h"
#include "core/level/synthetic_level.h"
#include "core/storage/save_journal.h"
#include "core/storage/writer_lock.h"
#include "core/storage/sync_recorder.h"
#include "core/printing/print_state.h"
#include "platform/file_browser.h"
#include "platform/grid.h"
#include "printing/print_test_helpers.h"
#include "ui/level/level_display.h"
#include "ui_fakes.h"

using namespace wb;

namespace {

class LevelLibraryWindow : public ::testing::Test {
 protected:
  LevelLibraryWindow() {
    PrintDlg::destroy();
    current_printer() = PrinterSettings{};
    PrintSession::force_pdf() = true;
    folder.create_folders();
    EXPECT_TRUE(write_level_template(folder.sys() / kLevelTemplateFile));
    EXPECT_TRUE(write_synthetic_level_test(folder.data() / u8path("示范井1.y01"), SyntheticLevelParams{}));
    SyntheticLevelParams b;
    b.well_name = "示范井2";
    b.level_depth = 1500;
    b.seed = 9;
    EXPECT_TRUE(write_synthetic_level_test(folder.data() / u8path("示范井2.y01"), b));
    w = std::make_unique<LevelDisplay>(folder);
    w->show();
  }
  ~LevelLibraryWindow() override {
    w.reset();
    PrintSession::force_pdf() = false;
  }

  void open_and_save(const char* file) {
    w->File1->set_file_name(QString::fromUtf8(file));
    w->File1_Click();
    w->Command2->click();
  }
  void mark_at(LevelMarker m, double points) {
    w->Picture2_MouseDown(Qt::RightButton, points);
    w->ym_items[static_cast<int>(m)]->trigger();
  }
  DymRecord record(int r) {
    DymRecord d;
    EXPECT_EQ(LevelLibrary(folder).read(r, d), StoreStatus::Ok);
    return d;
  }

  test::ScopedFakeServices fakes;
  test::TempProgramFolder tmp;
  ProgramFolder folder{tmp.path()};
  std::unique_ptr<LevelDisplay> w;
};

}  // namespace

TEST_F(LevelLibraryWindow, SoundMarkMethodIsWrittenIntoTheRecord) {
  open_and_save("示范井1.y01");
  ASSERT_EQ(w->record_count(), 1);
  EXPECT_EQ(w->Grid1->text(1, LevelDisplay::kColWell).trimmed(), QStringLiteral("示范井1"));
  w->Grid1->set_row(1);
  w->Grid1_Click(1);
  EXPECT_EQ(w->st.cur_rec, 1);
  EXPECT_EQ(w->st.auto_level_index, -1);

  // The wellhead stands at sample 250; the sound mark at sample 1000 is 500 m down.
  w->Text3->setText(QStringLiteral("500"));
  mark_at(LevelMarker::SoundMark, 1000 / 1.2);
  mark_at(LevelMarker::Level, 2036 / 1.2);
  w->Command1->click();
  EXPECT_TRUE(fakes.messages.shown.empty()) << fakes.messages.shown.front().text;
  EXPECT_FLOAT_EQ(w->st.sound_speed, 333.33f);
  EXPECT_EQ(w->st.method, 1);
  EXPECT_TRUE(w->Label2->text().contains(QStringLiteral(" 按音标算")));

  const DymRecord d = record(1);
  EXPECT_NEAR(d.marks[static_cast<int>(LevelMarker::SoundMark)], 1000.0f, 0.01f);
  EXPECT_NEAR(d.marks[static_cast<int>(LevelMarker::Level)], 2036.0f, 0.01f);
  EXPECT_EQ(d.method, 1);
  EXPECT_FLOAT_EQ(d.level_depth, w->st.level_depth);
  EXPECT_FLOAT_EQ(d.sound_speed, 333.33f);  // the speed the depth was found with
  // 1786 samples after the wellhead at 0.6667 m a sample.
  EXPECT_NEAR(d.level_depth, 1786 * 333.33 / 500, 1.0);
}

TEST_F(LevelLibraryWindow, MissingMarksAndBadBoxesChangeNothing) {
  open_and_save("示范井1.y01");
  w->Grid1_Click(1);
  w->Command1->click();
  ASSERT_EQ(fakes.messages.shown.size(), 1u);
  EXPECT_EQ(fakes.messages.shown[0].text, "请先选定:音标位置");  // the saved level is kept
  w->Text3->setText(QStringLiteral("abc"));
  mark_at(LevelMarker::SoundMark, 800);
  w->st.method = 3;
  mark_at(LevelMarker::Level, 1700);  // the automatic method re-reads the depth only
  EXPECT_EQ(record(1).method, 3);
  w->Command1->click();
  EXPECT_EQ(fakes.messages.shown.back().title, "无法计算");
  EXPECT_EQ(w->st.method, 3);
  EXPECT_EQ(record(1).method, 3);
}

// Boxes typed beyond what a well can have: the method names the box, and neither the speed,
// the title nor the stored record changes.
TEST_F(LevelLibraryWindow, BoxesBeyondReasonAreNamedAndNothingIsStored) {
  struct Case {
    QLineEdit* LevelDisplay::*box;
    const char* text;
    bool collars;
    const char* message;  // how the message begins
  } cases[] = {
      {&LevelDisplay::Text3, "1e300", false, "“音标深度”为 1E+300 m"},
      {&LevelDisplay::Text3, "99999999", false, "“音标深度”为 99999999 m"},
      {&LevelDisplay::Text4, "1e300", true, "“油管长”为 1E+300 m"},
      {&LevelDisplay::Text5, "99999999", true, "“接箍数”为 99999999"},
  };
  open_and_save("示范井1.y01");
  w->Grid1_Click(1);
  mark_at(LevelMarker::SoundMark, 1000 / 1.2);
  mark_at(LevelMarker::CollarStart, 300 / 1.2);
  mark_at(LevelMarker::CollarEnd, 441 / 1.2);
  mark_at(LevelMarker::Level, 2036 / 1.2);
  const DymRecord stored = record(1);
  const float speed = w->st.sound_speed;
  const QString title = w->Label2->text();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    QLineEdit* box = (*w).*(c.box);
    const QString valid = box->text();
    box->setText(QString::fromUtf8(c.text));
    fakes.messages.shown.clear();
    (c.collars ? w->Command3 : w->Command1)->click();
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    EXPECT_EQ(fakes.messages.shown[0].text.rfind(c.message, 0), 0u) << fakes.messages.shown[0].text;
    EXPECT_EQ(fakes.messages.shown[0].title, kBoxRefusedTitle);
    EXPECT_EQ(w->st.sound_speed, speed);
    EXPECT_EQ(w->Label2->text(), title);
    const DymRecord now = record(1);
    EXPECT_EQ(now.method, stored.method);
    EXPECT_EQ(now.sound_speed, stored.sound_speed);
    EXPECT_EQ(now.sound_mark_depth, stored.sound_mark_depth);
    box->setText(valid);
  }
}

TEST_F(LevelLibraryWindow, DeletingAsksAndTheLinkFollows) {
  open_and_save("示范井1.y01");
  open_and_save("示范井2.y01");
  ASSERT_EQ(w->record_count(), 2);
  w->Grid1_Click(2);
  w->Grid1->set_row(1);
  fakes.messages.answers = {MsgAnswer::Yes};
  w->sc_num_Click();
  // The question names the row's record by its key.
  EXPECT_EQ(fakes.messages.shown.back().text.rfind("确实要删除 1号记录吗?\n井号：示范井1\n测试日期：", 0), 0u)
      << fakes.messages.shown.back().text;
  EXPECT_EQ(w->record_count(), 1);
  EXPECT_EQ(w->st.cur_rec, 1);  // its record moved up
  mark_at(LevelMarker::CollarStart, 700);
  EXPECT_NEAR(record(1).marks[static_cast<int>(LevelMarker::CollarStart)], 840.0f, 0.01f);
  EXPECT_EQ(Trim_Blank_Nul(record(1).well_name), "示范井2");
}

// A deletion refused (another program added a record and the library turned read-only) is said
// with its cause, and the grid lists the library as it now is all the same.
TEST_F(LevelLibraryWindow, ARefusedDeletionListsTheLibraryAsItNowIs) {
  open_and_save("示范井1.y01");
  open_and_save("示范井2.y01");
  ASSERT_EQ(w->record_count(), 2);
  DymRecord other = record(1);
  other.well_name = "其他井";
  int at = 0;
  ASSERT_EQ(LevelLibrary(folder).save(other, at), LimitedStatus::Ok);
  const std::filesystem::path lib = LevelLibrary(folder).path();
  std::filesystem::permissions(lib, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  // The append moved no record: row 1 is still the record it listed, asked about; the read-only
  // library keeps it and says why, and the grid lists the library as it now is.
  w->Grid1->set_row(1);
  fakes.messages.answers = {MsgAnswer::Yes};
  w->sc_num_Click();
  std::filesystem::permissions(lib, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  // The library named once, and what to do said.
  const std::string said = fakes.messages.shown.back().text;
  EXPECT_NE(said.find("是只读文件：" + std::string(kReadOnlyAdvice)), std::string::npos) << said;
  EXPECT_EQ(said.find(path_text(lib)), said.rfind(path_text(lib))) << said;
  EXPECT_EQ(w->record_count(), 3);
  EXPECT_EQ(Trim_Blank_Nul(record(1).well_name), "示范井1");
}

// A disk whose syncs of the save journal fail: the save, a marker's and the level depth's
// updates are done (the journal holds them) and each says that it is not yet sure on the disk,
// as every window says it; the next listing or save lands it. While the journal cannot be made
// sure of, the next update is refused, and says so.
TEST_F(LevelLibraryWindow, ASaveTheJournalCouldNotSyncSaysSo) {
  open_and_save("示范井1.y01");  // the journal file is made by the first save
  w->Grid1_Click(1);
  const std::filesystem::path journal = std::filesystem::canonical(folder.sys() / kSaveJournalName);
  const std::string note = journal_not_synced_note(journal, EIO) + "。";
  const struct {
    const char* what;
    std::function<void()> save;
  } saves[] = {
      {"保存", [&] { w->Command2->click(); }},
      {"the sound mark", [&] { mark_at(LevelMarker::SoundMark, 1000 / 1.2); }},
      {"the level mark", [&] { mark_at(LevelMarker::Level, 2036 / 1.2); }},
      {"the level by the sound mark", [&] {
         w->Text3->setText(QStringLiteral("500"));
         w->Command1->click();
       }},
  };
  for (const auto& c : saves) {
    SCOPED_TRACE(c.what);
    w->load_grid_dat();  // the listing lands what the save before left in the journal
    ASSERT_EQ(std::filesystem::file_size(journal), 0u);
    fakes.messages.shown.clear();
    {
      const test::FailSyncs eio([&](int fd) { return test::fd_path(fd) == journal.string(); });
      c.save();
    }
    ASSERT_FALSE(fakes.messages.shown.empty());
    for (const auto& m : fakes.messages.shown) {
      EXPECT_EQ(m.text, note);
      EXPECT_EQ(m.title, kSaveTitle);
    }
  }
  w->load_grid_dat();
  EXPECT_EQ(w->record_count(), 1);
  EXPECT_EQ(record(1).method, 1);

  w->load_grid_dat();
  fakes.messages.shown.clear();
  {
    const test::FailSyncs eio([&](int fd) { return test::fd_path(fd) == journal.string(); });
    mark_at(LevelMarker::SoundMark, 900 / 1.2);
    mark_at(LevelMarker::SoundMark, 800 / 1.2);
  }
  ASSERT_EQ(fakes.messages.shown.size(), 2u);
  EXPECT_EQ(fakes.messages.shown[0].text, note);
  EXPECT_EQ(fakes.messages.shown[1].text.rfind("保存失败，不能写入文件：" + path_text(LevelLibrary(folder).path()), 0), 0u)
      << fakes.messages.shown[1].text;
  w->load_grid_dat();
  EXPECT_NEAR(record(1).marks[static_cast<int>(LevelMarker::SoundMark)], 900.0f, 0.01f);
}

TEST_F(LevelLibraryWindow, PrintMarksByKeyAndTheEmptyRow) {
  // The empty row of an empty library names no record.
  EXPECT_EQ(w->Grid1->rows(), 2);
  w->Grid1_Click(1);
  EXPECT_EQ(w->st.cur_rec, 0);
  EXPECT_FALSE(w->Command2->isEnabled());

  open_and_save("示范井1.y01");
  open_and_save("示范井2.y01");
  w->Grid1->setCurrentCell(1, LevelDisplay::kColNumber);
  w->Grid1->setRangeSelected(QTableWidgetSelectionRange(1, LevelDisplay::kColNumber, 2, LevelDisplay::kColDate), true);
  w->Grid1_KeyPress(QLatin1Char('p'));
  EXPECT_EQ(w->marked_records(), (std::vector<std::int16_t>{1, 2}));
  w->Grid1_KeyPress(QLatin1Char('P'));
  EXPECT_TRUE(w->marked_records().empty());
  w->Grid1_KeyPress(QLatin1Char('x'));
  EXPECT_TRUE(w->marked_records().empty());
}

TEST_F(LevelLibraryWindow, PrintsMarkedRowsFromACopy) {
  w->Command6_Click();
  ASSERT_EQ(fakes.messages.shown.size(), 1u);
  EXPECT_EQ(fakes.messages.shown[0].title, "没有选定");

  open_and_save("示范井1.y01");
  open_and_save("示范井2.y01");
  w->Grid1_Click(1);
  const float speed = w->st.sound_speed;
  const QString title = w->Label2->text();
  for (int r : {2, 1}) {
    w->Grid1->set_row(r);
    w->Grid1_DblClick();
  }
  EXPECT_EQ(w->marked_records(), (std::vector<std::int16_t>{1, 2}));
  const QString pdf = QString::fromStdString((folder.root / "level.pdf").string());
  fakes.files.answers = {pdf.toStdString()};
  test::when_dialog_waits([](PrintDlg& d) { QTest::mouseClick(d.Command1, Qt::LeftButton); });
  w->Command6_Click();
  const QByteArray keep = qgetenv("WB_PRINT_PDF_DIR");  // for a look at the sheet
  if (!keep.isEmpty()) QFile::copy(pdf, QString::fromLocal8Bit(keep) + "/level.pdf");
  EXPECT_EQ(test::pdf_pages(pdf), 1);
  const auto boxes = test::pdf_media_boxes(pdf);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_GT(boxes[0].width(), boxes[0].height());  // A4 landscape
  EXPECT_EQ(w->st.cur_rec, 1);
  EXPECT_EQ(w->st.sound_speed, speed);
  EXPECT_EQ(w->Label2->text(), title);
  // Two wells: the proposed PDF names the report only.
  ASSERT_FALSE(fakes.files.asked.empty());
  EXPECT_EQ(fakes.files.asked.back().file_name, "液面测试报表.pdf");
}

// The marked tests of one well: the proposed PDF carries the well's name.
TEST_F(LevelLibraryWindow, APdfOfOneWellIsNamedAfterIt) {
  open_and_save("示范井1.y01");
  w->Grid1->set_row(1);
  w->Grid1_DblClick();
  fakes.files.answers = {path_text(folder.root / "one.pdf")};
  test::when_dialog_waits([](PrintDlg& d) { QTest::mouseClick(d.Command1, Qt::LeftButton); });
  w->Command6_Click();
  ASSERT_FALSE(fakes.files.asked.empty());
  EXPECT_EQ(fakes.files.asked.back().file_name, "示范井1_液面测试报表.pdf");
}

// The grid lists the library again after the window's own saves and whenever the file
// changed on disk: another file renamed over it, or a well renamed in place with a new time.
TEST_F(LevelLibraryWindow, TheGridFollowsSavesAndALibraryChangedOnDisk) {
  auto wells = [this] {
    std::vector<std::string> out;
    for (int r = 1; r < w->Grid1->rows(); ++r) {
      EXPECT_EQ(w->Grid1->text(r, LevelDisplay::kColNumber).toStdString(), std::to_string(r));
      out.push_back(Trim_Blank_Nul(w->Grid1->text(r, LevelDisplay::kColWell).toStdString()));
    }
    return out;
  };
  open_and_save("示范井1.y01");
  open_and_save("示范井2.y01");
  EXPECT_EQ(wells(), (std::vector<std::string>{"示范井1", "示范井2"}));
  open_and_save("示范井1.y01");  // the same key again: replaced
  EXPECT_EQ(wells(), (std::vector<std::string>{"示范井1", "示范井2"}));

  // Another program's file renamed over the library: the records in the other order.
  const std::filesystem::path lib = LevelLibrary(folder).path();
  Bytes b;
  ASSERT_TRUE(read_file(lib, b));
  Bytes swapped(b.begin() + static_cast<std::ptrdiff_t>(kDymRecordSize), b.end());
  swapped.insert(swapped.end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(kDymRecordSize));
  ASSERT_TRUE(write_file_atomic(lib, swapped));
  w->load_grid_dat();
  EXPECT_EQ(wells(), (std::vector<std::string>{"示范井2", "示范井1"}));

  // A well renamed in place, same length, with a new modification time.
  struct stat st {};
  ASSERT_EQ(::stat(lib.c_str(), &st), 0);
  {
    std::fstream f(lib, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(0);
    f.write("W9", 2);
    ASSERT_TRUE(f.good());
  }
  timespec times[2] = {st.st_atim, st.st_mtim};
  times[1].tv_sec += 2;
  ASSERT_EQ(::utimensat(AT_FDCWD, lib.c_str(), times, 0), 0);
  w->load_grid_dat();
  EXPECT_EQ(wells(), (std::vector<std::string>{"W9范井2", "示范井1"}));
  EXPECT_EQ(w->record_count(), 2);
}

// A library that is no regular file (a FIFO without a writer, a link to a device) is refused
// by name at once; nothing stands in its place afterwards but what was there.
TEST_F(LevelLibraryWindow, ALibraryThatIsNoFileIsRefusedByName) {
  const std::filesystem::path lib = folder.sys() / kDymFile;
  for (bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "FIFO" : "link to /dev/zero");
    std::filesystem::remove(lib);
    if (fifo)
      ASSERT_EQ(::mkfifo(lib.c_str(), 0644), 0);
    else
      std::filesystem::create_symlink("/dev/zero", lib);
    fakes.messages.shown.clear();
    w->load_grid_dat();
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    EXPECT_NE(fakes.messages.shown[0].text.find(path_text(lib)), std::string::npos) << fakes.messages.shown[0].text;
    EXPECT_EQ(w->record_count(), 0);
  }
}

// The program folder moved away while the window is open: the deletion of a row is refused and
// says so, and the grid, which reads the folder held, stays whole; once the folder is back, and
// when the window is closed and shown again, it lists the library as it now is.
TEST_F(LevelLibraryWindow, ARefusedDeletionWhileTheFolderIsAwayLeavesTheGridWhole) {
  const WriterLock program(folder.sys());  // held for the program's life, as at start
  ASSERT_TRUE(program.held());
  open_and_save("示范井1.y01");
  open_and_save("示范井2.y01");
  ASSERT_EQ(w->record_count(), 2);
  const std::filesystem::path root = tmp.path(), moved = root.string() + ".moved";
  std::filesystem::rename(root, moved);
  w->Grid1->set_row(1);
  fakes.messages.shown.clear();
  fakes.messages.answers = {MsgAnswer::Yes};
  w->sc_num_Click();
  ASSERT_EQ(fakes.messages.shown.size(), 2u);  // the question, then the refusal
  EXPECT_NE(fakes.messages.shown[1].text.find("放回原处"), std::string::npos) << fakes.messages.shown[1].text;
  EXPECT_EQ(w->record_count(), 2);
  EXPECT_EQ(w->Grid1->text(1, LevelDisplay::kColWell).trimmed(), QStringLiteral("示范井1"));
  w->Grid1_Click(2);  // the record box reads it too
  EXPECT_EQ(w->st.cur_rec, 2);

  std::filesystem::rename(moved, root);
  w->close();
  DymRecord other = record(1);
  other.well_name = "其他井";
  int at = 0;
  ASSERT_EQ(LevelLibrary(folder).save(other, at), LimitedStatus::Ok);
  w->show();
  EXPECT_EQ(w->record_count(), 3);
  EXPECT_EQ(w->Grid1->text(3, LevelDisplay::kColWell).trimmed(), QStringLiteral("其他井"));
}

// The program started through a link that is then pointed at another program folder: the grid
// and the record box still read the folder the program holds, never the other one's records.
TEST(LevelStartLink, ARepointedLinkListsTheFolderHeld) {
  test::ScopedFakeServices fakes;
  test::TempProgramFolder started, other, links;
  const std::filesystem::path link = links.path() / "workbench";
  std::filesystem::create_directory_symlink(started.path(), link);
  const ProgramFolder through_link{link};
  through_link.create_folders();
  ProgramFolder{other.path()}.create_folders();
  const WriterLock program(through_link.sys());
  ASSERT_TRUE(program.held());
  ASSERT_TRUE(write_level_template(through_link.sys() / kLevelTemplateFile));
  DymRecord d;
  int at = 0;
  for (const char* well : {"启动井1", "启动井2"}) {
    d.well_name = well;
    ASSERT_EQ(LevelLibrary(through_link).save(d, at), LimitedStatus::Ok);
  }
  d.well_name = "别处井";
  ASSERT_EQ(LevelLibrary(ProgramFolder{other.path()}).save(d, at), LimitedStatus::Ok);
  auto w = std::make_unique<LevelDisplay>(through_link);
  w->show();
  ASSERT_EQ(w->record_count(), 2);

  std::filesystem::remove(link);
  std::filesystem::create_directory_symlink(other.path(), link);
  w->load_grid_dat();
  ASSERT_EQ(w->record_count(), 2);
  EXPECT_EQ(w->Grid1->text(2, LevelDisplay::kColWell).trimmed(), QStringLiteral("启动井2"));
  w->Grid1_Click(1);
  EXPECT_EQ(Trim_Blank_Nul(w->st.well_name), "启动井1");
}

// A save whose journal reached the disk but not its sync leaves the save pending (no library
// written). A listing that cannot land it (the medium has turned read-only) lists the library
// without it and says so, once; once the medium can be written again the next listing lands it.
TEST_F(LevelLibraryWindow, AListingThatCannotLandAPendingSaveSaysSo) {
  open_and_save("示范井1.y01");
  ASSERT_EQ(w->record_count(), 1);
  DymRecord other = record(1);
  other.well_name = "其他井";
  {
    const test::FailSyncs journal_sync(
        [](int fd) { return std::filesystem::path(test::fd_path(fd)).filename() == kSaveJournalName; }, EIO);
    int at = 0;
    ASSERT_EQ(LevelLibrary(folder).save(other, at), LimitedStatus::Ok);
  }
  ASSERT_TRUE(save_pending(folder.sys() / kSaveJournalName));
  // The save's own note told of the journal as it stood; one this process never told of (as one
  // left by a program killed at its moment) is another state of it: its time moved.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder.sys() / kSaveJournalName).c_str(), times, 0), 0);
  fakes.messages.shown.clear();
  {
    const test::FailWriteOpens read_only(
        [&](const std::string& path) { return std::filesystem::path(path).parent_path() == folder.sys(); }, EROFS);
    w->load_grid_dat();
    EXPECT_EQ(w->record_count(), 1);
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    const std::string said = fakes.messages.shown[0].text;
    EXPECT_NE(said.find("未能完成"), std::string::npos) << said;
    EXPECT_NE(said.find("只读文件系统"), std::string::npos) << said;
    w->load_grid_dat();  // said once
    EXPECT_EQ(fakes.messages.shown.size(), 1u);
  }
  w->load_grid_dat();
  EXPECT_EQ(w->record_count(), 2);
  EXPECT_EQ(fakes.messages.shown.size(), 1u);
  EXPECT_FALSE(save_pending(folder.sys() / kSaveJournalName));
}
