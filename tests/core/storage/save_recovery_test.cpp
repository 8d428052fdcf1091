// The recovery of a save from its journal: whatever a power cut left in the ranges a save
// writes, a journal that belongs is applied whole; one that belongs but cannot be applied now
// stays; one that does not belong is set aside before anything is touched. And the rules of a
// save around its moment: every failure before it leaves the libraries as they were, none
// after it is reported as a failed save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/hash.h"
#include "core/common/file_errors.h"
#include "core/storage/durable_file.h"
#include "core/storage/record_store.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_recovery.h"
#include "core/storage/save_set.h"
#include "core/storage/writer_lock.h"
#include "../workbench/temp_program_folder.h"
#include "journal_folder.h"
#include "undo_journal.h"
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
  // A set opened next applies the save left pending: A and B as it wrote them, nothing pending.
  void next_set_finishes(const std::string& a, const std::string& b) {
    SaveSet next(jnl_, "next save");
    EXPECT_EQ(next.opened(), StoreStatus::Ok) << next.cause();
    EXPECT_EQ(read_text(a_), a);
    EXPECT_EQ(read_text(b_), b);
    EXPECT_FALSE(journal_pending(jnl_));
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
    EXPECT_NE(refused.cause().find("已记下，但还未能写入库中"), std::string::npos) << refused.cause();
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
  const auto set_immutable = [&](bool on) { return test::set_file_flag(b_, FS_IMMUTABLE_FL, on); };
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
  next_set_finishes("aaaabbbbCCCC", "xxxxyyyyZZZZ");
}

// A file renamed into place is written, whatever the sync of its folder says after: that
// failure is said beside it (a power cut may still bring back the old file), never as "not
// written". A journal file whose name may not be on the disk is not kept for saves.
TEST_F(SaveRecoveryTest, AFileRenamedIntoPlaceIsWrittenWhenOnlyItsFolderSyncFails) {
  put(a_, "aaaa");
  const test::FailSyncs eio([&](int fd) { return fs::is_directory(test::fd_path(fd)); });
  std::error_code why;
  EXPECT_TRUE(write_file_atomic(a_, text("AAAA"), why));
  EXPECT_EQ(why, std::errc::io_error);
  EXPECT_EQ(read_text(a_), "AAAA");
  bool exists = false;
  ASSERT_TRUE(write_new_file(AT_FDCWD, root_ / "sys" / "A.bak", text("BBBB"), exists));
  EXPECT_TRUE(rename_into_place(AT_FDCWD, root_ / "sys" / "A.bak", a_, &why));
  EXPECT_EQ(why, std::errc::io_error);
  EXPECT_EQ(read_text(a_), "BBBB");
  EXPECT_FALSE(fs::exists(root_ / "sys" / "A.bak"));
  make_journal_file(jnl_);
  EXPECT_FALSE(fs::exists(jnl_));
}

// Syncs of `path` fail with EIO: every one, or only the first.
std::function<bool(int)> failing(const fs::path& path, bool every, int& failed) {
  return [path, every, &failed](int fd) {
    if (test::fd_path(fd) != path.string() || (!every && failed > 0)) return false;
    ++failed;
    return true;
  };
}

// A record of A written in place and B rewritten whole (a record deleted), in one set.
StoreStatus save_a_and_b(const fs::path& jnl, const fs::path& a, const fs::path& b, std::string& note) {
  SaveSet set(jnl, "test save");
  StoreStatus st = set.opened();
  if (st == StoreStatus::Ok) st = RecordStore(a, 4).write(3, text("CCCC"));
  if (st == StoreStatus::Ok) st = RecordStore(b, 4).remove(1);
  if (st == StoreStatus::Ok) st = set.commit();
  note = st == StoreStatus::Ok ? set.note() : set.cause();
  return st;
}

