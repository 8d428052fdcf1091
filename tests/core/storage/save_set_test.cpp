// Saves spanning several libraries: every file written or none, a save cut short finished or
// undone from its intent file at the next open, and a roll that cannot be done reported.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/common/messages.h"
#include "core/common/paths.h"
#include "core/storage/key_match.h"
#include "core/storage/kept_keys.h"
#include "core/storage/record_browser.h"
#include "core/storage/record_store.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_recovery.h"
#include "core/storage/save_set.h"
#include "journal_folder.h"
#include "lock_probe.h"
#include "finish_save.h"
#include "sync_recorder.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using Content = std::vector<std::uint8_t>;
using test::text;

class SaveSetTest : public test::JournalFolderTest {
 protected:
  void SetUp() override {
    make_folder("wb_saveset_");
    ASSERT_TRUE(write_file_atomic(a_, text("aaaa")));
    ASSERT_TRUE(write_file_atomic(b_, text("bbbb")));
  }
  static std::string read(const fs::path& p) { return test::read_text(p); }
  std::vector<std::string> files(const fs::path& d) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(d)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(SaveSetTest, WritesEveryFileAtCommitAndLeavesNothingBehind) {
  // Temporary files of earlier interrupted writes lie about.
  ASSERT_TRUE(write_file_atomic(root_ / "data" / ".wbsave-0123456789abcdef", text("old")));
  ASSERT_TRUE(write_file_atomic(a_.string() + ".tmp00ff00ff00ff00ff", text("old")));
  ASSERT_TRUE(write_file_atomic(jnl_.string() + ".tmp1234", text("old")));
  {
    SaveSet set(jnl_);
    ASSERT_EQ(set.opened(), StoreStatus::Ok);
    RecordStore a(a_, 4), b(b_, 4);
    ASSERT_EQ(a.write(1, text("AAAA")), StoreStatus::Ok);
    std::size_t r = 0;
    ASSERT_EQ(b.save_replace(KeyMatch({{KeyField{0, 4}, "BBBB"}}, KeyTrim::Blanks), text("BBBB"), r), StoreStatus::Ok);
    EXPECT_EQ(r, 2u);
    // Inside the set the libraries read as written; on disk nothing has changed yet.
    std::size_t n = 0;
    ASSERT_EQ(b.count(n), StoreStatus::Ok);
    EXPECT_EQ(n, 2u);
    Bytes rec;
    ASSERT_EQ(b.read(2, rec), StoreStatus::Ok);
    EXPECT_EQ(rec, text("BBBB"));
    EXPECT_EQ(read(a_), "aaaa");
    EXPECT_EQ(read(b_), "bbbb");
    ASSERT_EQ(set.commit(), StoreStatus::Ok);
  }
  EXPECT_EQ(read(a_), "AAAA");
  EXPECT_EQ(read(b_), "bbbbBBBB");
  EXPECT_FALSE(save_pending(jnl_));
  EXPECT_EQ(files(root_ / "data"), std::vector<std::string>{"B.dat"});
  // After the set, writes go straight to the library again.
  ASSERT_EQ(RecordStore(a_, 4).write(1, text("xxxx")), StoreStatus::Ok);
  EXPECT_EQ(read(a_), "xxxx");
}

TEST_F(SaveSetTest, AFileThatCannotBeWrittenLeavesEveryLibraryAsItWas) {
  {
    SaveSet set(jnl_);
    ASSERT_EQ(RecordStore(a_, 4).write(1, text("AAAA")), StoreStatus::Ok);
    ASSERT_EQ(RecordStore(b_, 4).write(1, text("BBBB")), StoreStatus::Ok);
    fs::remove_all(root_ / "data");  // B's folder goes before the commit
    EXPECT_EQ(set.commit(), StoreStatus::IoError);
    EXPECT_NE(set.cause(), "");
  }
  EXPECT_EQ(read(a_), "aaaa");
  EXPECT_FALSE(save_pending(jnl_));
  EXPECT_EQ(files(root_ / "sys"), (std::vector<std::string>{"A.dat", kWriterLockName}));
}

// A find reads the library's kept keys: inside a set it sees the set's own writes laid over
// them (a record replaced, one appended) or the content the set rewrites whole (a deletion),
// and after the commit the keys followed are the file's.
TEST_F(SaveSetTest, AFindSeesTheSetsWritesAndTheKeysFollowTheCommit) {
  constexpr std::size_t kLen = 8;  // well (4 bytes) and test (4 bytes): the whole record
  ASSERT_TRUE(write_file_atomic(a_, text("w1  t1  w2  t2  w3  t3  ")));
  const auto key = [](const char* well, const char* test) {
    return KeyMatch({{KeyField{0, 4}, well}, {KeyField{4, 4}, test}}, KeyTrim::Blanks);
  };
  struct Step {
    const char* what;
    std::function<StoreStatus(RecordStore&)> change;  // within the set
    std::vector<std::pair<KeyMatch, std::size_t>> finds;  // then found at
  };
  RecordStore a(a_, kLen);
  const std::vector<Step> steps = {
      {"nothing written yet", nullptr, {{key("w2", "t2"), 2}, {key("w9", "t9"), 0}}},
      {"one appended", [](RecordStore& s) { return s.write(4, text("w9  t9  ")); }, {{key("w9", "t9"), 4}}},
      {"one replaced under another key", [](RecordStore& s) { return s.write(2, text("wX  tX  ")); },
       {{key("w2", "t2"), 0}, {key("wX", "tX"), 2}, {key("w9", "t9"), 4}}},
  };
  {
    SaveSet set(jnl_);
    ASSERT_EQ(set.opened(), StoreStatus::Ok);
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      if (s.change) {
        ASSERT_EQ(s.change(a), StoreStatus::Ok);
      }
      for (const auto& [k, at] : s.finds) {
        std::size_t found = 99;
        ASSERT_EQ(a.find(k, found), StoreStatus::Ok);
        EXPECT_EQ(found, at);
      }
    }
    ASSERT_EQ(set.commit(), StoreStatus::Ok);
  }
  EXPECT_EQ(read(a_), "w1  t1  wX  tX  w3  t3  w9  t9  ");
  KeptKeys kept;
  RecordKeys fresh;
  ASSERT_EQ(kept_record_keys(a_, kLen, key("", "").fields(), kept), StoreStatus::Ok);
  ASSERT_EQ(read_record_keys(a_, kLen, key("", "").fields(), fresh), StoreStatus::Ok);
  EXPECT_EQ(kept->bytes, fresh.bytes);
  std::size_t found = 0;
  ASSERT_EQ(a.find(key("w9", "t9"), found), StoreStatus::Ok);
  EXPECT_EQ(found, 4u);
  {
    SaveSet set(jnl_);
    ASSERT_EQ(a.remove(1), StoreStatus::Ok);  // rewritten whole within the set
    ASSERT_EQ(a.find(key("w9", "t9"), found), StoreStatus::Ok);
    EXPECT_EQ(found, 3u);
    ASSERT_EQ(a.find(key("w1", "t1"), found), StoreStatus::Ok);
    EXPECT_EQ(found, 0u);
  }
}

