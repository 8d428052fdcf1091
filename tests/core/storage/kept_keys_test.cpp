// The kept place of libraries' keys: kept while the file is unchanged, read again on any
// change, following this program's own record writes, and lent keys never changing.
#include "core/storage/kept_keys.h"
#include "core/storage/save_journal.h"
#include "core/storage/writer_lock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/storage/durable_file.h"
#include "../workbench/temp_program_folder.h"
#include "core/storage/record_store.h"
#include "key_library.h"
#include "whole_second_times.h"

namespace wb {
namespace {

// Rewrites `p` in place (same inode, not through a library write) with `bytes`, its
// modification time set `ahead` seconds past what it was (0: put back; the change time still
// tells it).
void rewrite_in_place(const fs::path& p, const Bytes& bytes, int ahead) {
  struct stat before {};
  ASSERT_EQ(::stat(p.c_str(), &before), 0);
  {
    std::fstream out(p, std::ios::binary | std::ios::in | std::ios::out);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }
  timespec times[2] = {before.st_atim, before.st_mtim};
  times[1].tv_sec += ahead;
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

// The keys as a fresh read gives them.
RecordKeys fresh(const fs::path& p, std::size_t length, std::span<const KeyField> fields) {
  RecordKeys k;
  EXPECT_EQ(read_record_keys(p, length, fields, k), StoreStatus::Ok);
  return k;
}

// Kept keys are the same object while the file is unchanged; any change the identity sees
// (a library write of this program, a new file renamed over it, another size or time) reads
// the file again. Each library, record length and set of fields is kept apart.
TEST(KeptKeys, KeptWhileUnchangedReadAgainOnAnyChange) {
  TempDir dir;
  const fs::path p = dir.path / "lib.dat";
  const std::array<KeyField, 2> fields = {KeyField{0, 16}, KeyField{500, 12}};
  ASSERT_TRUE(write_file_atomic(p, library(512, 40)));
  KeptKeys a, b;
  ASSERT_EQ(kept_record_keys(p, 512, fields, a), StoreStatus::Ok);
  ASSERT_EQ(kept_record_keys(p, 512, fields, b), StoreStatus::Ok);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->bytes, fresh(p, 512, fields).bytes);

  // Other bytes of the same length with size and modification time put back as they were (a
  // copy that keeps the time, as cp -p or rsync -a make): read again, by the change time,
  // which no program can set back.
  Bytes other = library(512, 40);
  std::reverse(other.begin(), other.end());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the clock's tick
  rewrite_in_place(p, other, 0);
  ASSERT_EQ(kept_record_keys(p, 512, fields, b), StoreStatus::Ok);
  EXPECT_NE(b.get(), a.get());
  EXPECT_EQ(b->bytes, fresh(p, 512, fields).bytes);

  // Another time: read again.
  a = b;
  rewrite_in_place(p, library(512, 40), 2);
  ASSERT_EQ(kept_record_keys(p, 512, fields, b), StoreStatus::Ok);
  EXPECT_NE(b.get(), a.get());
  EXPECT_EQ(b->bytes, fresh(p, 512, fields).bytes);

  // A record written through the store (in place, within the same second perhaps).
  a = b;
  Bytes rec(512, 'Q');
  ASSERT_EQ(RecordStore(p, 512).write(3, rec), StoreStatus::Ok);
  ASSERT_EQ(kept_record_keys(p, 512, fields, b), StoreStatus::Ok);
  EXPECT_NE(b.get(), a.get());
  EXPECT_EQ(b->key(2)[0], 'Q');
  EXPECT_EQ(b->bytes, fresh(p, 512, fields).bytes);

  // Another length, another file, other fields, a partial record ignored: each its own.
  // (Any library write of this program reads every library again: the second is written
  // before the first is read.)
  ASSERT_TRUE(write_file_atomic(dir.path / "two.dat", library(512, 40)));
  ASSERT_EQ(kept_record_keys(p, 512, fields, a), StoreStatus::Ok);
  KeptKeys c;
  ASSERT_EQ(kept_record_keys(dir.path / "two.dat", 512, fields, c), StoreStatus::Ok);
  EXPECT_NE(c->bytes, a->bytes);
  const std::array<KeyField, 1> one = {KeyField{0, 16}};
  ASSERT_EQ(kept_record_keys(p, 512, one, c), StoreStatus::Ok);
  EXPECT_EQ(c->key_length, 16u);
  const std::array<KeyField, 2> in_half = {KeyField{0, 16}, KeyField{200, 12}};
  ASSERT_EQ(kept_record_keys(p, 256, in_half, c), StoreStatus::Ok);
  EXPECT_EQ(c->records, 80u);
  // Fields that do not lie inside the record are refused, never read past it.
  EXPECT_EQ(kept_record_keys(p, 256, fields, c), StoreStatus::IoError);
  ASSERT_EQ(kept_record_keys(p, 512, fields, b), StoreStatus::Ok);
  EXPECT_EQ(b.get(), a.get());

  // A partial record: damaged, or left out; never kept from before.
  Bytes longer = library(512, 40);
  longer.resize(longer.size() + 100, 'x');
  ASSERT_TRUE(write_file_atomic(p, longer));
  EXPECT_EQ(kept_record_keys(p, 512, fields, b), StoreStatus::Damaged);
  EXPECT_EQ(b->records, 0u);
  ASSERT_EQ(kept_record_keys(p, 512, fields, b, PartialRecord::Ignored), StoreStatus::Ok);
  EXPECT_EQ(b->records, 40u);
  // What was kept with the partial record left out is not handed to a caller for whom it is
  // damage; of a whole file both rules share one read.
  EXPECT_EQ(kept_record_keys(p, 512, fields, c), StoreStatus::Damaged);
  EXPECT_EQ(c->records, 0u);
  ASSERT_TRUE(write_file_atomic(p, library(512, 40)));
  ASSERT_EQ(kept_record_keys(p, 512, fields, b), StoreStatus::Ok);
  ASSERT_EQ(kept_record_keys(p, 512, fields, c, PartialRecord::Ignored), StoreStatus::Ok);
  EXPECT_EQ(c.get(), b.get());

  // Gone: no keys; back: read.
  fs::remove(p);
  ASSERT_EQ(kept_record_keys(p, 512, fields, b), StoreStatus::Ok);
  EXPECT_FALSE(b->exists);
  EXPECT_EQ(b->records, 0u);
  ASSERT_TRUE(write_file_atomic(p, {}));
  ASSERT_EQ(kept_record_keys(p, 512, fields, b), StoreStatus::Ok);
  EXPECT_TRUE(b->exists);
  EXPECT_EQ(b->records, 0u);
}

// A record this program saved is followed by the kept keys (the save's commit tells them):
// replaced or appended they are the file's keys afterwards, and a record replaced under the
// same key leaves the same object. Keys kept of the file before another change are dropped,
// not followed.
TEST(KeptKeys, FollowThisProgramsRecordWrites) {
  TempDir dir;
  fs::create_directories(dir.path / "sys");  // a program folder's library: saved in place
  make_journal_file(dir.path / "sys" / kSaveJournalName);
  std::ofstream(dir.path / "sys" / kWriterLockName).flush();  // the mark every start makes
  const fs::path p = dir.path / "sys" / "lib.dat";
  const std::array<KeyField, 2> fields = {KeyField{4, 8}, KeyField{100, 4}};
  ASSERT_TRUE(write_file_atomic(p, library(128, 20)));
  KeptKeys kept;
  ASSERT_EQ(kept_record_keys(p, 128, fields, kept), StoreStatus::Ok);
  struct Write {
    std::size_t at;
    char fill;
    bool same_key;  // the record keeps its key bytes
  };
  for (Write w : {Write{5, 'a', false}, Write{21, 'b', false}, Write{5, 'a', true}, Write{22, 'c', false},
                  Write{1, 'd', false}}) {
    SCOPED_TRACE(w.at);
    Bytes rec(128, static_cast<std::uint8_t>(w.fill));
    rec[50] = static_cast<std::uint8_t>(w.at);  // bytes outside the key change anyway
    ASSERT_EQ(RecordStore(p, 128).write(w.at, rec), StoreStatus::Ok);
    KeptKeys now;
    ASSERT_EQ(kept_record_keys(p, 128, fields, now), StoreStatus::Ok);
    EXPECT_EQ(now.get() == kept.get(), w.same_key);
    EXPECT_EQ(now->records, fresh(p, 128, fields).records);
    EXPECT_EQ(now->bytes, fresh(p, 128, fields).bytes);
    kept = now;
  }

  // Keys no one but the kept place holds follow in place: a record appended and one replaced
  // under a new key are the file's keys afterwards all the same.
  kept.reset();
  for (std::size_t at : {std::size_t{23}, std::size_t{3}}) {
    SCOPED_TRACE(at);
    ASSERT_EQ(RecordStore(p, 128).write(at, Bytes(128, static_cast<std::uint8_t>('p' + at % 8))), StoreStatus::Ok);
    KeptKeys now;
    ASSERT_EQ(kept_record_keys(p, 128, fields, now), StoreStatus::Ok);
    EXPECT_EQ(now->records, fresh(p, 128, fields).records);
    EXPECT_EQ(now->bytes, fresh(p, 128, fields).bytes);
  }
  ASSERT_EQ(kept_record_keys(p, 128, fields, kept), StoreStatus::Ok);

  // Changed by another program since the keys were kept: the write is not followed onto them.
  Bytes other = library(128, 22);
  std::reverse(other.begin(), other.end());
  rewrite_in_place(p, other, 3);
  Bytes rec(128, 'e');
  ASSERT_EQ(RecordStore(p, 128).write(2, rec), StoreStatus::Ok);
  KeptKeys now;
  ASSERT_EQ(kept_record_keys(p, 128, fields, now), StoreStatus::Ok);
  EXPECT_NE(now.get(), kept.get());
  EXPECT_EQ(now->bytes, fresh(p, 128, fields).bytes);
}

// A record saved in place into one library leaves the keys kept of another as they were (each
// file's writes are its own); a library replaced by a new file changes every file's count.
TEST(KeptKeys, ASaveIntoOneLibraryLeavesAnothersKeysKept) {
  TempDir dir;
  fs::create_directories(dir.path / "sys");
  make_journal_file(dir.path / "sys" / kSaveJournalName);  // a program folder's, as its start leaves it
  std::ofstream(dir.path / "sys" / kWriterLockName).flush();
  const fs::path a = dir.path / "sys" / "a.dat", b = dir.path / "sys" / "b.dat";
  const std::array<KeyField, 1> fields = {KeyField{0, 8}};
  ASSERT_TRUE(write_file_atomic(a, library(64, 10)));
  ASSERT_TRUE(write_file_atomic(b, library(64, 10)));
  ASSERT_EQ(RecordStore(b, 64).write(2, Bytes(64, 'y')), StoreStatus::Ok);  // the folder's journal file made
  KeptKeys before, after;
  ASSERT_EQ(kept_record_keys(a, 64, fields, before), StoreStatus::Ok);
  ASSERT_EQ(RecordStore(b, 64).write(3, Bytes(64, 'x')), StoreStatus::Ok);
  ASSERT_EQ(kept_record_keys(a, 64, fields, after), StoreStatus::Ok);
  EXPECT_EQ(after.get(), before.get());
  ASSERT_TRUE(write_file_atomic(b, library(64, 11)));
  ASSERT_EQ(kept_record_keys(a, 64, fields, after), StoreStatus::Ok);
  EXPECT_NE(after.get(), before.get());
  EXPECT_EQ(after->bytes, before->bytes);
}

// Keys lent to a holder never change while it holds them: the records a save appends or
// replaces under a new key go onto the kept place's copy, and the holder's keys stay those of
// the file as it was.
TEST(KeptKeys, HeldKeysNeverChange) {
  TempDir dir;
  fs::create_directories(dir.path / "sys");
  const fs::path p = dir.path / "sys" / "lib.dat";
  const std::array<KeyField, 1> fields = {KeyField{0, 8}};
  ASSERT_TRUE(write_file_atomic(p, library(64, 10)));
  KeptKeys held;
  ASSERT_EQ(kept_record_keys(p, 64, fields, held), StoreStatus::Ok);
  const RecordKeys as_read = *held;
  for (std::size_t at : {std::size_t{11}, std::size_t{2}}) {
    SCOPED_TRACE(at);
    ASSERT_EQ(RecordStore(p, 64).write(at, Bytes(64, static_cast<std::uint8_t>('k' + at))), StoreStatus::Ok);
    KeptKeys now;
    ASSERT_EQ(kept_record_keys(p, 64, fields, now), StoreStatus::Ok);
    EXPECT_EQ(now->bytes, fresh(p, 64, fields).bytes);
    EXPECT_EQ(held->records, as_read.records);
    EXPECT_EQ(held->bytes, as_read.bytes);
  }
}

// What a lister makes of keys may hold keys of the place, its own entry's too (a listing that
// keeps the keys it was made from). The place drops it when the file changes, when a save is
// laid onto the keys, when more libraries are asked for than it keeps and when keeping is
// turned off; it is let go outside the place's lock, under which the keys' last holder hands
// them back. Each case runs in a child process, which a deadlock would leave to its alarm.
TEST(KeptKeys, WhatIsMadeBesideMayHoldKeysOfThePlace) {
  struct Holder {
    KeptKeys keys;
  };
  static const std::array<KeyField, 1> fields = {KeyField{0, 8}};
  const auto asked = [](const fs::path& p) {
    KeptKeys k;
    return kept_record_keys(p, 64, fields, k) == StoreStatus::Ok;
  };
  const struct {
    const char* name;
    std::function<bool(const fs::path& lib)> drop;
  } cases[] = {
      {"changed by another program",
       [&](const fs::path& lib) {
         std::ofstream(lib, std::ios::binary | std::ios::app) << std::string(64, 'z');
         return asked(lib);
       }},
      {"a save under a new key", [](const fs::path& lib) { return RecordStore(lib, 64).write(2, Bytes(64, 'n')) == StoreStatus::Ok; }},
      {"four other libraries asked for",
       [&](const fs::path& lib) {
         for (int i = 0; i < 4; ++i) {
           const fs::path other = lib.parent_path() / ("other" + std::to_string(i) + ".dat");
           if (!write_file_atomic(other, library(64, 3)) || !asked(other)) return false;
         }
         return true;
       }},
      {"keeping turned off",
       [](const fs::path&) {
         keep_record_keys(false);
         return true;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          ::alarm(10);
          TempDir dir;
          fs::create_directories(dir.path / "sys");
          const fs::path lib = dir.path / "sys" / "lib.dat";
          KeptKeys keys;
          if (!write_file_atomic(lib, library(64, 10)) ||
              kept_record_keys(lib, 64, fields, keys) != StoreStatus::Ok)
            std::exit(2);
          // Kept beside the keys, and holding them: the place's entry alone holds the maker's object.
          kept_beside<Holder>(keys, "holder", [&] { return std::make_shared<const Holder>(Holder{keys}); });
          keys.reset();
          if (!c.drop(lib)) std::exit(3);
          if (kept_record_keys(lib, 64, fields, keys) != StoreStatus::Ok ||
              keys->bytes != fresh(lib, 64, fields).bytes)
            std::exit(4);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// Keys read in the second of a change, the file changed again in that second with its length
// kept: on a file system of whole-second times every time stays as it was, so keys read then
// are never trusted, however long after. Two seconds on, the list shows the disk (W1 W3 W4,
// not W1 W2 W3) and a save by key finds its key where the disk has it: W2 appended, not laid
// over W3; W3 replaced where it moved to, not laid over W4.
TEST(KeptKeys, ReadInTheTickOfAChangeReadAgainOnWholeSecondTimes) {
  const auto rec = [](const char* key, char fill) {
    Bytes r(16, static_cast<std::uint8_t>(fill));
    std::memcpy(r.data(), key, 4);
    return r;
  };
  const auto lib = [](std::initializer_list<Bytes> recs) {
    Bytes b;
    for (const Bytes& r : recs) b.insert(b.end(), r.begin(), r.end());
    return b;
  };
  const std::array<KeyField, 1> fields = {KeyField{0, 4}};
  const Bytes w1 = rec("WEL1", 'a'), w2 = rec("WEL2", 'b'), w3 = rec("WEL3", 'c'), w4 = rec("WEL4", 'd');
  const struct {
    const char* saved;  // the key saved by save_replace; null: the keys listed
    Bytes after;
  } cases[] = {
      {nullptr, lib({w1, w3, w4})},
      {"WEL2", lib({w1, w3, w4, rec("WEL2", 'n')})},
      {"WEL3", lib({w1, rec("WEL3", 'n'), w4})},
  };
  const auto real_time = [] {  // as files are stamped
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return t;
  };
  const std::string skipped = test::on_whole_second_times([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.saved ? c.saved : "listed");
      TempDir dir;  // a program folder's library: saved in place, as the program saves it
      fs::create_directories(dir.path / "sys");
      make_journal_file(dir.path / "sys" / kSaveJournalName);
      std::ofstream(dir.path / "sys" / kWriterLockName).flush();
      const fs::path p = dir.path / "sys" / "lib.dat";
      ASSERT_TRUE(write_file_atomic(p, lib({w4, w4, w4})));
      struct stat read {}, changed {};
      bool one_second = false;
      for (int attempt = 0; attempt < 5 && !one_second; ++attempt) {
        const timespec t = real_time();  // the two changes and the read well within one second
        if (t.tv_nsec > 500'000'000) std::this_thread::sleep_for(std::chrono::nanoseconds(1'010'000'000 - t.tv_nsec));
        rewrite_in_place(p, lib({w1, w2, w3}), 0);
        ASSERT_EQ(::stat(p.c_str(), &read), 0);
        KeptKeys keys;
        ASSERT_EQ(kept_record_keys(p, 16, fields, keys), StoreStatus::Ok);
        ASSERT_EQ(keys->records, 3u);
        rewrite_in_place(p, lib({w1, w3, w4}), 0);
        ASSERT_EQ(::stat(p.c_str(), &changed), 0);
        one_second = read.st_ino == changed.st_ino && read.st_size == changed.st_size &&
                     read.st_mtim.tv_sec == changed.st_mtim.tv_sec && read.st_ctim.tv_sec == changed.st_ctim.tv_sec;
      }
      ASSERT_TRUE(one_second);
      ASSERT_EQ(changed.st_ctim.tv_nsec, 0);  // whole seconds: the second change kept every time
      // Two seconds past the change, when its age alone would vouch for the keys.
      while (real_time().tv_sec < changed.st_ctim.tv_sec + 2) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (!c.saved) {
        KeptKeys keys, again;
        ASSERT_EQ(kept_record_keys(p, 16, fields, keys), StoreStatus::Ok);
        EXPECT_EQ(keys->bytes, fresh(p, 16, fields).bytes);
        // Read two seconds after the change, they are kept.
        ASSERT_EQ(kept_record_keys(p, 16, fields, again), StoreStatus::Ok);
        EXPECT_EQ(again.get(), keys.get());
      } else {
        std::size_t r = 0;
        ASSERT_EQ(RecordStore(p, 16).save_replace(KeyMatch({{fields[0], c.saved}}, KeyTrim::Blanks), rec(c.saved, 'n'), r),
                  StoreStatus::Ok);
      }
      EXPECT_EQ(test::file_bytes(p), c.after);
    }
  });
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

}  // namespace
}  // namespace wb
