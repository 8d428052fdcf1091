// The recovery of a save from its journal: whatever a power cut left in the ranges a save
// writes, a journal that belongs is applied whole; one that belongs but cannot be applied now
// stays; one that does not belong is set aside before anything is touched. And the rules of a
// save around its moment: every failure before it leaves the libraries as they were, none
// after it is reported as a failed save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/common/durable_file.h"
#include "core/common/record_store.h"
#include "core/common/save_journal.h"
#include "core/common/save_recovery.h"
#include "core/common/save_set.h"
#include "core/common/writer_lock.h"
#include "journal_folder.h"
#include "sync_recorder.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using Content = std::vector<std::uint8_t>;
using test::read_text;
using test::text;

void put(const fs::path& p, const std::string& s) { ASSERT_TRUE(write_file_atomic(p, text(s))); }

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The redo entry a save of `target` makes when it writes `patches` (offset, bytes) into the file
// as it is now (`file`), to a new length of `new_length`.
SaveJournal::Entry redo_entry(const fs::path& file, const std::string& target,
                              const std::vector<std::pair<std::uint64_t, std::string>>& patches,
                              std::uint64_t new_length) {
  SaveJournal::Entry e;
  e.target = target;
  e.in_place = e.redo = true;
  e.old_length = fs::file_size(file);
  e.new_length = new_length;
  for (const auto& [at, bytes] : patches) {
    SaveJournal::Patch p;
    p.offset = at;
    p.new_bytes = text(bytes);
    p.size = bytes.size();
    e.patches.push_back(p);
  }
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_TRUE(journal_identity(fd, e, e.identity));
  ::close(fd);
  return e;
}

std::vector<std::uint8_t> redo_journal(const std::vector<SaveJournal::Entry>& entries) {
  return encode_redo_journal("test save", entries);
}

bool journal_pending(const fs::path& jnl) { return fs::exists(jnl) && fs::file_size(jnl) > 0; }

class SaveRecoveryTest : public test::JournalFolderTest {
 protected:
  void SetUp() override { make_folder("wb_saverec_"); }
  // A save of a record appended to A.dat ("aaaabbbb") and to B.dat ("xxxxyyyy"), its journal
  // on the disk and neither library written yet.
  void plant_two_library_journal() {
    put(a_, "aaaabbbb");
    put(b_, "xxxxyyyy");
    const SaveJournal::Entry ea = redo_entry(a_, "sys/A.dat", {{8, "CCCC"}}, 12);
    const SaveJournal::Entry eb = redo_entry(b_, "data/B.dat", {{8, "ZZZZ"}}, 12);
    put(jnl_, "");
    ASSERT_TRUE(write_file_atomic(jnl_, redo_journal({ea, eb})));
  }
};