TEST_F(SaveSetTest, ASetLeftUncommittedWritesNothing) {
  {
    SaveSet set(jnl_);
    ASSERT_EQ(RecordStore(a_, 4).write(1, text("AAAA")), StoreStatus::Ok);
    SaveSet inner(jnl_);  // sets do not nest
    EXPECT_NE(inner.opened(), StoreStatus::Ok);
    EXPECT_NE(inner.commit(), StoreStatus::Ok);
  }
  EXPECT_EQ(read(a_), "aaaa");
  EXPECT_EQ(SaveSet::current(), nullptr);
}

// An intent file as a save leaves it: magic, state, description, entries (library, temporary
// file, length and FNV-1a hash of the new content), then the hash of all that; numbers 8
// bytes, low first. Names are as the file holds them (relative to the program folder).
struct Intent {
  struct Entry {
    std::string target, temp;
    std::string content;
  };
  char state = 'C';
  std::string magic = "WBSAVE2\n";
  std::string what = "test save";
  std::vector<Entry> entries;

  static std::uint64_t fnv(const Content& c) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : c) h = (h ^ b) * 1099511628211ull;
    return h;
  }
  static void u64(Content& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  Content encode() const {
    Content out = text(magic);
    out.push_back(static_cast<std::uint8_t>(state));
    if (magic == "WBSAVE2\n") {
      u64(out, what.size());
      out.insert(out.end(), what.begin(), what.end());
    }
    u64(out, entries.size());
    for (const auto& e : entries) {
      for (const std::string& s : {e.target, e.temp}) {
        u64(out, s.size());
        out.insert(out.end(), s.begin(), s.end());
      }
      u64(out, e.content.size());
      u64(out, fnv(text(e.content)));
    }
    u64(out, fnv(out));
    return out;
  }
};