// The first save of a folder makes its journal file by a rename: renamed, the save has
// happened, whatever the sync of sys says after. While sys cannot be synced the journal may
// not be on the disk, so no library is written yet: the save is said saved with that note and
// the next set applies it. Should the sync fail only once, the save is done at once.
TEST_F(SaveRecoveryTest, TheFirstSaveOfAFolderIsSavedOnceItsJournalIsRenamedIntoPlace) {
  for (const bool every : {true, false}) {
    SCOPED_TRACE(every ? "every sync of sys fails" : "the first sync of sys fails");
    put(a_, "aaaabbbb");
    put(b_, "xxxxyyyy");
    fs::remove(jnl_);
    int failed = 0;
    std::string note;
    {
      const test::FailSyncs eio(failing(root_ / "sys", every, failed));
      EXPECT_EQ(save_a_and_b(jnl_, a_, b_, note), StoreStatus::Ok) << note;
    }
    EXPECT_GT(failed, 0);
    if (every) {
      EXPECT_NE(note.find("断电"), std::string::npos) << note;
      EXPECT_EQ(read_text(a_), "aaaabbbb");
      EXPECT_TRUE(journal_pending(jnl_));
    } else {
      EXPECT_EQ(note, "");
      EXPECT_EQ(read_text(a_), "aaaabbbbCCCC");
      EXPECT_FALSE(journal_pending(jnl_));
    }
    next_set_finishes("aaaabbbbCCCC", "yyyy");
  }
}

// A journal whose sync fails is no save once it is emptied again on the disk: the save failed
// and nothing of it is left. When the emptying cannot be made sure of either, the whole
// journal may be on the disk and be applied at the next start: the save is said saved (with
// a note), no library is written until the journal is synced, and the next set applies it.
TEST_F(SaveRecoveryTest, AJournalWhoseSyncFailsIsASaveUnlessItIsEmptiedAgain) {
  for (const bool every : {false, true}) {
    SCOPED_TRACE(every ? "every sync of the journal fails" : "the journal's first sync fails");
    put(a_, "aaaabbbb");
    put(b_, "xxxxyyyy");
    make_journal_file(jnl_);
    int failed = 0;
    std::string said;
    StoreStatus st = StoreStatus::Ok;
    {
      const test::FailSyncs eio(failing(jnl_, every, failed));
      st = save_a_and_b(jnl_, a_, b_, said);
    }
    EXPECT_EQ(read_text(a_), "aaaabbbb");
    EXPECT_EQ(read_text(b_), "xxxxyyyy");
    if (!every) {
      EXPECT_EQ(st, StoreStatus::IoError);
      EXPECT_NE(said.find("未能写入（磁盘读写出错）"), std::string::npos) << said;
      EXPECT_FALSE(journal_pending(jnl_));
      for (const auto& d : fs::directory_iterator(root_ / "data")) EXPECT_FALSE(is_set_temp(d.path().filename().string()));
      continue;
    }
    EXPECT_EQ(st, StoreStatus::Ok) << said;
    EXPECT_NE(said.find("断电"), std::string::npos) << said;
    EXPECT_TRUE(journal_pending(jnl_));
    next_set_finishes("aaaabbbbCCCC", "yyyy");
  }
}

// A library that cannot be written (immutable, append-only) is found before the save's moment:
// the save is refused saying so, nothing is left pending, and the saves after go on.
TEST_F(SaveRecoveryTest, ALibraryThatCannotBeWrittenIsRefusedBeforeTheMoment) {
  const struct {
    const char* name;
    int flag;
    const char* said;
  } flags[] = {{"immutable", FS_IMMUTABLE_FL, "被设为不可更改"}, {"append-only", FS_APPEND_FL, "被设为只能追加"}};
  const struct {
    const char* name;
    std::function<StoreStatus(RecordStore&)> change;
  } changes[] = {
      {"a record replaced in place", [](RecordStore& s) { return s.write(2, text("BBBB")); }},
      {"a record deleted (the library rewritten whole)", [](RecordStore& s) { return s.remove(1); }},
  };
  for (const auto& f : flags)
    for (const auto& c : changes) {
      SCOPED_TRACE(std::string(f.name) + ", " + c.name);
      put(a_, "aaaabbbbcccc");
      if (!test::set_file_flag(a_, f.flag, true)) GTEST_SKIP() << "this file system or user cannot set " << f.name;
      SaveSet set(jnl_, "test save");
      RecordStore store(a_, 4);
      const StoreStatus changed = c.change(store);
      const StoreStatus committed = set.commit();
      ASSERT_TRUE(test::set_file_flag(a_, f.flag, false));
      EXPECT_EQ(changed, StoreStatus::Ok);
      EXPECT_EQ(committed, StoreStatus::IoError);
      EXPECT_NE(set.cause().find(f.said), std::string::npos) << set.cause();
      EXPECT_EQ(read_text(a_), "aaaabbbbcccc");
      EXPECT_FALSE(journal_pending(jnl_));
      EXPECT_EQ(RecordStore(a_, 4).write(2, text("BBBB")), StoreStatus::Ok);
      EXPECT_EQ(read_text(a_), "aaaaBBBBcccc");
    }
}

