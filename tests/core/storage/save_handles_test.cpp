// A save reads and writes the libraries it holds: each library opened once, from the folder the
// writer lock holds, for its count, its keys, its reads and its commit; the names of the
// program folder and its data folder checked against the folders held when a set opens and
// again before its moment; every count and find taken after a save left unfinished has landed;
// kept keys known stale by the change time no copy can set; listings that land a pending save
// before they read and deletions that take exactly the records a window showed; and a library
// of another program folder written under that folder's own lock. Each case changes the folders with a real
// process (mv, cp, a second program) as a user or another program would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "../balance/phfx_test_library.h"
#include "../efficiency/effi_test_util.h"
#include "../workbench/temp_program_folder.h"
#include "box_record.h"
#include "journal_folder.h"
#include "core/balance/phfx_browser.h"
#include "core/common/messages.h"
#include "core/efficiency/effi_records.h"
#include "core/records/gt_ym_record.h"
#include "core/storage/key_match.h"
#include "core/storage/record_store.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_recovery.h"
#include "core/storage/save_set.h"
#include "core/storage/writer_lock.h"
#include "core/level/level_library.h"
#include "lock_probe.h"
#include "sync_recorder.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using test::LockProbe;

std::string content(const fs::path& p) { return test::read_text(p); }

void put(const fs::path& p, const std::string& s) {
  ASSERT_TRUE(write_file_atomic(p, std::vector<std::uint8_t>(s.begin(), s.end())));
}