TEST_F(SaveSetTest, AnInterruptedSaveIsFinishedOrUndoneOrReported) {
  struct Case {
    const char* name;
    char state;
    const char* temp_a;   // content of A's temporary file, nullptr: none
    const char* temp_b;
    const char* b_now;    // B as the interruption left it
    bool rolls;           // the roll succeeds
    const char* a_after;  // the libraries after finish_interrupted_save
    const char* b_after;
  };
  const Case cases[] = {
      {"prepared: undone", 'P', "AAAA", nullptr, "bbbb", true, "aaaa", "bbbb"},
      {"committed, nothing moved yet", 'C', "AAAA", "BBBB", "bbbb", true, "AAAA", "BBBB"},
      {"committed, B already moved", 'C', "AAAA", nullptr, "BBBB", true, "AAAA", "BBBB"},
      {"committed, B's new content lost", 'C', "AAAA", nullptr, "bbbb", false, "aaaa", "bbbb"},
      {"committed, A's temporary file altered", 'C', "AAxA", "BBBB", "bbbb", false, "aaaa", "bbbb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path ta = root_ / "sys" / ".wbsave-00000000000000aa", tb = root_ / "data" / ".wbsave-00000000000000bb";
    ASSERT_TRUE(write_file_atomic(a_, text("aaaa")));
    ASSERT_TRUE(write_file_atomic(b_, text(c.b_now)));
    fs::remove(ta);
    fs::remove(tb);
    if (c.temp_a) {
      ASSERT_TRUE(write_file_atomic(ta, text(c.temp_a)));
    }
    if (c.temp_b) {
      ASSERT_TRUE(write_file_atomic(tb, text(c.temp_b)));
    }
    Intent in;
    in.state = c.state;
    in.entries = {{"sys/A.dat", "sys/.wbsave-00000000000000aa", "AAAA"}, {"data/B.dat", "data/.wbsave-00000000000000bb", "BBBB"}};
    ASSERT_TRUE(write_file_atomic(jnl_, in.encode()));

    EXPECT_EQ(test::finish_interrupted_save(jnl_), c.rolls ? StoreStatus::Ok : StoreStatus::IoError);
    EXPECT_EQ(read(a_), c.a_after);
    EXPECT_EQ(read(b_), c.b_after);
    EXPECT_EQ(save_pending(jnl_), !c.rolls);  // a roll that failed is tried again at the next open
    if (c.rolls) {
      EXPECT_FALSE(fs::exists(ta));
      EXPECT_FALSE(fs::exists(tb));
    } else {
      // Nothing else is saved while the interrupted save stands.
      SaveSet set(jnl_);
      EXPECT_EQ(set.opened(), StoreStatus::IoError);
      static_cast<void>(RecordStore(a_, 4).write(1, text("zzzz")));  // gathered by a set that cannot commit
      EXPECT_EQ(set.commit(), StoreStatus::IoError);
      EXPECT_EQ(read(a_), "aaaa");
      fs::remove(jnl_);
    }
  }
}

TEST_F(SaveSetTest, AnIntentFileThatDoesNotReadBackWholeIsReported) {
  Intent in;
  in.entries = {{"sys/A.dat", "sys/.wbsave-00000000000000aa", "AAAA"}};
  Content bytes = in.encode();
  for (const Content& bad : {Content(bytes.begin(), bytes.end() - 3), text("something else")}) {
    ASSERT_TRUE(write_file_atomic(jnl_, bad));
    EXPECT_EQ(test::finish_interrupted_save(jnl_), StoreStatus::IoError);
    EXPECT_TRUE(save_pending(jnl_));
    EXPECT_EQ(read(a_), "aaaa");
  }
  fs::remove(jnl_);
  EXPECT_EQ(test::finish_interrupted_save(jnl_), StoreStatus::Ok);  // none: nothing to do
}


// Every file under `d` with its content ("->" and the target for a link), to see that
// nothing there was touched.
std::vector<std::string> snapshot(const fs::path& d) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(d)) {
    std::string line = e.path().lexically_relative(d).string();
    if (e.is_symlink()) line += " -> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file()) {
      Content c;
      if (read_file(e.path(), c)) line += ": " + std::string(c.begin(), c.end());
    } else line += "/";
    out.push_back(line);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(SaveSetTest, AHostileIntentFileIsRefusedWholeAndSetAside) {
  const fs::path out = dir_ / "outside";
  const std::string outside = out.string();
  struct Case {
    const char* name;
    char state;
    std::vector<Intent::Entry> entries;
    const char* temp_content;  // written to "sys/.wbsave-00000000000000aa" when not null
    bool data_is_link;         // data is a link to the outside folder
    bool corrupt;              // the hash at the end does not match
  };
  const std::string ta = "sys/.wbsave-00000000000000aa";
  const std::vector<Case> cases = {
      {"target above the folder", 'C', {{"../../outside/x.dat", ta, "AAAA"}, {"sys/A.dat", "sys/.wbsave-00000000000000bb", "AAAA"}}, "AAAA", false, false},
      {"absolute target outside", 'C', {{outside + "/x.dat", ta, "AAAA"}, {"sys/A.dat", "sys/.wbsave-00000000000000bb", "AAAA"}}, "AAAA", false, false},
      {"target through a linked data folder", 'C', {{"data/x.dat", "data/.wbsave-00000000000000aa", "AAAA"}, {"sys/A.dat", ta, "AAAA"}}, "AAAA", true, false},
      {"target a link to an outside file", 'C', {{"sys/link.dat", ta, "AAAA"}, {"data/B.dat", "data/.wbsave-00000000000000bb", "BBBB"}}, "AAAA", false, false},
      {"prepared, temporary an outside file", 'P', {{"sys/A.dat", "../outside/victim", "AAAA"}, {"data/B.dat", "data/.wbsave-00000000000000bb", "BBBB"}}, nullptr, false, false},
      {"prepared, temporary an outside folder", 'P', {{"sys/A.dat", outside + "/empty", "AAAA"}, {"data/B.dat", "data/.wbsave-00000000000000bb", "BBBB"}}, nullptr, false, false},
      {"committed, temporary an outside file", 'C', {{"sys/A.dat", "../outside/victim", "victim!!"}, {"data/B.dat", "data/.wbsave-00000000000000bb", "BBBB"}}, nullptr, false, false},
      {"temporary in another folder than its library", 'C', {{"data/B.dat", ta, "AAAA"}, {"sys/A.dat", "sys/.wbsave-00000000000000bb", "AAAA"}}, "AAAA", false, false},
      {"target no library (the lock)", 'C', {{"sys/workbench.lock", ta, "AAAA"}, {"data/B.dat", "data/.wbsave-00000000000000bb", "BBBB"}}, "AAAA", false, false},
      {"one library twice", 'C', {{"sys/A.dat", ta, "AAAA"}, {"sys/A.dat", "sys/.wbsave-00000000000000bb", "AAAA"}}, "AAAA", false, false},
      {"hash does not match", 'C', {{"sys/A.dat", ta, "AAAA"}, {"data/B.dat", "data/.wbsave-00000000000000bb", "BBBB"}}, "AAAA", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_);
    fs::remove_all(out);
    fs::create_directories(root_ / "sys");
    fs::create_directories(out / "empty");
    ASSERT_TRUE(write_file_atomic(out / "victim", text("victim!!")));
    ASSERT_TRUE(write_file_atomic(out / "x.dat", text("outside")));
    if (c.data_is_link) {
      fs::create_directory_symlink(out, root_ / "data");
    } else {
      fs::create_directories(root_ / "data");
      ASSERT_TRUE(write_file_atomic(b_, text("bbbb")));
    }
    ASSERT_TRUE(write_file_atomic(a_, text("aaaa")));
    fs::create_symlink(out / "victim", root_ / "sys" / "link.dat");
    if (c.temp_content) {
      ASSERT_TRUE(write_file_atomic(root_ / ta, text(c.temp_content)));
    }
    Intent in;
    in.state = c.state;
    in.entries = c.entries;
    Content bytes = in.encode();
    if (c.corrupt) bytes[bytes.size() - 1] ^= 1;
    ASSERT_TRUE(write_file_atomic(jnl_, bytes));
    const std::vector<std::string> outside_before = snapshot(out);
    const std::string b_before = read(b_);

    EXPECT_EQ(test::finish_interrupted_save(jnl_), StoreStatus::IoError);
    {
      SaveSet set(jnl_);  // nothing is saved past it
      EXPECT_EQ(set.opened(), StoreStatus::IoError);
      EXPECT_NE(set.cause(), "");
    }
    const InterruptedSave r = recover_interrupted_save(jnl_);
    // One that does not read back whole was never on the disk whole, so its save wrote
    // nothing: undone; moved aside all the same.
    EXPECT_EQ(r.outcome, c.corrupt ? InterruptedSave::Outcome::Undone : InterruptedSave::Outcome::SetAside);
    EXPECT_NE(r.message().find(c.corrupt ? "撤销" : "未能完成"), std::string::npos);
    EXPECT_NE(r.cause, "");
    EXPECT_EQ(snapshot(out), outside_before);
    EXPECT_EQ(read(a_), "aaaa");
    EXPECT_EQ(read(b_), b_before);
    // Set aside whole, nothing deleted: the intent file and the temporary file of sys.
    EXPECT_FALSE(save_pending(jnl_));
    ASSERT_TRUE(fs::is_directory(r.set_aside_folder));
    EXPECT_EQ(r.set_aside_folder.parent_path(), root_ / "sys");
    EXPECT_EQ(read(r.set_aside_folder / kSaveJournalName), std::string(bytes.begin(), bytes.end()));
    if (c.temp_content) {
      EXPECT_EQ(read(r.set_aside_folder / "sys-wbsave-00000000000000aa"), c.temp_content);
    }
    // Saving goes on.
    SaveSet set(jnl_);
    EXPECT_EQ(set.opened(), StoreStatus::Ok);
  }
}