// A save whose journal would be larger than a recovery reads is refused before its moment,
// rather than reported saved and then never applied.
TEST_F(SaveRecoveryTest, ASaveWhoseJournalWouldBeTooLargeIsRefusedBeforeTheMoment) {
  const std::size_t record = static_cast<std::size_t>(kMaxJournalBytes) + 1;  // appended in place, all in the journal
  put(a_, std::string(record, 'a'));
  SaveSet set(jnl_, "large save");
  ASSERT_EQ(RecordStore(a_, record).write(2, Bytes(record, 'b')), StoreStatus::Ok);
  EXPECT_EQ(set.commit(), StoreStatus::IoError);
  EXPECT_NE(set.cause().find("64 MB"), std::string::npos) << set.cause();
  EXPECT_EQ(fs::file_size(a_), record);
  EXPECT_FALSE(journal_pending(jnl_));
}

// An empty library removed (as a listing removes one) is a deletion through its set: the
// journal holds it before the library goes, and sys is synced after the unlink; a library with
// records stays. Where the journal's syncs fail, the removal waits in the journal (note() says
// so) and the next start makes it.
TEST_F(SaveRecoveryTest, AnEmptyLibraryIsRemovedThroughItsSet) {
  for (const bool sync_fails : {false, true}) {
    SCOPED_TRACE(sync_fails ? "the journal's syncs fail" : "the syncs are made");
    put(a_, "");
    put(b_, "bbbb");
    put(jnl_, "");  // as the start leaves it
    std::vector<std::string> synced;
    RecordStore store(a_, 4);
    {
      const test::ObserveSyncs observe([&](int fd, bool) { synced.push_back(test::fd_path(fd)); });
      const test::FailSyncs eio([&](int fd) { return sync_fails && test::fd_path(fd) == jnl_.string(); });
      EXPECT_EQ(RecordStore(b_, 4).remove_if_empty(), StoreStatus::Ok);
      EXPECT_EQ(store.remove_if_empty(), StoreStatus::Ok);
    }
    EXPECT_TRUE(fs::exists(b_));
    EXPECT_EQ(fs::exists(a_), sync_fails);
    EXPECT_EQ(save_pending(jnl_), sync_fails);
    EXPECT_EQ(store.note().empty(), !sync_fails) << store.note();
    if (sync_fails) {
      EXPECT_NE(store.note().find("磁盘读写出错"), std::string::npos) << store.note();
      EXPECT_EQ(recover_interrupted_save(jnl_).outcome, InterruptedSave::Outcome::Completed);
      EXPECT_FALSE(fs::exists(a_));
    } else {
      // The journal first, then the unlink's folder.
      ASSERT_FALSE(synced.empty());
      EXPECT_EQ(synced.front(), jnl_.string());
      EXPECT_NE(std::find(synced.begin(), synced.end(), (root_ / "sys").string()), synced.end());
    }
  }
}