// A power cut may leave any mix of old, new, zero or other bytes in the ranges a save writes,
// and the new length with or without its bytes: the journal decides alone, so every such
// state comes out wholly new. Files that are not the one the save wrote are left alone.
TEST_F(SaveRecoveryTest, ARedoJournalIsAppliedWholeWhateverThePowerCutLeftInItsRanges) {
  const std::string old = "aaaabbbbcccc", now = "aaaaBBBBccccDDDD";
  const std::string zeros(4, '\0'), other(4, '\xA5');
  struct Case {
    const char* name;
    std::string left;  // the library as the power cut left it
    bool belongs;
    std::uint64_t moved = 0;  // a journal whose first patch was moved by this many bytes
  };
  const std::vector<Case> cases = {
      {"nothing written yet", old, true},
      {"the replaced record only", "aaaaBBBBcccc", true},
      {"the replaced record torn", "aaaa\xA5\xA5" "BBcccc", true},
      {"the replaced record zeros", "aaaa" + zeros + "cccc", true},
      {"the new length without its bytes: zeros", old + zeros, true},
      {"the new length without its bytes: other bytes", old + other, true},
      {"the append half there", "aaaabbbbccccDD" + zeros.substr(0, 2), true},
      {"everything written", now, true},
      {"a byte the save never wrote differs", "xaaabbbbcccc", false},
      {"longer than the save makes it", now + "EEEE", false},
      {"shorter than before", "aaaabbbb", false},
      {"the journal's patch moved", old, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(a_, old);
    SaveJournal::Entry e = redo_entry(a_, "sys/A.dat", {{4, "BBBB"}, {12, "DDDD"}}, now.size());
    e.patches[0].offset += c.moved;
    put(jnl_, "");
    ASSERT_TRUE(write_file_atomic(jnl_, redo_journal({e})));
    put(a_, c.left);
    const InterruptedSave r = recover_interrupted_save(jnl_);
    if (c.belongs) {
      EXPECT_EQ(r.outcome, InterruptedSave::Outcome::Completed) << r.message();
      EXPECT_EQ(read_text(a_), now);
    } else {
      EXPECT_EQ(r.outcome, InterruptedSave::Outcome::SetAside) << r.message();
      EXPECT_EQ(read_text(a_), c.left);
    }
    EXPECT_FALSE(journal_pending(jnl_));
    EXPECT_FALSE(r.message().empty());
    for (const auto& d : fs::directory_iterator(root_ / "sys"))
      if (d.path().filename().string().rfind("save.jnl.unfinished-", 0) == 0) fs::remove_all(d.path());
  }
}

// A recovery that cannot write one of its libraries now does not set its journal aside: the
// journal stays, saves are refused saying why, and the next try applies it whole.
TEST_F(SaveRecoveryTest, AJournalThatCannotBeAppliedNowStaysAndIsAppliedLater) {
  plant_two_library_journal();
  {
    // An I/O error on B's sync: A may already hold its records; nothing is set aside.
    const test::FailSyncs eio([](int fd) { return ends_with(test::fd_path(fd), "/B.dat"); });
    const InterruptedSave r = recover_interrupted_save(jnl_);
    EXPECT_EQ(r.outcome, InterruptedSave::Outcome::Kept) << r.message();
    EXPECT_NE(r.message().find("仍留在"), std::string::npos) << r.message();
    EXPECT_TRUE(journal_pending(jnl_));
    SaveSet refused(jnl_, "another save");
    EXPECT_EQ(refused.opened(), StoreStatus::IoError);
    EXPECT_NE(refused.cause().find("上次中断的保存未能完成"), std::string::npos) << refused.cause();
  }
  const InterruptedSave again = recover_interrupted_save(jnl_);
  EXPECT_EQ(again.outcome, InterruptedSave::Outcome::Completed) << again.message();
  EXPECT_EQ(read_text(a_), "aaaabbbbCCCC");
  EXPECT_EQ(read_text(b_), "xxxxyyyyZZZZ");
  EXPECT_FALSE(journal_pending(jnl_));
  for (const auto& d : fs::directory_iterator(root_ / "sys"))
    EXPECT_NE(d.path().filename().string().rfind("save.jnl.unfinished-", 0), 0u) << d.path();
}

// A library that cannot be opened for writing (immutable) is found before anything is
// written: no library changes, the journal stays, and once the file can be written it is
// applied whole.
TEST_F(SaveRecoveryTest, ALibraryThatCannotBeWrittenStopsTheRecoveryBeforeItWritesAnything) {
  plant_two_library_journal();
  const auto set_immutable = [&](bool on) {
    const int fd = ::open(b_.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
  };
  if (!set_immutable(true)) GTEST_SKIP() << "this file system or user cannot make a file immutable";
  const InterruptedSave r = recover_interrupted_save(jnl_);
  ASSERT_TRUE(set_immutable(false));
  EXPECT_EQ(r.outcome, InterruptedSave::Outcome::Kept) << r.message();
  EXPECT_EQ(read_text(a_), "aaaabbbb");
  EXPECT_EQ(read_text(b_), "xxxxyyyy");
  EXPECT_TRUE(journal_pending(jnl_));
  EXPECT_EQ(recover_interrupted_save(jnl_).outcome, InterruptedSave::Outcome::Completed);
  EXPECT_EQ(read_text(a_), "aaaabbbbCCCC");
  EXPECT_EQ(read_text(b_), "xxxxyyyyZZZZ");
}

// The moment of a save is its journal on the disk. A failure before it (here the sync of the
// folder holding a temporary file) leaves every library as it was and no file behind; one
// after it (a library's sync) is no failed save: the set says saved, with a note, and the
// next set opened on the folder finishes the save.
TEST_F(SaveRecoveryTest, ASaveFailsOnlyBeforeItsMomentAndIsFinishedLaterAfterIt) {
  put(a_, "aaaabbbb");
  put(b_, "xxxxyyyy");
  make_journal_file(jnl_);
  {
    const test::FailSyncs eio([&](int fd) { return test::fd_path(fd) == (root_ / "data").string(); });
    SaveSet set(jnl_, "test save");
    ASSERT_EQ(set.opened(), StoreStatus::Ok);
    ASSERT_EQ(RecordStore(a_, 4).write(3, Bytes(4, 'C')), StoreStatus::Ok);
    ASSERT_EQ(RecordStore(b_, 4).remove(1), StoreStatus::Ok);  // B rewritten whole
    EXPECT_EQ(set.commit(), StoreStatus::IoError);
  }
  EXPECT_EQ(read_text(a_), "aaaabbbb");
  EXPECT_EQ(read_text(b_), "xxxxyyyy");
  EXPECT_FALSE(journal_pending(jnl_));
  for (const auto& d : fs::directory_iterator(root_ / "data")) EXPECT_FALSE(is_set_temp(d.path().filename().string()));
  {
    const test::FailSyncs eio([](int fd) { return ends_with(test::fd_path(fd), "/A.dat"); });
    SaveSet set(jnl_, "test save");
    ASSERT_EQ(RecordStore(a_, 4).write(3, Bytes(4, 'C')), StoreStatus::Ok);
    ASSERT_EQ(RecordStore(b_, 4).write(3, Bytes(4, 'Z')), StoreStatus::Ok);
    EXPECT_EQ(set.commit(), StoreStatus::Ok);
    EXPECT_FALSE(set.note().empty());
    EXPECT_TRUE(journal_pending(jnl_));
  }
  SaveSet next(jnl_, "next save");
  EXPECT_EQ(next.opened(), StoreStatus::Ok) << next.cause();
  EXPECT_EQ(read_text(a_), "aaaabbbbCCCC");
  EXPECT_EQ(read_text(b_), "xxxxyyyyZZZZ");
  EXPECT_FALSE(journal_pending(jnl_));
}

// A folder sync that fails is a failure: a whole file written through a rename is not said to
// be written, and a journal file whose name may not be on the disk is not kept for saves.
TEST_F(SaveRecoveryTest, AFailedFolderSyncIsAFailure) {
  const test::FailSyncs eio([&](int fd) { return fs::is_directory(test::fd_path(fd)); });
  EXPECT_FALSE(write_file_atomic(root_ / "sys" / "C.dat", text("cccc")));
  make_journal_file(jnl_);
  EXPECT_FALSE(fs::exists(jnl_));
}

// Every library write goes through a set: the deletion of a library's last record happens at
// the commit (a set left uncommitted deletes nothing), and the first record of a new library
// waits for a save left unfinished like any other.
TEST_F(SaveRecoveryTest, TheLastRecordsDeletionAndANewLibrarysFirstRecordGoThroughTheSet) {
  put(a_, "aaaa");
  {
    SaveSet set(jnl_, "deletion");
    ASSERT_EQ(RecordStore(a_, 4).remove(1), StoreStatus::Ok);
    EXPECT_FALSE(RecordStore(a_, 4).exists());
  }  // not committed
  EXPECT_EQ(read_text(a_), "aaaa");
  EXPECT_EQ(RecordStore(a_, 4).remove(1), StoreStatus::Ok);
  EXPECT_FALSE(fs::exists(a_));
  EXPECT_FALSE(journal_pending(jnl_));

  // A journal the set cannot finish (its library is not as it left it): nothing is written.
  put(b_, "xxxxyyyy");
  SaveJournal::Entry e = redo_entry(b_, "data/B.dat", {{8, "ZZZZ"}}, 12);
  put(b_, "qqqqyyyy");
  ASSERT_TRUE(write_file_atomic(jnl_, redo_journal({e})));
  const fs::path fresh = root_ / "sys" / "Dym.dat";
  EXPECT_EQ(RecordStore(fresh, 4).write(1, Bytes(4, 'd')), StoreStatus::IoError);
  EXPECT_FALSE(fs::exists(fresh));
}

// A library with another name elsewhere (a hard link from a backup) is written as a new file:
// the backup keeps what it held.
TEST_F(SaveRecoveryTest, AHardLinkedLibraryIsWrittenAsANewFile) {
  put(a_, "aaaabbbbcccc");
  const fs::path backup = dir_ / "outside" / "A.dat";
  fs::create_hard_link(a_, backup);
  ASSERT_EQ(RecordStore(a_, 4).write(2, Bytes(4, 'B')), StoreStatus::Ok);
  ASSERT_EQ(RecordStore(a_, 4).write(4, Bytes(4, 'D')), StoreStatus::Ok);
  EXPECT_EQ(read_text(a_), "aaaaBBBBccccDDDD");
  EXPECT_EQ(read_text(backup), "aaaabbbbcccc");
}

// Journals that do not belong are refused before anything is touched: an earlier build's undo
// journal with no identity bytes (an old length of 0) over a library of other content, a name
// that is not UTF-8, a file far larger than any journal. One of a later build is kept, never
// set aside, as its save may be half applied.
TEST_F(SaveRecoveryTest, JournalsThatDoNotBelongAreSetAsideAndNewerOnesKept) {
  put(a_, "aaaabbbb");
  {
    SaveJournal::Entry e;
    e.target = "sys/A.dat";
    e.in_place = true;
    e.old_length = 0;
    e.new_length = 4;
    SaveJournal::Patch p;
    p.offset = 0;
    p.size = 4;
    p.hash = journal_hash(text("AAAA"));
    e.patches.push_back(p);
    const int fd = ::open(a_.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(journal_identity(fd, e, e.identity));
    ::close(fd);
    ASSERT_TRUE(write_file_atomic(jnl_, encode_save_journal('P', "old build's save", {e})));
    put(a_, "aaaa");
    const InterruptedSave r = recover_interrupted_save(jnl_);
    EXPECT_EQ(r.outcome, InterruptedSave::Outcome::SetAside) << r.message();
    EXPECT_EQ(read_text(a_), "aaaa");
  }
  {
    SaveJournal::Entry e;
    e.target = "sys/\xc0\xaf.dat";
    e.temp = "sys/.wbsave-00000000000000aa";
    e.size = 4;
    e.hash = journal_hash(text("AAAA"));
    const SaveJournal j = read_save_journal(encode_redo_journal("x", {e}), root_);
    EXPECT_TRUE(j.readable);
    EXPECT_FALSE(j.sound);
  }
  {
    const int fd = ::open(jnl_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);  // sparse: nothing is written
    ::close(fd);
    const InterruptedSave r = recover_interrupted_save(jnl_);
    EXPECT_EQ(r.outcome, InterruptedSave::Outcome::SetAside) << r.message();
    EXPECT_NE(r.cause.find("过大"), std::string::npos) << r.cause;
  }
  {
    // A power cut during the journal's own write: its new length on the disk, its bytes not.
    put(a_, "aaaabbbb");
    const SaveJournal::Entry e = redo_entry(a_, "sys/A.dat", {{8, "CCCC"}}, 12);
    const std::vector<std::uint8_t> whole = redo_journal({e});
    ASSERT_TRUE(write_file_atomic(jnl_, std::vector<std::uint8_t>(whole.size(), 0)));
    const InterruptedSave r = recover_interrupted_save(jnl_);
    EXPECT_EQ(r.outcome, InterruptedSave::Outcome::Undone) << r.message();
    EXPECT_FALSE(r.set_aside_folder.empty());
    EXPECT_EQ(read_text(a_), "aaaabbbb");
    EXPECT_FALSE(journal_pending(jnl_));
  }
  {
    std::vector<std::uint8_t> newer = encode_redo_journal("a later build's save", {});
    newer[6] = '5';
    ASSERT_TRUE(write_file_atomic(jnl_, newer));
    const InterruptedSave r = recover_interrupted_save(jnl_);
    EXPECT_EQ(r.outcome, InterruptedSave::Outcome::Kept) << r.message();
    EXPECT_NE(r.message().find("较新版本"), std::string::npos) << r.message();
    EXPECT_TRUE(journal_pending(jnl_));
  }
}

// The lock holds the folder, not a name: a lock file deleted while held lets no second writer
// in and the saves go on; a sys folder swapped loses the lock for good, even when it comes back.
TEST_F(SaveRecoveryTest, TheLockHoldsTheFolderAndALostLockStaysLost) {
  put(a_, "aaaa");
  const WriterLock program(root_ / "sys");
  ASSERT_TRUE(program.held());
  fs::remove(root_ / "sys" / kWriterLockName);
  EXPECT_EQ(RecordStore(a_, 4).write(2, Bytes(4, 'b')), StoreStatus::Ok);
  EXPECT_EQ(read_text(a_), "aaaabbbb");
  fs::rename(root_ / "sys", root_ / "sys.old");
  fs::create_directory(root_ / "sys");
  put(root_ / "sys" / "A.dat", "zzzz");
  SaveSet swapped(jnl_, "save");
  EXPECT_EQ(RecordStore(root_ / "sys" / "A.dat", 4).write(1, Bytes(4, 'c')), StoreStatus::Ok);
  EXPECT_EQ(swapped.commit(), StoreStatus::IoError);
  EXPECT_NE(swapped.cause().find("被移走或替换"), std::string::npos) << swapped.cause();
  EXPECT_EQ(read_text(root_ / "sys" / "A.dat"), "zzzz");
  fs::remove_all(root_ / "sys");
  fs::rename(root_ / "sys.old", root_ / "sys");
  SaveSet back(jnl_, "save");
  EXPECT_EQ(back.opened(), StoreStatus::IoError);
  EXPECT_EQ(read_text(a_), "aaaabbbb");
}

}  // namespace
}  // namespace wb