// The set-aside folder is named by the second; a name already taken by a folder, a file or a
// link (even one leading nowhere) gives way to the next free one.
TEST_F(SaveSetTest, ASetAsideNameAlreadyTakenTakesTheNextFreeOne) {
  Intent in;
  in.entries = {{"sys/A.dat", "sys/.wbsave-00000000000000aa", "AAAA"}};  // its temporary file gone
  const Content bytes = in.encode();
  ASSERT_TRUE(write_file_atomic(jnl_, bytes));
  // Every name the next few seconds can give, taken: the first by a file, the second by a
  // dangling link, the third by a folder.
  std::vector<fs::path> taken;
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now; t < now + 4; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const fs::path base = root_ / "sys" / (std::string(kSaveJournalName) + ".unfinished-" + stamp);
    ASSERT_TRUE(write_file_atomic(base, text("mine")));
    fs::create_symlink(dir_ / "nowhere", base.string() + "-2");
    fs::create_directory(base.string() + "-3");
    taken.push_back(base);
  }
  const InterruptedSave r = recover_interrupted_save(jnl_);
  ASSERT_EQ(r.outcome, InterruptedSave::Outcome::SetAside);
  EXPECT_FALSE(save_pending(jnl_));
  EXPECT_EQ(read(r.set_aside_folder / kSaveJournalName), std::string(bytes.begin(), bytes.end()));
  for (const fs::path& base : taken) {
    EXPECT_EQ(read(base), "mine");
    EXPECT_TRUE(fs::is_symlink(base.string() + "-2"));
    EXPECT_TRUE(fs::is_empty(base.string() + "-3"));
  }
  SaveSet set(jnl_);
  EXPECT_EQ(set.opened(), StoreStatus::Ok);  // saving goes on
}

TEST_F(SaveSetTest, AFolderMovedOrCopiedWithASavePendingFinishesItsOwnSave) {
  ASSERT_TRUE(write_file_atomic(root_ / "sys" / ".wbsave-00000000000000aa", text("AAAA")));
  ASSERT_TRUE(write_file_atomic(root_ / "data" / ".wbsave-00000000000000bb", text("BBBB")));
  Intent in;
  in.entries = {{"sys/A.dat", "sys/.wbsave-00000000000000aa", "AAAA"}, {"data/B.dat", "data/.wbsave-00000000000000bb", "BBBB"}};
  ASSERT_TRUE(write_file_atomic(jnl_, in.encode()));
  const fs::path copy = dir_ / "copy", moved = dir_ / "moved";
  fs::copy(root_, copy, fs::copy_options::recursive);
  fs::rename(root_, moved);
  fs::create_directories(root_ / "sys");
  ASSERT_TRUE(write_file_atomic(a_, text("lib!")));  // a new folder where the old one stood
  EXPECT_EQ(test::finish_interrupted_save(copy / "sys" / kSaveJournalName), StoreStatus::Ok);
  EXPECT_EQ(read(copy / "sys" / "A.dat"), "AAAA");
  EXPECT_EQ(read(copy / "data" / "B.dat"), "BBBB");
  EXPECT_EQ(read(a_), "lib!");  // the copy's save stays in the copy
  EXPECT_EQ(read(moved / "sys" / "A.dat"), "aaaa");
  EXPECT_EQ(test::finish_interrupted_save(moved / "sys" / kSaveJournalName), StoreStatus::Ok);
  EXPECT_EQ(read(moved / "sys" / "A.dat"), "AAAA");
  EXPECT_EQ(read(moved / "data" / "B.dat"), "BBBB");
}