// A journal names whole contents (a library rewritten through its temporary file, one
// deleted) by their hash: today's (WBSAVE5) by ContentHash, an earlier build's (WBSAVE4) by
// FNV-1a. Each is finished by its own; a hash of the other kind holds no content, and its
// journal is set aside with every library as it was.
TEST_F(SaveRecoveryTest, WholeContentsAreKnownByTheHashOfTheJournalsVersion) {
  const auto fnv = [](const std::string& s) {
    const Content c = text(s);
    return hash_add(kHashStart, c.data(), c.size());
  };
  const auto wide = [](const std::string& s) {
    const Content c = text(s);
    return content_hash(c.data(), c.size());
  };
  const struct {
    const char* name;
    bool v4, fnv_hashes, finished;
  } cases[] = {{"today's", false, false, true},
               {"WBSAVE4", true, true, true},
               {"today's with FNV-1a hashes", false, true, false},
               {"WBSAVE4 with today's hashes", true, false, false}};
  const std::string temp = "sys/.wbsave-00000000000000aa";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hash = [&](const std::string& s) { return c.fnv_hashes ? fnv(s) : wide(s); };
    put(a_, "aaaa");
    put(b_, "bbbb");
    put(root_ / temp, "AAAAAAAAA");
    SaveJournal::Entry whole, gone;
    whole.target = "sys/A.dat";
    whole.temp = temp;
    whole.new_content = {9, hash("AAAAAAAAA")};
    gone.target = "data/B.dat";
    gone.remove = true;
    gone.found_content = {4, hash("bbbb")};
    const Content j = redo_journal({whole, gone});
    put(jnl_, "");
    ASSERT_TRUE(write_file_atomic(jnl_, c.v4 ? test::as_v4_journal(j) : j));
    const InterruptedSave r = recover_interrupted_save(jnl_);
    EXPECT_EQ(r.outcome, c.finished ? InterruptedSave::Outcome::Completed : InterruptedSave::Outcome::SetAside)
        << r.message();
    EXPECT_EQ(read_text(a_), c.finished ? "AAAAAAAAA" : "aaaa");
    EXPECT_EQ(fs::exists(b_), !c.finished);
    EXPECT_FALSE(journal_pending(jnl_));
    std::error_code ec;
    fs::remove(root_ / temp, ec);
  }
}

// A journal whose syncs fail because the file system turned read-only: the save is still said
// done (its journal is in place), but its note says what is true there: it may be lost whatever
// happens, not only by a power cut, and what to do; a sync failing for another error says the
// next set or start completes it.
TEST_F(SaveRecoveryTest, AJournalOnAFileSystemTurnedReadOnlySaysTheSaveMayBeLost) {
  struct Case {
    int err;
    const char* said;
    const char* not_said;
  } cases[] = {{EROFS, "文件系统已变为只读", "下次保存或启动本程序时将完成"}, {EIO, "下次保存或启动本程序时将完成", "只读"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    put(a_, "aaaa");
    put(jnl_, "");  // as the start leaves it
    RecordStore store(a_, 4);
    {
      const test::FailSyncs failing([&](int fd) { return test::fd_path(fd) == jnl_.string(); }, c.err);
      ASSERT_EQ(store.write(2, Bytes{'b', 'b', 'b', 'b'}), StoreStatus::Ok);
    }
    EXPECT_NE(store.note().find(c.said), std::string::npos) << store.note();
    EXPECT_EQ(store.note().find(c.not_said), std::string::npos) << store.note();
    EXPECT_EQ(recover_interrupted_save(jnl_).outcome, InterruptedSave::Outcome::Completed);
  }
}

// A first save cut before its journal's rename leaves the journal's temporary file in sys; it
// goes at the next start with the other stale files (that save had not reached its moment).
TEST_F(SaveRecoveryTest, AJournalsTemporaryFileLeftByACutFirstSaveGoesAtStart) {
  const fs::path stale = root_ / "sys" / "save.jnl.tmp0123456789abcdef", users = root_ / "sys" / "save.jnl.tmpBackup";
  put(a_, "aaaabbbb");
  put(stale, std::string(encode_redo_journal("cut first save", {redo_entry(a_, "sys/A.dat", {{8, "CCCC"}}, 12)}).size(), 'j'));
  put(users, "the user's");
  EXPECT_EQ(recover_interrupted_save(jnl_).outcome, InterruptedSave::Outcome::Nothing);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(users));
  EXPECT_TRUE(fs::exists(jnl_));
  EXPECT_EQ(read_text(a_), "aaaabbbb");
}

