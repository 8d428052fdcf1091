// The syncs of a save: how many it makes. What a power cut between them may leave, and its
// recovery, is power_cut_test.cpp.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/storage/record_store.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_recovery.h"
#include "core/storage/save_set.h"
#include "journal_folder.h"
#include "sync_recorder.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using Content = std::vector<std::uint8_t>;

constexpr std::size_t kRec = 1024;  // records of the test libraries

Content records(const std::string& letters) {
  Content out;
  for (char c : letters) out.insert(out.end(), kRec, static_cast<std::uint8_t>(c));
  return out;
}

Content read_or_none(const fs::path& p) {
  Content c;
  if (!read_file(p, c)) return Content{'?'};
  return c;
}

class SaveSyncsTest : public test::JournalFolderTest {
 protected:
  void SetUp() override { make_folder("wb_syncs_"); }
};

struct Save {
  const char* name;
  std::function<void(const fs::path& root)> before;  // the libraries before the save
  std::function<StoreStatus(const fs::path& root)> run;
  std::size_t most_syncs;
};

StoreStatus one_record(const fs::path& root, std::size_t r, const std::string& letter) {
  return RecordStore(root / "sys" / "A.dat", kRec).write(r, records(letter));
}

StoreStatus a_set(const fs::path& root, const std::function<StoreStatus()>& body) {
  SaveSet set(root / "sys" / kSaveJournalName, "test save");
  StoreStatus st = set.opened();
  if (st == StoreStatus::Ok) st = body();
  if (st == StoreStatus::Ok) st = set.commit();
  return st;
}

std::vector<Save> saves() {
  auto abc = [](const fs::path& root) {
    ASSERT_TRUE(write_file_atomic(root / "sys" / "A.dat", records("aaa")));
    ASSERT_TRUE(write_file_atomic(root / "data" / "B.dat", records("bbb")));
    ASSERT_TRUE(write_file_atomic(root / "data" / "C.dat", records("ccc")));
  };
  auto a = [](const fs::path& r) { return RecordStore(r / "sys" / "A.dat", kRec); };
  auto b = [](const fs::path& r) { return RecordStore(r / "data" / "B.dat", kRec); };
  auto c = [](const fs::path& r) { return RecordStore(r / "data" / "C.dat", kRec); };
  return {
      {"one record replaced", abc, [](const fs::path& r) { return one_record(r, 2, "X"); }, 3},
      {"one record appended", abc, [](const fs::path& r) { return one_record(r, 4, "X"); }, 3},
      {"a set of two libraries", abc,
       [=](const fs::path& r) {
         return a_set(r, [&] {
           StoreStatus st = a(r).write(1, records("X"));
           return st == StoreStatus::Ok ? b(r).write(4, records("Y")) : st;
         });
       },
       4},
      {"a set of three libraries", abc,
       [=](const fs::path& r) {
         return a_set(r, [&] {
           StoreStatus st = a(r).write(1, records("X"));
           if (st == StoreStatus::Ok) st = b(r).write(2, records("Y"));
           return st == StoreStatus::Ok ? c(r).write(4, records("Z")) : st;
         });
       },
       5},
      // Files rewritten whole (a new library, a deletion) take their temporary files and the
      // syncs of their folder besides: before the journal, and after the rename.
      {"a set with a new library", abc,
       [=](const fs::path& r) {
         return a_set(r, [&] {
           StoreStatus st = a(r).write(2, records("X"));
           return st == StoreStatus::Ok ? RecordStore(r / "data" / "D.dat", kRec).write(1, records("Y")) : st;
         });
       },
       6},
      {"a set with a deletion", abc,
       [=](const fs::path& r) {
         return a_set(r, [&] {
           StoreStatus st = b(r).remove(1);
           return st == StoreStatus::Ok ? a(r).write(2, records("X")) : st;
         });
       },
       6},
  };
}

// A program folder as the program finds it when it starts: libraries, writer lock and an
// empty journal file.
void start(const fs::path& root, const std::function<void(const fs::path&)>& before) {
  fs::create_directories(root / "sys");
  fs::create_directories(root / "data");
  before(root);
  const InterruptedSave none = recover_interrupted_save(root / "sys" / kSaveJournalName);
  ASSERT_EQ(none.outcome, InterruptedSave::Outcome::Nothing);
}

TEST_F(SaveSyncsTest, ASaveOfRecordsMakesTwoSyncsAndOnePerLibrary) {
  for (const Save& s : saves()) {
    SCOPED_TRACE(s.name);
    const fs::path root = dir_ / s.name;
    start(root, s.before);
    std::vector<std::string> syncs;
    {
      const test::ObserveSyncs observe([&](int fd, bool data_only) {
        syncs.push_back(std::string(data_only ? "fdatasync " : "fsync ") + test::fd_path(fd));
      });
      ASSERT_EQ(s.run(root), StoreStatus::Ok);
    }
    std::string all;
    for (const auto& line : syncs) all += "\n  " + line;
    EXPECT_LE(syncs.size(), s.most_syncs) << all;
    std::printf("%s: %zu syncs\n", s.name, syncs.size());
  }
}

// The first save in a folder that has no journal file yet (the program makes it at start)
// makes it: one sync more, once.
TEST_F(SaveSyncsTest, TheFirstSaveOfAFolderWithoutAJournalFileMakesIt) {
  ASSERT_TRUE(write_file_atomic(a_, records("aaa")));
  std::size_t first = 0, second = 0;
  {
    const test::ObserveSyncs observe([&](int, bool) { ++first; });
    ASSERT_EQ(one_record(root_, 2, "X"), StoreStatus::Ok);
  }
  {
    const test::ObserveSyncs observe([&](int, bool) { ++second; });
    ASSERT_EQ(one_record(root_, 2, "Y"), StoreStatus::Ok);
  }
  EXPECT_EQ(first, 4u);
  EXPECT_EQ(second, 3u);
  EXPECT_EQ(read_or_none(a_), records("aYa"));
  EXPECT_FALSE(save_pending(jnl_));
}

}  // namespace
}  // namespace wb