Bytes rec(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Runs a command line in a child process (/bin/sh -c) and gives its exit status.
int run(const std::string& command) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = -1;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// A second program saves the record of each of `saved` (a letter each) into sys/A.dat, then is
// killed once the journal of the record `pending` is on the disk, before it wrote the library.
void leave_pending_save(const fs::path& root, const std::string& saved, char pending) {
  LockProbe probe(root);
  ASSERT_EQ(probe.line(), "held");
  for (const char letter : saved) ASSERT_EQ(probe.save(letter), "saved");
  ASSERT_EQ(probe.ask(std::string("p") + pending), "journaled");
  probe.kill();
}

// The counterbalance library of records P1 … Pn (each record's point count its number).
void phfx_library(const fs::path& lib, int n) {
  std::vector<PhfxRecord> recs(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) {
    recs[static_cast<std::size_t>(k - 1)].well_name = "P" + std::to_string(k);
    recs[static_cast<std::size_t>(k - 1)].test_date = "200601011200";
    recs[static_cast<std::size_t>(k - 1)].point_num = static_cast<std::int16_t>(k);
  }
  test::write_phfx_library(lib, recs);
}

// A second program deletes record 1 of the counterbalance library and is killed once that
// deletion's journal is on the disk, before the library was rewritten.
void leave_pending_deletion(const fs::path& root) {
  LockProbe probe(root);
  ASSERT_EQ(probe.line(), "held");
  ASSERT_EQ(probe.ask("p-1 phfx.dat " + std::to_string(kPhfxRecordSize)), "journaled");
  probe.kill();
}

// The program's own lock, held for its life as the program holds it from its start.
struct RunningProgram {
  explicit RunningProgram(const fs::path& root) : lock(root / "sys") {}
  WriterLock lock;
};

// Between a set's opening and its commit another process moves a folder away: the commit is
// refused and no library anywhere changes.
TEST(SaveHandles, AFolderMovedWhileASetIsOpenRefusesItsCommit) {
  struct Case {
    const char* name;
    const char* moves;  // shell commands, in the folder above the program folder
    const char* lost_as;  // where the library is to be found afterwards
  };
  const Case cases[] = {
      {"program folder renamed", "mv prog prog.moved", "prog.moved"},
      {"data swapped", "mv prog/data prog/data.bak && mkdir prog/data", "prog/data.bak"},
      {"sys swapped", "mv prog/sys prog/sys.old && mkdir prog/sys", "prog/sys.old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempProgram tp;
    const fs::path top = tp.prog.root.parent_path() / (tp.prog.root.filename().string() + "_top");
    fs::create_directories(top);
    const fs::path root = top / "prog";
    fs::create_directories(root / "sys");
    fs::create_directories(root / "data");
    put(root / "sys" / "A.dat", "a1a1a2a2a3a3");
    put(root / "data" / "B.dat", "b1b1b2b2b3b3b4b4b5b5");
    {
      RunningProgram program(root);
      ASSERT_TRUE(program.lock.held());
      SaveSet set(root / "sys" / kSaveJournalName, "test");
      ASSERT_EQ(set.opened(), StoreStatus::Ok);
      RecordStore a(root / "sys" / "A.dat", 4), b(root / "data" / "B.dat", 4);
      ASSERT_EQ(a.write(4, rec("a4a4")), StoreStatus::Ok);
      ASSERT_EQ(b.write(6, rec("b6b6")), StoreStatus::Ok);
      ASSERT_EQ(run("cd " + quoted(top) + " && " + c.moves), 0);
      EXPECT_EQ(set.commit(), StoreStatus::IoError);
      EXPECT_NE(set.cause().find("被移走"), std::string::npos) << set.cause();
    }
    const fs::path now = top / c.lost_as;
    const fs::path sys = std::string(c.name) == "program folder renamed" ? now / "sys" : root / "sys";
    const fs::path data = std::string(c.name) == "program folder renamed" ? now / "data" : root / "data";
    EXPECT_EQ(content((std::string(c.name) == "sys swapped" ? now : sys) / "A.dat"), "a1a1a2a2a3a3");
    EXPECT_EQ(content((std::string(c.name) == "data swapped" ? now : data) / "B.dat"), "b1b1b2b2b3b3b4b4b5b5");
    fs::remove_all(top);
  }
}

// The program folder renamed while the program runs: the windows save by the names taken at
// start, which now lead nowhere (or to a new folder). Every save is refused, and neither the
// renamed folder's libraries nor a new folder made under the old name get a library
// rewritten as new.
TEST(SaveHandles, AProgramFolderRenamedWhileTheProgramRunsRefusesEverySave) {
  for (const bool remade : {false, true}) {
    SCOPED_TRACE(remade ? "a new folder under the old name" : "nothing under the old name");
    test::TempProgram tp;
    const fs::path root = tp.prog.root, moved = root.string() + ".moved";
    put(root / "sys" / "A.dat", "a1a1a2a2a3a3");
    put(root / "data" / "B.dat", "b1b1b2b2");
    {
      RunningProgram program(root);
      ASSERT_TRUE(program.lock.held());
      RecordStore a(root / "sys" / "A.dat", 4), b(root / "data" / "B.dat", 4);
      ASSERT_EQ(a.write(4, rec("a4a4")), StoreStatus::Ok);
      ASSERT_EQ(b.write(3, rec("b3b3")), StoreStatus::Ok);
      ASSERT_EQ(run("mv " + quoted(root) + " " + quoted(moved) +
                    (remade ? " && mkdir -p " + quoted(root / "sys") + " " + quoted(root / "data") : "")),
                0);
      std::size_t r = 0;
      EXPECT_EQ(a.save_replace(KeyMatch({{KeyField{0, 2}, "zz"}}, KeyTrim::Blanks), rec("zzzz"), r), StoreStatus::IoError);
      EXPECT_NE(a.refusal().find("被移走"), std::string::npos) << a.refusal();
      EXPECT_EQ(b.write(1, rec("b0b0")), StoreStatus::IoError);
      EXPECT_EQ(b.remove(1), StoreStatus::IoError);
      LevelLibrary level(ProgramFolder{root});
      int at = 0;
      EXPECT_NE(level.save(DymRecord{}, at), LimitedStatus::Ok);
    }
    EXPECT_EQ(content(moved / "sys" / "A.dat"), "a1a1a2a2a3a3a4a4");
    EXPECT_EQ(content(moved / "data" / "B.dat"), "b1b1b2b2b3b3");
    EXPECT_FALSE(fs::exists(root / "sys" / "A.dat"));
    EXPECT_FALSE(fs::exists(root / "data" / "B.dat"));
    fs::remove_all(moved);
  }
}

// A save whose journal reached the disk but whose program was killed before it wrote the
// library (Z pending), then a program that runs with that journal unapplied: a save that counts
// and finds inside its set appends after Z, never over it.
TEST(SaveHandles, ASaveCountsAfterAPendingSaveHasLanded) {
  test::TempProgram tp;
  const fs::path root = tp.prog.root, lib = root / "sys" / "A.dat";
  put(lib, "WWWW");
  RecordStore store(lib, 4);
  leave_pending_save(root, "XY", 'Z');
  ASSERT_EQ(content(lib), "WWWWXXXXYYYY");  // Z is in the journal alone
  ASSERT_TRUE(save_pending(root / "sys" / kSaveJournalName));
  RunningProgram program(root);
  ASSERT_TRUE(program.lock.held());
  std::size_t result = 0;
  EXPECT_EQ(store.save_replace(KeyMatch({{KeyField{0, 4}, "VVVV"}}, KeyTrim::Blanks), rec("VVVV"), result), StoreStatus::Ok);
  EXPECT_EQ(result, 5u);
  EXPECT_EQ(content(lib), "WWWWXXXXYYYYZZZZVVVV");
}

// A deletion by a record number shown before another program's save was left pending (its
// journal on the disk, its library not yet written: a program killed at the moment): the
// deletion's own set lands the pending save first and then asks only whether the number still
// holds the record shown. A pending deletion of record 1 moved it: nothing is deleted and the
// refusal says why; a pending append moved nothing: it is deleted.
TEST(SaveHandles, ADeletionPickedBeforeAPendingSaveLandedDeletesOnlyTheRecordShown) {
  const auto holds = [](const char* r) {
    return [r](std::span<const std::uint8_t> b) { return std::string(b.begin(), b.end()) == r; };
  };
  struct Case {
    const char* what;
    const char* pending;  // the second program's request, journaled and then killed
    StoreStatus deleted;
    const char* after;
  } cases[] = {
      {"a deletion of record 1", "p-1 A.dat 4", StoreStatus::IoError, "bbbbcccc"},
      {"an append", "pX", StoreStatus::Ok, "aaaaccccXXXX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempProgram tp;
    const fs::path root = tp.prog.root, lib = root / "sys" / "A.dat";
    put(lib, "aaaabbbbcccc");
    {
      LockProbe probe(root);
      ASSERT_EQ(probe.line(), "held");
      ASSERT_EQ(probe.ask(c.pending), "journaled");
      probe.kill();
    }
    RunningProgram program(root);
    ASSERT_TRUE(program.lock.held());
    RecordStore store(lib, 4);
    EXPECT_EQ(store.remove_shown({{2, holds("bbbb")}}), c.deleted);
    EXPECT_EQ(content(lib), c.after);
    if (c.deleted == StoreStatus::Ok) continue;
    // Said of a deletion: the library was just changed, and nothing is to be saved again.
    EXPECT_EQ(store.refusal(), kNotAsListedText);
    EXPECT_EQ(records_not_deleted_text("A.dat", store.refusal()).find("请重新保存"), std::string::npos);
    EXPECT_EQ(records_not_deleted_text("A.dat", store.refusal()).find("文件未作改动"), std::string::npos);
    // Shown again, the number is the library's as it is.
    EXPECT_EQ(store.remove_shown({{2, holds("cccc")}}), StoreStatus::Ok);
    EXPECT_EQ(content(lib), "bbbb");
  }
}

// Rows listed before another program's deletion landed (it was killed at its moment, record 1
// of P1 … P5 going): the print selection's deletion of rows 2..3 (P2 P3 as listed) lands that
// deletion first and then deletes nothing, saying why, where it would have deleted P3 and P4;
// listed again, rows 2..3 are P3 P4 and go.
TEST(SaveHandles, RowsListedBeforeAPendingDeletionLandedDeleteNothing) {
  test::TempProgram tp;
  const fs::path root = tp.prog.root, lib = phfx_path(tp.prog);
  phfx_library(lib, 5);
  std::shared_ptr<const KeyListing> listing;
  KeptKeys listed;
  ASSERT_EQ(phfx_listing(lib, listing, &listed), StoreStatus::Ok);
  ASSERT_EQ(listing->size(), 5u);
  leave_pending_deletion(root);
  ASSERT_TRUE(save_pending(root / "sys" / kSaveJournalName));
  RunningProgram program(root);
  ASSERT_TRUE(program.lock.held());
  test::ScriptedMessages msg;
  EXPECT_TRUE(delete_phfx_rows(lib, 2, 3, 2, listed, msg));
  EXPECT_EQ(test::phfx_point_nums(lib), (std::vector<int>{2, 3, 4, 5}));
  ASSERT_EQ(msg.shown.size(), 2u);
  EXPECT_EQ(msg.shown[1].text, records_not_deleted_text(path_text(lib), kNotAsListedText));
  ASSERT_EQ(phfx_listing(lib, listing, &listed), StoreStatus::Ok);
  ASSERT_EQ(listing->size(), 4u);
  EXPECT_TRUE(delete_phfx_rows(lib, 2, 3, 2, listed, msg));
  EXPECT_EQ(test::phfx_point_nums(lib), (std::vector<int>{2, 5}));
}

// A listing made while another program's deletion is pending (that program killed at its
// moment) lands it first, under the folder's lock: the list shows the library the journal
// makes, and rows deleted from it are the records the user saw.
TEST(SaveHandles, AListingLandsAPendingSaveFirst) {
  test::TempProgram tp;
  const fs::path root = tp.prog.root, lib = phfx_path(tp.prog);
  phfx_library(lib, 5);
  leave_pending_deletion(root);
  RunningProgram program(root);
  ASSERT_TRUE(program.lock.held());
  std::shared_ptr<const KeyListing> listing;
  KeptKeys listed;
  ASSERT_EQ(phfx_listing(lib, listing, &listed), StoreStatus::Ok);
  ASSERT_EQ(listing->size(), 4u);
  EXPECT_EQ(listing->well_name(0), "P2");
  EXPECT_FALSE(save_pending(root / "sys" / kSaveJournalName));
  test::ScriptedMessages msg;
  EXPECT_TRUE(delete_phfx_rows(lib, 2, 3, 2, listed, msg));
  EXPECT_EQ(msg.shown.size(), 1u);  // the question alone
  EXPECT_EQ(test::phfx_point_nums(lib), (std::vector<int>{2, 5}));
}

// One program, the journal's syncs failing for a moment: rows 2..3 (P2 P3) are deleted and
// said to complete later; the selection lists the library again once the syncs work, and that
// listing lands the deletion first, so it shows P1 P4 P5 (not P1 … P5 read by name), and rows
// 2..3 deleted again are the P4 P5 it shows.
TEST(SaveHandles, AListingAfterADeletionLeftInItsJournalShowsTheDeletion) {
  test::TempProgram tp;
  const fs::path root = tp.prog.root, lib = phfx_path(tp.prog), journal = root / "sys" / kSaveJournalName;
  phfx_library(lib, 5);
  put(journal, "");  // as the start leaves it
  RunningProgram program(root);
  ASSERT_TRUE(program.lock.held());
  std::shared_ptr<const KeyListing> listing;
  KeptKeys listed;
  ASSERT_EQ(phfx_listing(lib, listing, &listed), StoreStatus::Ok);
  test::ScriptedMessages msg;
  {
    const test::FailSyncs eio([&](int fd) { return test::fd_path(fd) == journal.string(); });
    EXPECT_TRUE(delete_phfx_rows(lib, 2, 3, 2, listed, msg));
  }
  ASSERT_EQ(msg.shown.size(), 2u);
  EXPECT_EQ(msg.shown[1].text.rfind("记录已删除", 0), 0u) << msg.shown[1].text;
  ASSERT_TRUE(save_pending(journal));
  ASSERT_EQ(phfx_listing(lib, listing, &listed), StoreStatus::Ok);
  ASSERT_EQ(listing->size(), 3u);
  EXPECT_EQ(listing->well_name(1), "P4");
  EXPECT_TRUE(delete_phfx_rows(lib, 2, 3, 2, listed, msg));
  EXPECT_EQ(test::phfx_point_nums(lib), (std::vector<int>{1}));
}

// The efficiency and counterbalance windows' × after the program folder was moved (mv while
// the program runs): the library is read for the question in its set, which refuses and says
// so, where counting it by its old name found nothing and said nothing; the moved library keeps
// its records.
TEST(SaveHandles, TheWindowsDeletionAfterTheFolderMovedSaysTheRefusal) {
  struct Case {
    const char* window;
    const char* file;
    std::size_t length;
    std::function<void(const fs::path& lib, test::ScriptedMessages& msg)> cross;
  } cases[] = {
      {"efficiency", "gt_ym.dat", kGtYmRecordSize,
       [](const fs::path& lib, test::ScriptedMessages& msg) { EXPECT_FALSE(delete_effi_record(lib, test::box_record(lib, kGtYmRecordSize, "1"), msg).deleted); }},
      {"counterbalance", "phfx.dat", kPhfxRecordSize,
       [](const fs::path& lib, test::ScriptedMessages& msg) { EXPECT_FALSE(delete_phfx_record(lib, test::box_record(lib, kPhfxRecordSize, "1"), msg).deleted); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    test::TempProgram tp;
    const fs::path root = tp.prog.root, moved = root.string() + ".moved", lib = root / "sys" / c.file;
    put(lib, std::string(2 * c.length, 'x'));
    {
      RunningProgram program(root);
      ASSERT_TRUE(program.lock.held());
      ASSERT_EQ(run("mv " + quoted(root) + " " + quoted(moved)), 0);
      test::ScriptedMessages msg;
      c.cross(lib, msg);
      bool said = false;
      for (const auto& m : msg.shown) said |= m.text.find("被移走") != std::string::npos;
      EXPECT_TRUE(said);
    }
    EXPECT_EQ(fs::file_size(moved / "sys" / c.file), 2 * c.length);
    fs::remove_all(moved);
  }
}

// Another program copies a library of the same size over this one's, keeping its time (cp -p
// after touch -r): the keys this program kept of it are not taken for the new content, so a
// save finds what is there now and writes over nothing of the other program's.
TEST(SaveHandles, KeptKeysAreStaleAfterACopyOfTheSameSizeAndTime) {
  test::TempProgram tp;
  const fs::path root = tp.prog.root, lib = root / "sys" / "A.dat", other = root / "other.dat";
  put(lib, "W1W1W2W2");
  RunningProgram program(root);
  ASSERT_TRUE(program.lock.held());
  RecordStore store(lib, 4);
  const KeyMatch w2({{KeyField{0, 4}, "W2W2"}}, KeyTrim::Blanks);
  std::size_t found = 0;
  ASSERT_EQ(store.find(w2, found), StoreStatus::Ok);
  ASSERT_EQ(found, 2u);  // the keys are kept now
  put(other, "X1X1X2X2");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the clock's tick
  ASSERT_EQ(run("touch -r " + quoted(lib) + " " + quoted(other) + " && cp -p " + quoted(other) + " " + quoted(lib)), 0);
  ASSERT_EQ(content(lib), "X1X1X2X2");
  EXPECT_EQ(store.find(w2, found), StoreStatus::Ok);
  EXPECT_EQ(found, 0u);
  std::size_t result = 0;
  ASSERT_EQ(store.save_replace(w2, rec("W2W2"), result), StoreStatus::Ok);
  EXPECT_EQ(result, 3u);
  EXPECT_EQ(content(lib), "X1X1X2X2W2W2");
}

// A record deleted from a library of another program folder, which a second program holds with
// a save of its own stopped at its moment, named by that folder's own path or by another: through
// a folder that is a link to its sys folder, through a link itself named "sys", through a bind
// mount of the program folder, through a bind mount of its sys folder under another name (as a
// network share mounted under its own name). Each meets that folder's lock and journal: refused
// while the other program holds the folder (its save lands whole after), written through that
// folder's journal once it has ended.
TEST(SaveHandles, EveryPathToAProgramFoldersLibraryMeetsThatFoldersLock) {
  struct Case {
    const char* name;
    // Makes the other path to `theirs` under `top`; gives the library's path through it, or
    // empty when this system cannot make it (no bind mounts for this user).
    std::function<fs::path(const fs::path& top, const fs::path& theirs)> make;
    const char* mounted;  // the folder under `top` mounted on, unmounted after
  };
  const auto bind = [](const fs::path& from, const fs::path& at) {
    fs::create_directories(at);
    return run("mount --bind " + quoted(from) + " " + quoted(at) + " 2>/dev/null") == 0;
  };
  const Case cases[] = {
      {"its own path", [](const fs::path&, const fs::path& theirs) { return theirs / "sys" / "A.dat"; }, nullptr},
      {"a folder linked to its sys folder",
       [](const fs::path& top, const fs::path& theirs) {
         fs::create_directory_symlink(theirs / "sys", top / "libs");
         return top / "libs" / "A.dat";
       },
       nullptr},
      {"a link named sys",
       [](const fs::path& top, const fs::path& theirs) {
         fs::create_directories(top / "mine");
         fs::create_directory_symlink(theirs / "sys", top / "mine" / "sys");
         return top / "mine" / "sys" / "A.dat";
       },
       nullptr},
      {"a bind mount of the program folder",
       [&](const fs::path& top, const fs::path& theirs) {
         return bind(theirs, top / "mnt") ? top / "mnt" / "sys" / "A.dat" : fs::path();
       },
       "mnt"},
      {"a bind mount of its sys folder under another name",
       [&](const fs::path& top, const fs::path& theirs) {
         return bind(theirs / "sys", top / "libs") ? top / "libs" / "A.dat" : fs::path();
       },
       "libs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempProgram mine, theirs;
    const fs::path top = mine.prog.root.string() + "_paths";
    fs::create_directories(top);
    const fs::path lib = theirs.prog.root / "sys" / "A.dat";
    put(lib, "aaaabbbb");
    const fs::path via = c.make(top, theirs.prog.root);
    if (via.empty()) {
      fs::remove_all(top);
      continue;  // no bind mounts for this user
    }
    {
      RunningProgram program(mine.prog.root);
      ASSERT_TRUE(program.lock.held());
      LockProbe other(theirs.prog.root);
      ASSERT_EQ(other.line(), "held");
      ASSERT_EQ(other.ask("pC"), "journaled");
      RecordStore store(via, 4);
      EXPECT_EQ(store.remove(1), StoreStatus::IoError);
      EXPECT_NE(store.refusal().find("另一个工作台"), std::string::npos) << store.refusal();
      EXPECT_EQ(other.ask("go"), "saved");
      other.finish();
      EXPECT_EQ(content(lib), "aaaabbbbCCCC");
      EXPECT_EQ(store.remove(1), StoreStatus::Ok) << store.refusal();
      EXPECT_EQ(content(lib), "bbbbCCCC");
      EXPECT_FALSE(save_pending(theirs.prog.sys() / kSaveJournalName));
    }
    if (c.mounted) {
      ASSERT_EQ(run("umount " + quoted(top / c.mounted)), 0);
    }
    fs::remove_all(top);
  }
}

// A save of this program folder that takes in a library of another program folder (the
// efficiency window's save into a library box naming another folder's library, say) does not
// write it around that folder's lock and journal: the save is refused, and the other
// program's save, stopped at its moment, lands whole.
TEST(SaveHandles, ASaveOfThisFolderDoesNotWriteAnotherFoldersLibrary) {
  test::TempProgram mine, theirs;
  const fs::path lib = theirs.prog.root / "sys" / "A.dat";
  put(lib, "aaaabbbb");
  RunningProgram program(mine.prog.root);
  ASSERT_TRUE(program.lock.held());
  LockProbe other(theirs.prog.root);
  ASSERT_EQ(other.line(), "held");
  ASSERT_EQ(other.ask("pC"), "journaled");
  std::string refusal;
  EXPECT_EQ(save_through_set(mine.prog.sys() / kSaveJournalName, "test",
                             [&] { return RecordStore(lib, 4).write(3, rec("WWWW")); }, &refusal),
            StoreStatus::IoError);
  EXPECT_NE(refusal.find("另一个程序目录"), std::string::npos) << refusal;
  EXPECT_EQ(other.ask("go"), "saved");
  other.finish();
  EXPECT_EQ(content(lib), "aaaabbbbCCCC");
}

// A folder of the user's that merely happens to be named "sys" (no program folder's mark in
// it) is no program folder: a library there is written alone, and no lock file or journal is
// made in it.
TEST(SaveHandles, AFolderMerelyNamedSysGetsNoLockNorJournal) {
  test::TempProgram mine;
  const fs::path user = mine.prog.root.string() + "_user", lib = user / "sys" / "X.dat";
  fs::create_directories(user / "sys");
  put(lib, "xxxx");
  RunningProgram program(mine.prog.root);
  RecordStore store(lib, 4);
  EXPECT_EQ(store.write(2, rec("yyyy")), StoreStatus::Ok);
  EXPECT_EQ(content(lib), "xxxxyyyy");
  EXPECT_FALSE(fs::exists(user / "sys" / kWriterLockName));
  EXPECT_FALSE(fs::exists(user / "sys" / kSaveJournalName));
  fs::remove_all(user);
}

// A folder of the user's with a file of its own named "save.jnl" beside a library: empty, of
// other text, or a pending journal copied from a program folder beside a library changed since.
// A second program (a workbench holding its own folder) appends to that library and deletes
// from it as its windows do. A "save.jnl" that is empty or no journal marks no program folder:
// the library is saved alone, and nothing is made in the user's folder nor is the file touched.
// A sound pending journal marks the folder as the lock file does (a save of it must land before
// any other, whatever became of the lock file): this one cannot be finished, so the save is
// refused naming the file to move away, with no word of an interrupted writing nor of a
// workbench to start there; once it is moved away, the save goes through.
TEST(SaveHandles, AStrayJournalFileInAUsersFolderRefusesNothingAndIsLeftAlone) {
  test::TempProgram mine, theirs;
  put(theirs.prog.sys() / "A.dat", "aaaa");
  leave_pending_save(theirs.prog.root, "", 'B');
  const std::string pending = content(theirs.prog.sys() / kSaveJournalName);
  ASSERT_FALSE(pending.empty());
  const fs::path source = mine.prog.root.string() + "_record";
  put(source, "yyyy");
  struct Case {
    const char* name;
    std::string journal;
    bool marked;
  };
  const Case cases[] = {
      {"an empty save.jnl", "", false},
      {"a save.jnl of the user's own", "my notes\n", false},
      {"a pending journal copied alone", pending, true},
      {"a pending journal copied with the lock file", pending, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path user = mine.prog.root.string() + "_user", lib = user / "A.dat", journal = user / kSaveJournalName;
    fs::create_directories(user);
    put(lib, "xxxx");
    put(journal, c.journal);
    const bool lock_file = std::string(c.name).ends_with("lock file");
    if (lock_file) put(user / kWriterLockName, "");
    std::vector<std::string> names = {"A.dat", kSaveJournalName};
    if (lock_file) names.push_back(kWriterLockName);
    LockProbe program(mine.prog.root);
    ASSERT_EQ(program.line(), "held");
    const std::string appended = program.ask("+" + lib.string() + " " + source.string());
    if (c.marked) {
      EXPECT_EQ(appended.rfind("refused ", 0), 0u) << appended;
      EXPECT_NE(appended.find(path_text(journal)), std::string::npos) << appended;
      EXPECT_NE(appended.find("移到别处"), std::string::npos) << appended;
      EXPECT_EQ(appended.find("中断"), std::string::npos) << appended;
      EXPECT_EQ(appended.find("启动工作台"), std::string::npos) << appended;
      EXPECT_EQ(content(lib), "xxxx");
    } else {
      EXPECT_EQ(appended, "appended");
      EXPECT_EQ(program.ask("-1 " + lib.string() + " 4"), "deleted");
      EXPECT_EQ(content(lib), "yyyy");
    }
    EXPECT_EQ(content(journal), c.journal);
    std::vector<std::string> now;
    for (const auto& e : fs::directory_iterator(user)) now.push_back(e.path().filename().string());
    std::sort(now.begin(), now.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(now, names);
    if (c.marked) {
      fs::rename(journal, mine.prog.root.string() + "_moved.jnl");
      EXPECT_EQ(program.ask("+" + lib.string() + " " + source.string()), "appended");
      EXPECT_EQ(content(lib), "xxxxyyyy");
      fs::remove(mine.prog.root.string() + "_moved.jnl");
    }
    program.finish();
    fs::remove_all(user);
  }
  fs::remove(source);
}

// Which journal a library of a program folder this process does not hold goes through, by what
// its folder is: a marked folder is a sys folder whatever its name (here a copy of a sys folder
// named "libs", as a share mounted under its own name shows it); data is the folder its
// parent's "data" gives beside a marked sys; another folder beside them, a data folder beside
// an unmarked sys, or a folder holding a "save.jnl" alone belongs to no program folder.
TEST(SaveHandles, AFolderIsAProgramFoldersByItsMarkNotItsName) {
  test::TempProgram theirs;
  const fs::path root = theirs.prog.root;
  fs::create_directories(root / "libs");
  fs::copy_file(root / "sys" / kWriterLockName, root / "libs" / kWriterLockName);
  fs::create_directories(root / "backup");
  const fs::path user = root.string() + "_user";
  fs::create_directories(user / "sys");
  fs::create_directories(user / "data");
  fs::create_directories(user / "notes");
  put(user / "notes" / kSaveJournalName, "");
  struct Case {
    fs::path library;
    std::optional<fs::path> journal;
  };
  const Case cases[] = {
      {root / "sys" / "A.dat", root / "sys" / kSaveJournalName},
      {root / "data" / "A.dat", root / "sys" / kSaveJournalName},
      {root / "libs" / "A.dat", root / "libs" / kSaveJournalName},
      {root / "backup" / "A.dat", std::nullopt},
      {user / "data" / "A.dat", std::nullopt},
      {user / "notes" / "A.dat", std::nullopt},  // a "save.jnl" alone marks nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library.string());
    EXPECT_EQ(program_journal_of(c.library), c.journal);
  }
  fs::remove_all(user);
}

// The program started through a link to its folder, the link later pointed at another program
// folder: the windows save by names through the link, which now give another folder than the
// one held; every save is refused as for a moved folder, and neither folder's library changes.
TEST(SaveHandles, AProgramFolderStartedThroughALinkPointedElsewhereRefusesEverySave) {
  test::TempProgram first, second;
  const fs::path link = first.prog.root.string() + "_link";
  fs::create_directory_symlink(first.prog.root, link);
  put(first.prog.root / "sys" / "A.dat", "p1p1");
  put(second.prog.root / "sys" / "A.dat", "p2p2");
  {
    RunningProgram program(link);
    ASSERT_TRUE(program.lock.held());
    ASSERT_EQ(run("ln -sfn " + quoted(second.prog.root) + " " + quoted(link)), 0);
    RecordStore store(link / "sys" / "A.dat", 4);
    EXPECT_EQ(store.write(2, rec("wwww")), StoreStatus::IoError);
    EXPECT_NE(store.refusal().find("被移走"), std::string::npos) << store.refusal();
  }
  EXPECT_EQ(content(first.prog.root / "sys" / "A.dat"), "p1p1");
  EXPECT_EQ(content(second.prog.root / "sys" / "A.dat"), "p2p2");
  fs::remove(link);
}

// Another program's save whose library is replaced (a backup restored into place) just after
// its moment: its own apply finds the library is not the one it opened, writes nothing, empties
// its journal and says the save was not made; the restored library keeps what it holds and
// later saves go on.
TEST(SaveHandles, ALibraryReplacedJustAfterTheMomentIsNotWrittenAndTheSaveIsSaidNotMade) {
  test::TempProgram tp;
  const fs::path root = tp.prog.root, lib = root / "sys" / "A.dat", backup = root / "backup.dat";
  put(lib, "aaaa");
  put(backup, "bbbbcccc");
  {
    LockProbe other(root);
    ASSERT_EQ(other.line(), "held");
    ASSERT_EQ(other.ask("pD"), "journaled");
    ASSERT_EQ(run("cp " + quoted(backup) + " " + quoted(lib) + ".new && mv " + quoted(lib) + ".new " + quoted(lib)), 0);
    const std::string answer = other.ask("go");
    EXPECT_TRUE(answer.starts_with("refused")) << answer;
    EXPECT_NE(answer.find("替换"), std::string::npos) << answer;
    other.finish();
  }
  EXPECT_EQ(content(lib), "bbbbcccc");
  EXPECT_FALSE(save_pending(root / "sys" / kSaveJournalName));
  RunningProgram program(root);
  EXPECT_EQ(RecordStore(lib, 4).write(3, rec("EEEE")), StoreStatus::Ok);
  EXPECT_EQ(content(lib), "bbbbccccEEEE");
}


// Another program's save stopped at its moment (its journal on the disk, nothing applied yet)
// while a writer that ignores the lock changes the library in place: a record appended, a
// backup copied over it. Its apply finds the library not as its set gathered it, writes
// nothing, empties its journal and says why; the other writer's change stays whole.
TEST(SaveHandles, ALibraryChangedInPlaceAtTheMomentIsNotOverwritten) {
  struct Case {
    const char* name;
    const char* save;    // what the second program is asked for, stopped at its moment
    const char* change;  // the shell command that changes the library (LIB, BACKUP)
    const char* left;    // the library after
  };
  const Case cases[] = {
      {"a record saved, one appended meanwhile", "pD", "printf ffff >> LIB", "aaaabbbbffff"},
      {"a record deleted, one appended meanwhile", "p-1 A.dat 4", "printf ffff >> LIB", "aaaabbbbffff"},
      {"a record deleted, a backup copied over it", "p-1 A.dat 4", "cp BACKUP LIB", "zzzzyyyy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempProgram tp;
    const fs::path root = tp.prog.root, lib = root / "sys" / "A.dat", backup = root / "backup.dat";
    put(lib, "aaaabbbb");
    put(backup, "zzzzyyyy");
    std::string change = c.change;
    for (const auto& [name, path] : {std::pair{"LIB", lib}, std::pair{"BACKUP", backup}})
      if (const auto at = change.find(name); at != std::string::npos) change.replace(at, std::strlen(name), quoted(path));
    {
      LockProbe other(root);
      ASSERT_EQ(other.line(), "held");
      ASSERT_EQ(other.ask(c.save), "journaled");
      ASSERT_EQ(run(change), 0);
      const std::string answer = other.ask("go");
      EXPECT_TRUE(answer.starts_with("refused")) << answer;
      EXPECT_NE(answer.find("改动"), std::string::npos) << answer;
      other.finish();
    }
    EXPECT_EQ(content(lib), c.left);
    EXPECT_FALSE(save_pending(root / "sys" / kSaveJournalName));
  }
}

// A save whose library is replaced (a backup moved in) after its bytes were written and before
// its journal is emptied: the journal stays, for the library at the name holds nothing of the
// save, and the save says it is not all in its library; the next start finds the library not
// the save's and sets the journal aside, the library kept as it is.
TEST(SaveHandles, ALibraryReplacedAfterItsApplyKeepsTheJournal) {
  struct Case {
    const char* name;
    std::function<StoreStatus(RecordStore&)> save;
    bool at_folder_sync;  // replaced at the sync of sys after the moment, else at the library's
  };
  const Case cases[] = {
      {"written in place", [](RecordStore& s) { return s.write(3, rec("cccc")); }, false},
      {"rewritten whole (a deletion)", [](RecordStore& s) { return s.remove(1); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempProgram tp;
    const fs::path root = tp.prog.root, lib = root / "sys" / "A.dat", backup = root / "backup.dat";
    const fs::path journal = root / "sys" / kSaveJournalName;
    put(lib, "aaaabbbb");
    put(backup, "zzzzyyyy");
    ASSERT_EQ(recover_interrupted_save(journal).outcome, InterruptedSave::Outcome::Nothing);  // the start's empty journal
    {
      RunningProgram program(root);
      ASSERT_TRUE(program.lock.held());
      bool journaled = false, replaced = false;
      const test::ObserveSyncs watch([&](int fd, bool) {
        const fs::path synced = test::fd_path(fd);
        if (synced == journal && fs::file_size(journal) > 0) journaled = true;
        if (!journaled || replaced || synced != (c.at_folder_sync ? root / "sys" : lib)) return;
        replaced = true;
        EXPECT_EQ(run("cp " + quoted(backup) + " " + quoted(lib) + ".new && mv " + quoted(lib) + ".new " + quoted(lib)), 0);
      });
      RecordStore store(lib, 4);
      EXPECT_EQ(c.save(store), StoreStatus::Ok) << store.refusal();
      EXPECT_TRUE(replaced);
      EXPECT_NE(store.note().find("替换"), std::string::npos) << store.note();
      EXPECT_TRUE(save_pending(journal));
    }
    EXPECT_EQ(content(lib), "zzzzyyyy");
    const InterruptedSave start = recover_interrupted_save(journal);
    EXPECT_EQ(start.outcome, InterruptedSave::Outcome::SetAside) << start.message();
    EXPECT_EQ(content(lib), "zzzzyyyy");
    EXPECT_FALSE(save_pending(journal));
  }
}


// A library of the program folder that something else has taken the place of (a link to a file
// elsewhere, a folder) is not saved into, and the refusal names it and why: the file the link
// leads to is left as it was.
TEST(SaveHandles, ALibraryWhosePlaceALinkOrFolderTookIsRefusedWithItsCause) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& lib, const fs::path& elsewhere)> take;
    const char* said;
  };
  const Case cases[] = {
      {"a link to a file elsewhere",
       [](const fs::path& lib, const fs::path& elsewhere) { fs::create_symlink(elsewhere, lib); }, "是符号链接"},
      {"a folder", [](const fs::path& lib, const fs::path&) { fs::create_directory(lib); }, "不是普通文件"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempProgram tp;
    RunningProgram program(tp.prog.root);
    ASSERT_TRUE(program.lock.held());
    const fs::path elsewhere = tp.prog.root / "elsewhere.dat";
    put(elsewhere, "xxxx");
    const fs::path lib = tp.prog.root / "sys" / "A.dat";
    c.take(lib, elsewhere);
    RecordStore store(lib, 4);
    EXPECT_EQ(store.write(2, Bytes{'a', 'a', 'a', 'a'}), StoreStatus::IoError);
    EXPECT_NE(store.refusal().find(c.said), std::string::npos) << store.refusal();
    EXPECT_NE(store.refusal().find("A.dat"), std::string::npos) << store.refusal();
    EXPECT_EQ(content(elsewhere), "xxxx");
  }
}

}  // namespace
}  // namespace wb