// The recovery writes a library with other names as a save writes it, whole, as a new file: a
// backup made by hard links ("cp -al") while a save was pending keeps what it held.
TEST_F(SaveRecoveryTest, TheRecoveryWritesAHardLinkedLibraryAsANewFile) {
  put(a_, "aaaabbbbcccc");
  const SaveJournal::Entry e = redo_entry(a_, "sys/A.dat", {{4, "BBBB"}, {12, "DDDD"}}, 16);
  ASSERT_TRUE(write_file_atomic(jnl_, redo_journal({e})));
  const fs::path backup = dir_ / "outside" / "A.dat";
  fs::create_hard_link(a_, backup);
  const InterruptedSave r = recover_interrupted_save(jnl_);
  EXPECT_EQ(r.outcome, InterruptedSave::Outcome::Completed) << r.message();
  EXPECT_EQ(read_text(a_), "aaaaBBBBccccDDDD");
  EXPECT_EQ(read_text(backup), "aaaabbbbcccc");
  EXPECT_EQ(fs::hard_link_count(a_), 1u);
  for (const auto& d : fs::directory_iterator(root_ / "sys")) EXPECT_FALSE(is_set_temp(d.path().filename().string()));
  EXPECT_FALSE(journal_pending(jnl_));
}

// A journal applied whole whose folder could not be synced after its rename is kept, and said
// as what it is: its libraries hold the save already.
TEST_F(SaveRecoveryTest, AKeptJournalWhoseLibrariesAreNewIsSaidSo) {
  put(b_, "xxxx");
  test::plant_committed_save(root_, "data/B.dat", text("ZZZZ"));
  InterruptedSave r;
  {
    const test::FailSyncs eio([&](int fd) { return test::fd_path(fd) == (root_ / "data").string(); });
    r = recover_interrupted_save(jnl_);
  }
  EXPECT_EQ(r.outcome, InterruptedSave::Outcome::Kept) << r.message();
  EXPECT_TRUE(r.applied);
  EXPECT_NE(r.message().find("已在本次启动时写入库中"), std::string::npos) << r.message();
  EXPECT_EQ(r.message().find("未能完成"), std::string::npos) << r.message();
  EXPECT_EQ(read_text(b_), "ZZZZ");
  EXPECT_TRUE(journal_pending(jnl_));
  EXPECT_EQ(recover_interrupted_save(jnl_).outcome, InterruptedSave::Outcome::Completed);
  EXPECT_FALSE(journal_pending(jnl_));
}

// What a save is told when a pending journal stops it says what is the matter, never "an
// interrupted save" for one that was not: this run's own save that could not be written into
// its library yet, a file that is no journal (a FIFO); a later build's journal is said to need
// that build.
// A journal a set can neither finish nor call its save's: of the program's own folder (whose
// lock it holds for its life, as main does) its next start sets it aside; of another folder,
// which this program never sets aside and whose file it may be none can tell here, the refusal
// names the file to move away and claims no interrupted writing.
TEST_F(SaveRecoveryTest, ARefusalSaysWhichStartSetsAForeignJournalAside) {
  put(a_, "aaaa");
  put(jnl_, "not a journal of ours");
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "the program's own folder" : "another program folder");
    std::optional<WriterLock> program;
    if (own) program.emplace(root_ / "sys");
    SaveSet refused(jnl_, "a save");
    EXPECT_EQ(refused.opened(), StoreStatus::IoError);
    EXPECT_EQ(refused.cause().find("重新启动本程序时它将被移到一旁") != std::string::npos, own) << refused.cause();
    EXPECT_EQ(refused.cause().find(path_text(jnl_) + " 不是本程序能完成的保存记录（它不完整），不能保存；请把这个文件移到别处") !=
                  std::string::npos,
              !own)
        << refused.cause();
    EXPECT_EQ(refused.cause().find("中断") != std::string::npos, own) << refused.cause();
  }
  EXPECT_EQ(read_text(a_), "aaaa");
}