TEST_F(SaveSetTest, AnOlderIntentFileWithAbsoluteNamesInTheFolderIsStillFinished) {
  ASSERT_TRUE(write_file_atomic(root_ / "sys" / ".wbsave-00000000000000aa", text("AAAA")));
  Intent in;
  in.magic = "WBSAVE1\n";
  in.entries = {{a_.string(), (root_ / "sys" / ".wbsave-00000000000000aa").string(), "AAAA"},
                {b_.string(), (root_ / "data" / ".wbsave-00000000000000bb").string(), "bbbb"}};
  ASSERT_TRUE(write_file_atomic(jnl_, in.encode()));
  EXPECT_EQ(test::finish_interrupted_save(jnl_), StoreStatus::Ok);
  EXPECT_EQ(read(a_), "AAAA");
  EXPECT_FALSE(save_pending(jnl_));
}

TEST_F(SaveSetTest, ALibraryOutsideSysAndDataIsNotSavedWithOthers) {
  const fs::path elsewhere = dir_ / "outside" / "C.dat";
  ASSERT_TRUE(write_file_atomic(elsewhere, text("cccc")));
  SaveSet set(jnl_);
  ASSERT_EQ(RecordStore(a_, 4).write(1, text("AAAA")), StoreStatus::Ok);
  ASSERT_EQ(RecordStore(elsewhere, 4).write(1, text("CCCC")), StoreStatus::Ok);
  EXPECT_EQ(set.commit(), StoreStatus::IoError);
  EXPECT_NE(set.cause().find("sys 或 data"), std::string::npos);
  EXPECT_EQ(read(a_), "aaaa");
  EXPECT_EQ(read(elsewhere), "cccc");
  EXPECT_FALSE(save_pending(jnl_));
}