TEST_F(SaveRecoveryTest, ARefusedSaveSaysWhatStopsIt) {
  put(a_, "aaaabbbb");
  put(b_, "xxxxyyyy");
  make_journal_file(jnl_);
  {
    const test::FailSyncs eio([](int fd) { return ends_with(test::fd_path(fd), "/A.dat"); });
    std::string note;
    ASSERT_EQ(save_a_and_b(jnl_, a_, b_, note), StoreStatus::Ok);
    SaveSet refused(jnl_, "another save");
    EXPECT_EQ(refused.opened(), StoreStatus::IoError);
    EXPECT_NE(refused.cause().find("之前的一次保存（test save）已记下，但还未能写入库中"), std::string::npos) << refused.cause();
    EXPECT_EQ(refused.cause().find("中断"), std::string::npos) << refused.cause();
  }
  ASSERT_EQ(SaveSet(jnl_, "finishes it").opened(), StoreStatus::Ok);
  fs::remove(jnl_);
  ASSERT_EQ(::mkfifo(jnl_.c_str(), 0644), 0);
  {
    SaveSet refused(jnl_, "a save");
    EXPECT_EQ(refused.opened(), StoreStatus::IoError);
    EXPECT_NE(refused.cause().find("不是本程序能完成的保存"), std::string::npos) << refused.cause();
    EXPECT_EQ(refused.cause().find("中断"), std::string::npos) << refused.cause();
  }
  fs::remove(jnl_);
  std::vector<std::uint8_t> newer = encode_redo_journal("a later build's save", {});
  newer[6] = '6';
  ASSERT_TRUE(write_file_atomic(jnl_, newer));
  const InterruptedSave r = recover_interrupted_save(jnl_);
  EXPECT_EQ(r.outcome, InterruptedSave::Outcome::Kept);
  EXPECT_NE(r.message().find("只有写入它的较新版本的工作台能完成它"), std::string::npos) << r.message();
  EXPECT_EQ(r.message().find("下次启动或再次保存时将再次完成"), std::string::npos) << r.message();
}

// A journal that reads back whole (its hash holds) but is not ours is not torn: it is set
// aside, every library as it was, and said so. One that does not read back whole was cut by a
// power cut during its own write, before any library was written: undone, and moved aside.
TEST_F(SaveRecoveryTest, AWholeJournalThatIsNotOursIsSetAsideAndATornOneUndone) {
  put(a_, "aaaabbbb");
  const Content good = redo_journal({redo_entry(a_, "sys/A.dat", {{8, "CCCC"}}, 12)});
  // The journal changed by `change` (its hash dropped first), sealed again with its hash.
  const auto sealed = [&](const std::function<void(Content&)>& change) {
    Content c(good.begin(), good.end() - 8);
    change(c);
    const std::uint64_t h = journal_hash(c);
    for (int i = 0; i < 8; ++i) c.push_back(static_cast<std::uint8_t>(h >> (8 * i)));
    return c;
  };
  constexpr std::size_t kKind = 8 + 1 + 8 + 9 + 8;  // magic, state, "test save", entry count
  const struct {
    const char* name;
    Content journal;
    InterruptedSave::Outcome outcome;
  } cases[] = {
      {"another magic", sealed([](Content& c) { c[0] = 'X'; }), InterruptedSave::Outcome::SetAside},
      {"a state other than C", sealed([](Content& c) { c[8] = 'P'; }), InterruptedSave::Outcome::SetAside},
      {"an unknown kind of entry", sealed([](Content& c) { c[kKind] = 9; }), InterruptedSave::Outcome::SetAside},
      {"bytes left over before the hash", sealed([](Content& c) { c.insert(c.end(), 3, 'x'); }),
       InterruptedSave::Outcome::SetAside},
      {"a field running past the hash", sealed([](Content& c) { c[kKind - 8] = 2; }), InterruptedSave::Outcome::SetAside},
      {"torn: its hash does not hold", [&] {
         Content c = good;
         c[kKind + 20] ^= 1;
         return c;
       }(), InterruptedSave::Outcome::Undone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write_file_atomic(jnl_, c.journal));
    const InterruptedSave r = recover_interrupted_save(jnl_);
    EXPECT_EQ(r.outcome, c.outcome) << r.message();
    EXPECT_NE(r.message().find(c.outcome == InterruptedSave::Outcome::SetAside ? "保持原样" : "没有存入"),
              std::string::npos)
        << r.message();
    EXPECT_FALSE(r.set_aside_folder.empty());
    EXPECT_EQ(read_text(r.set_aside_folder / kSaveJournalName), std::string(c.journal.begin(), c.journal.end()));
    EXPECT_EQ(read_text(a_), "aaaabbbb");
    EXPECT_FALSE(journal_pending(jnl_));
    fs::remove_all(r.set_aside_folder);
  }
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
    ASSERT_TRUE(write_file_atomic(jnl_, test::encode_undo_journal('P', "old build's save", {e})));
    put(a_, "aaaa");
    const InterruptedSave r = recover_interrupted_save(jnl_);
    EXPECT_EQ(r.outcome, InterruptedSave::Outcome::SetAside) << r.message();
    EXPECT_EQ(read_text(a_), "aaaa");
  }
  {
    SaveJournal::Entry e;
    e.target = "sys/\xc0\xaf.dat";
    e.temp = "sys/.wbsave-00000000000000aa";
    e.new_content = {4, journal_hash(text("AAAA"))};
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
    newer[6] = '6';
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

// A step of a recovery that the system refuses (here an earlier build's prepared save whose
// temporary file cannot be deleted from a folder set immutable) names its cause in the user's
// words, from the program's one table of causes, as every other message does.
TEST_F(SaveRecoveryTest, AStepTheSystemRefusesNamesItsCauseInTheUsersWords) {
  put(b_, "xxxx");
  put(root_ / "data" / ".wbsave-00000000000000bb", "BBBB");
  SaveJournal j;
  j.state = 'P';
  j.what = "test save";
  SaveJournal::Entry e;
  e.target = "data/B.dat";
  e.temp = "data/.wbsave-00000000000000bb";
  e.new_content = {4, journal_hash(text("BBBB"))};
  j.entries.push_back(e);
  put(jnl_, "");
  ASSERT_TRUE(write_file_atomic(jnl_, test::encode_journal(j)));
  if (!test::set_file_flag(root_ / "data", FS_IMMUTABLE_FL, true)) GTEST_SKIP() << "this file system or user cannot make a folder immutable";
  const InterruptedSave r = recover_interrupted_save(jnl_);
  ASSERT_TRUE(test::set_file_flag(root_ / "data", FS_IMMUTABLE_FL, false));
  EXPECT_EQ(r.outcome, InterruptedSave::Outcome::Kept) << r.message();
  EXPECT_NE(r.cause.find("不能删除" + file_error_suffix(EPERM)), std::string::npos) << r.cause;
  EXPECT_EQ(read_text(b_), "xxxx");
}

// A recovery judges a library through the descriptor it writes through: a backup restored into
// place between the recovery's look at the library and its opening for writing (here at the
// very opening for writing) is judged itself, found not the save's file (shorter than the save
// found it) and left whole; the journal is set aside.
TEST_F(SaveRecoveryTest, ALibraryIsJudgedThroughTheDescriptorItIsWrittenThrough) {
  put(a_, "aaaabbbb");
  const SaveJournal::Entry e = redo_entry(a_, "sys/A.dat", {{8, "CCCC"}}, 12);
  put(jnl_, "");
  ASSERT_TRUE(write_file_atomic(jnl_, redo_journal({e})));
  const fs::path backup = dir_ / "outside" / "A.dat.bak", original = dir_ / "outside" / "A.dat.orig";
  put(backup, "aaaa");
  bool swapped = false;
  const test::FailWriteOpens restore_backup(
      [&](const std::string& path) {
        if (!swapped && ends_with(path, "/sys/A.dat")) {
          swapped = true;
          fs::rename(a_, original);
          fs::rename(backup, a_);
        }
        return false;
      },
      EIO);
  const InterruptedSave r = recover_interrupted_save(jnl_);
  EXPECT_TRUE(swapped);
  EXPECT_EQ(r.outcome, InterruptedSave::Outcome::SetAside) << r.message();
  EXPECT_EQ(read_text(a_), "aaaa");
  EXPECT_EQ(read_text(original), "aaaabbbb");
}

}  // namespace
}  // namespace wb