// A second process on the folder: a child holds the writer lock (as a running program does)
// with a save of its own pending; this process may neither save nor touch that save.
TEST_F(SaveSetTest, AnotherProcessHoldingTheFolderIsNeitherRolledBackNorSavedOver) {
  const fs::path temp = root_ / "sys" / ".wbsave-00000000000000aa";
  ASSERT_TRUE(write_file_atomic(temp, text("AAAA")));
  Intent in;
  in.state = 'P';
  in.entries = {{"sys/A.dat", "sys/.wbsave-00000000000000aa", "AAAA"}, {"data/B.dat", "data/.wbsave-00000000000000bb", "BBBB"}};
  ASSERT_TRUE(write_file_atomic(jnl_, in.encode()));
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const WriterLock lock(root_ / "sys");
    const char held = lock.held() ? 'y' : 'n';
    static_cast<void>(::write(ready[1], &held, 1));
    char c;
    static_cast<void>(::read(done[0], &c, 1));  // until the parent is through
    std::_Exit(0);
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');
  {
    const WriterLock mine(root_ / "sys");
    EXPECT_EQ(mine.state(), WriterLock::State::Busy);
    EXPECT_EQ(test::finish_interrupted_save(jnl_), StoreStatus::IoError);
    SaveSet set(jnl_);
    EXPECT_EQ(set.opened(), StoreStatus::IoError);
    EXPECT_NE(set.cause().find("另一个工作台"), std::string::npos);
    static_cast<void>(RecordStore(a_, 4).write(1, text("zzzz")));
    EXPECT_EQ(set.commit(), StoreStatus::IoError);
    const InterruptedSave r = recover_interrupted_save(jnl_);
    EXPECT_EQ(r.outcome, InterruptedSave::Outcome::Failed);
  }
  EXPECT_TRUE(save_pending(jnl_));  // the other's save is left as it is
  EXPECT_EQ(read(temp), "AAAA");
  EXPECT_EQ(read(a_), "aaaa");
  static_cast<void>(::write(done[1], "x", 1));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Once it has ended, the folder is this process's and the prepared save is undone.
  const WriterLock mine(root_ / "sys");
  EXPECT_TRUE(mine.held());
  EXPECT_EQ(test::finish_interrupted_save(jnl_), StoreStatus::Ok);
  EXPECT_FALSE(fs::exists(temp));
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

// Every write of a library goes in by save_through_set: into the open set, a set of its own on
// the library's journal (the folder's lock held by the body, a pending save applied first), or
// a set of no program folder for a library chosen elsewhere (no lock, nothing applied; the
// library rewritten alone). The body deletes the first record of "xxxxyyyy" as the windows'
// deletions do; a save of sys/A.dat ("PPPP") waits in the journal.
TEST_F(SaveSetTest, ASaveThroughASetJoinsOrOpensOneOnTheLibrarysJournal) {
  struct Case {
    const char* name;
    bool elsewhere, outer_set;
    bool lock_held, pending_applied;
  };
  const std::vector<Case> cases = {
      {"a library in data: a set of its own", false, false, true, true},
      {"a library elsewhere: a set of no program folder", true, false, false, false},
      {"an open set: joined, written at its commit", false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::plant_committed_save(root_, "sys/A.dat", text("PPPP"));
    const fs::path lib = c.elsewhere ? dir_ / "outside" / "C.dat" : root_ / "data" / "C.dat";
    ASSERT_TRUE(write_file_atomic(lib, text("xxxxyyyy")));
    EXPECT_EQ(program_journal_of(lib), c.elsewhere ? std::nullopt : std::optional<fs::path>(jnl_));
    std::optional<SaveSet> outer;
    if (c.outer_set) outer.emplace(jnl_, "outer");
    bool in_set = false, lock_held = false;
    std::string a_in_body;
    std::string refusal = "left over";
    RecordStore store(lib, 4);
    const StoreStatus st = save_through_set(
        program_journal_of(lib), "test deletion",
        [&] {
          in_set = SaveSet::current() != nullptr;
          a_in_body = read(a_);
          // Another workbench starting meanwhile waits for the set (a save's lock) to end.
          test::LockProbe probe(root_);
          lock_held = probe.line() == "waiting";
          probe.kill();
          return store.remove(1);
        },
        &refusal);
    EXPECT_EQ(st, StoreStatus::Ok);
    EXPECT_EQ(refusal, "");
    EXPECT_TRUE(in_set);
    EXPECT_EQ(lock_held, c.lock_held);
    EXPECT_EQ(a_in_body, c.pending_applied ? "PPPP" : "aaaa");
    EXPECT_EQ(read(lib), c.outer_set ? "xxxxyyyy" : "yyyy");
    if (outer) {
      EXPECT_EQ(outer->commit(), StoreStatus::Ok);
    }
    EXPECT_EQ(read(lib), "yyyy");
    ASSERT_TRUE(write_file_atomic(a_, text("aaaa")));
    ASSERT_TRUE(write_file_atomic(jnl_, {}));
  }
}

// A set of no program folder takes one library: a body that writes two libraries chosen
// elsewhere is refused at the commit, and neither is written.
TEST_F(SaveSetTest, ASetOfNoProgramFolderRefusesTwoLibraries) {
  const fs::path x = dir_ / "outside" / "X.dat", y = dir_ / "outside" / "Y.dat";
  ASSERT_TRUE(write_file_atomic(x, text("xxxx")));
  ASSERT_TRUE(write_file_atomic(y, text("yyyy")));
  std::string refusal;
  EXPECT_EQ(save_through_set({}, "two", [&] {
              const StoreStatus st = RecordStore(x, 4).write(1, text("XXXX"));
              return st == StoreStatus::Ok ? RecordStore(y, 4).write(1, text("YYYY")) : st;
            }, &refusal),
            StoreStatus::IoError);
  EXPECT_NE(refusal.find("不能与其他库一起保存"), std::string::npos) << refusal;
  EXPECT_EQ(read(x), "xxxx");
  EXPECT_EQ(read(y), "yyyy");
}

// A set that cannot be opened (here the program journal's folder is gone) runs nothing and says why.
TEST_F(SaveSetTest, AWriteAsASaveRefusedRunsNothingAndGivesTheSetsCause) {
  bool ran = false;
  std::string refusal;
  const auto body = [&] {
    ran = true;
    return StoreStatus::Ok;
  };
  // A library in no program folder, under a program journal whose folder is gone.
  const fs::path elsewhere = dir_ / "outside" / "X.dat";
  ASSERT_TRUE(write_file_atomic(elsewhere, text("xxxx")));
  EXPECT_EQ(save_through_set(dir_ / "gone" / "sys" / kSaveJournalName, "test", body, &refusal), StoreStatus::IoError);
  EXPECT_FALSE(ran);
  EXPECT_NE(refusal, "");
  EXPECT_EQ(read(elsewhere), "xxxx");
}

// The journal a commit writes is read back before its moment: one the reader would refuse (here
// an entry written in place with no bytes to write, which the reader takes for no save of ours)
// refuses the save, changes no library, leaves no journal pending, and the next save goes on.
TEST_F(SaveSetTest, AJournalTheReaderWouldRefuseRefusesTheSaveBeforeItsMoment) {
  {
    SaveSet set(jnl_, "test");
    ASSERT_EQ(set.opened(), StoreStatus::Ok);
    ASSERT_EQ(set.patch(a_, 4, text("AAAA")), StoreStatus::Ok);
    ASSERT_EQ(set.patch(b_, 0, {}), StoreStatus::Ok);
    EXPECT_EQ(set.commit(), StoreStatus::IoError);
    EXPECT_NE(set.cause(), "");
  }
  EXPECT_EQ(read(a_), "aaaa");
  EXPECT_EQ(read(b_), "bbbb");
  EXPECT_FALSE(save_pending(jnl_));
  EXPECT_EQ(RecordStore(a_, 4).write(2, text("AAAA")), StoreStatus::Ok);
  EXPECT_EQ(read(a_), "aaaaAAAA");
}

// A set's libraries are checked by name just before its moment: a library replaced by a copy of
// itself while the temporary files are written (here at the opening of one) is not the file
// the set read and would write in place, so the save is refused before its journal, and no
// library, neither the copy nor the one set aside, changes.
TEST_F(SaveSetTest, ALibraryReplacedWhileTheTemporaryFilesAreWrittenRefusesTheSave) {
  ASSERT_TRUE(write_file_atomic(b_, text("bbbbcccc")));
  const fs::path original = dir_ / "outside" / "A.dat.orig";
  bool swapped = false;
  {
    SaveSet set(jnl_, "test");
    ASSERT_EQ(set.opened(), StoreStatus::Ok);
    ASSERT_EQ(RecordStore(a_, 4).write(2, text("AAAA")), StoreStatus::Ok);
    ASSERT_EQ(RecordStore(b_, 4).remove(1), StoreStatus::Ok);  // B rewritten whole: a temporary file
    const test::FailWriteOpens copy_a(
        [&](const std::string& path) {
          if (!swapped && path.find("/data/.wbsave-") != std::string::npos) {
            swapped = true;
            fs::copy_file(a_, root_ / "sys" / "A.copy");
            fs::rename(a_, original);
            fs::rename(root_ / "sys" / "A.copy", a_);
          }
          return false;
        },
        EIO);
    EXPECT_EQ(set.commit(), StoreStatus::IoError);
    EXPECT_NE(set.cause().find("被移走、替换或新建"), std::string::npos) << set.cause();
  }
  EXPECT_TRUE(swapped);
  EXPECT_EQ(read(a_), "aaaa");
  EXPECT_EQ(read(original), "aaaa");
  EXPECT_EQ(read(b_), "bbbbcccc");
  EXPECT_FALSE(save_pending(jnl_));
  EXPECT_EQ(files(root_ / "data"), std::vector<std::string>{"B.dat"});
}

// A deletion gathers the records kept as ranges of the library, read only as the set's reads,
// later changes and the commit need them: every read within the set, a write or a second
// deletion after it, and the file the commit writes give the library less those records.
TEST_F(SaveSetTest, ADeletionReadsAndWritesTheRecordsKept) {
  struct Step {
    std::vector<bool> gone;  // a deletion of these records (from the first), or
    std::uint64_t at = 0;    // a record written at `at`
    std::string bytes = {};
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"one record", {{{false, true}}}, "aaaaccccdddd"},
      {"the first and the last", {{{true, false, false, true}}}, "bbbbcccc"},
      {"none (rewritten as it was)", {{{}}}, "aaaabbbbccccdddd"},
      {"every record (the file stays, empty)", {{{true, true, true, true}}}, ""},
      {"a record written after it", {{{false, true}}, {{}, 0, "XXXX"}}, "XXXXccccdddd"},
      {"a record appended after it", {{{false, true}}, {{}, 12, "EEEE"}}, "aaaaccccddddEEEE"},
      {"a second deletion", {{{false, true}}, {{true}}}, "ccccdddd"},
      {"after a record written", {{{}, 4, "YYYY"}, {{true}}}, "YYYYccccdddd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write_file_atomic(a_, text("aaaabbbbccccdddd")));
    {
      SaveSet set(jnl_, "test");
      ASSERT_EQ(set.opened(), StoreStatus::Ok);
      for (const Step& step : c.steps)
        ASSERT_EQ(step.bytes.empty() ? set.drop(a_, 4, step.gone) : set.patch(a_, step.at, text(step.bytes)),
                  StoreStatus::Ok);
      // Within the set: its length, its content, a read across the ranges kept, its keys.
      std::uint64_t length = 0;
      ASSERT_EQ(set.length(a_, length), StoreStatus::Ok);
      EXPECT_EQ(length, c.after.size());
      Content content;
      ASSERT_EQ(set.content(a_, content), StoreStatus::Ok);
      EXPECT_EQ(std::string(content.begin(), content.end()), c.after);
      if (c.after.size() >= 8) {
        Content middle(6);
        ASSERT_EQ(set.read(a_, 1, middle), StoreStatus::Ok);
        EXPECT_EQ(std::string(middle.begin(), middle.end()), c.after.substr(1, 6));
      }
      Content past(1);
      EXPECT_EQ(set.read(a_, c.after.size(), past), StoreStatus::IoError);
      KeptKeys keys;
      const KeyField whole{0, 4};
      ASSERT_EQ(set.keys(a_, 4, std::span<const KeyField>(&whole, 1), keys), StoreStatus::Ok);
      EXPECT_EQ(std::string(keys->bytes.begin(), keys->bytes.end()), c.after);
      EXPECT_EQ(read(a_), "aaaabbbbccccdddd");
      ASSERT_EQ(set.commit(), StoreStatus::Ok);
    }
    EXPECT_EQ(read(a_), c.after);
    EXPECT_FALSE(save_pending(jnl_));
    EXPECT_EQ(files(root_ / "sys"), (std::vector<std::string>{"A.dat", kSaveJournalName, kWriterLockName}));
  }
  // A library that is not whole records is not deleted from.
  SaveSet set(jnl_, "test");
  EXPECT_EQ(set.drop(a_, 5, {true}), StoreStatus::Damaged);
}

// The set lets go of a library it replaced or deleted: no descriptor of this process keeps the
// old file, and its blocks, taken.
TEST_F(SaveSetTest, NoDescriptorOfALibraryReplacedOrDeletedStaysOpen) {
  const auto old_files_open = [] {
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      const std::string to = fs::read_symlink(e.path(), ec).string();
      n += to.ends_with("A.dat (deleted)") || to.ends_with("B.dat (deleted)");
    }
    return n;
  };
  const std::vector<std::pair<const char*, std::function<StoreStatus(SaveSet&)>>> cases = {
      {"records deleted", [&](SaveSet& set) { return set.drop(a_, 4, {true}); }},
      {"rewritten whole", [&](SaveSet& set) { return set.gather(b_, text("BBBBBBBB")); }},
      {"deleted", [&](SaveSet& set) { return set.gather_removal(a_); }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(write_file_atomic(a_, text("aaaabbbb")));
    {
      SaveSet set(jnl_, "test");
      ASSERT_EQ(change(set), StoreStatus::Ok);
      ASSERT_EQ(set.commit(), StoreStatus::Ok);
    }
    EXPECT_EQ(old_files_open(), 0);
  }
}

// A deletion's commit copies the records kept from the library into a temporary file: a read of
// the library that fails there is said as the library not read, and a write of the temporary
// file that fails as the library's folder not written, each with its cause and never by the
// temporary file's name, which the user never heard of. Nothing is changed.
TEST_F(SaveSetTest, ADeletionSaysWhetherTheLibraryCouldNotBeReadOrItsFolderWritten) {
  struct Case {
    const char* name;
    bool read_fails;  // else the temporary file's open fails
    const char* said;
    const char* cause;
  } cases[] = {{"the library's read fails", true, " 未能读取", "磁盘读写出错"},
               {"the temporary file cannot be written", false, " 的新内容未能写入它所在的文件夹", "磁盘空间不足"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write_file_atomic(a_, text("aaaabbbbcccc")));
    const std::string library = fs::canonical(a_).string();
    SaveSet set(jnl_, "test");
    ASSERT_EQ(set.opened(), StoreStatus::Ok);
    ASSERT_EQ(RecordStore(a_, 4).remove(2), StoreStatus::Ok);
    std::optional<test::FailReads> reads;
    std::optional<test::FailWriteOpens> opens;
    if (c.read_fails) reads.emplace([&](int fd) { return test::fd_path(fd) == library; }, EIO);
    else opens.emplace([](const std::string& path) { return path.find("/.wbsave-") != std::string::npos; }, ENOSPC);
    EXPECT_EQ(set.commit(), StoreStatus::IoError);
    reads.reset();
    opens.reset();
    EXPECT_EQ(set.cause(), path_text(a_) + c.said + "（" + c.cause + "）");
    EXPECT_EQ(read(a_), "aaaabbbbcccc");
    EXPECT_FALSE(save_pending(jnl_));
    EXPECT_EQ(files(root_ / "sys"), (std::vector<std::string>{"A.dat", kWriterLockName}));  // no new file left
  }
}

// The same of a deletion's first reads, inside its set before anything is gathered: the × of a
// record box looks at the record shown, and the deletion checks it again once the question is
// answered. A read that fails at either is said with its cause, in the words of a read that
// fails in the commit, and nothing is deleted.
TEST_F(SaveSetTest, ADeletionsFirstReadsThatFailSayTheirCause) {
  struct Messages : MessageService {
    std::function<void()> on_question;
    std::vector<std::string> said;
    MsgAnswer show(const std::string& text, const std::string&, MsgButtons buttons, MsgIcon) override {
      if (buttons == MsgButtons::Ok) {
        said.push_back(text);
        return MsgAnswer::Ok;
      }
      on_question();
      return MsgAnswer::Yes;
    }
  };
  for (const bool at_the_look : {true, false}) {
    SCOPED_TRACE(at_the_look ? "the look at the record shown" : "the deletion's check after the question");
    ASSERT_TRUE(write_file_atomic(a_, text("aaaabbbbcccc")));
    const std::string library = fs::canonical(a_).string();
    RecordStore store(a_, 4);
    BoxRecord shown;
    ASSERT_EQ(read_box_record(store, 2, shown), StoreStatus::Ok);
    bool failing = at_the_look;
    const test::FailReads reads([&](int fd) { return failing && test::fd_path(fd) == library; }, EIO);
    Messages msg;
    msg.on_question = [&] { failing = true; };
    const ShownDeletion d = delete_shown_record(store, shown, DeleteRule{}, KeyField{0, 2}, KeyField{2, 2}, msg);
    failing = false;
    EXPECT_FALSE(d.deleted);
    const std::string cause = path_text(a_) + " 未能读取（磁盘读写出错）";
    EXPECT_EQ(store.refusal(), cause);
    ASSERT_EQ(msg.said.size(), 1u);
    EXPECT_EQ(msg.said[0], records_not_deleted_text(path_text(a_), cause));
    EXPECT_EQ(read(a_), "aaaabbbbcccc");
    EXPECT_FALSE(save_pending(jnl_));
  }
}

// The set's apply takes the temporary file it wrote by its identity rather than reading it
// again: one changed after it was written and synced (here as the journal is opened) is not
// the file the journal's hash names, so it is never put in place: the save is not made, the
// library stays as it was, and the journal and the temporary file go.
TEST_F(SaveSetTest, ATemporaryFileChangedAfterItWasWrittenIsNeverPutInPlace) {
  ASSERT_TRUE(write_file_atomic(a_, text("aaaabbbbcccc")));
  bool changed = false;
  {
    SaveSet set(jnl_, "test");
    ASSERT_EQ(set.opened(), StoreStatus::Ok);
    ASSERT_EQ(RecordStore(a_, 4).remove(2), StoreStatus::Ok);
    const test::FailWriteOpens change_temp(
        [&](const std::string& path) {
          if (changed || path.find(kSaveJournalName) == std::string::npos) return false;
          for (const auto& e : fs::directory_iterator(root_ / "sys"))
            if (e.path().filename().string().rfind(".wbsave-", 0) == 0) {
              std::ofstream(e.path(), std::ios::binary | std::ios::app) << "x";
              changed = true;
            }
          return false;
        },
        EIO);
    EXPECT_EQ(set.commit(), StoreStatus::IoError);
    EXPECT_NE(set.cause().find("数据没有保存"), std::string::npos) << set.cause();
  }
  EXPECT_TRUE(changed);
  EXPECT_EQ(read(a_), "aaaabbbbcccc");
  EXPECT_FALSE(save_pending(jnl_));
  EXPECT_EQ(files(root_ / "sys"), (std::vector<std::string>{"A.dat", kSaveJournalName, kWriterLockName}));
}

// A journal a kill cut short in its own write (its first page alone on the disk) had landed
// nothing: the set that empties it lets a write whose place was counted before go on, where a
// journal that wrote a record would refuse it.
TEST_F(SaveSetTest, AJournalCutShortThatLandedNothingRefusesNoWrite) {
  SaveJournal::Entry e;
  e.target = "sys/A.dat";
  e.in_place = e.redo = true;
  e.old_length = 4;
  e.new_length = 8004;
  SaveJournal::Patch p;
  p.offset = 4;
  p.size = 8000;
  p.new_bytes.assign(8000, 'C');
  e.patches.push_back(p);
  std::vector<std::uint8_t> cut = encode_redo_journal("cut short", {e});
  cut.resize(4096);
  ASSERT_TRUE(write_file_atomic(jnl_, cut));
  RecordStore a(a_, 4);
  std::size_t n = 0;
  ASSERT_EQ(a.count(n), StoreStatus::Ok);
  EXPECT_EQ(a.write(n + 1, text("AAAA")), StoreStatus::Ok) << a.refusal();
  EXPECT_EQ(read(a_), "aaaaAAAA");
  EXPECT_FALSE(save_pending(jnl_));
}

}  // namespace
}  // namespace wb
