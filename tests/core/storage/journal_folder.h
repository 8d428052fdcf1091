// A scratch program folder for tests of the save journal: sys and data folders holding the
// libraries A.dat and B.dat (libraries may lie in either), the journal's place in sys, and a
// folder outside the program folder that no save may touch. One per test, named after it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/storage/file_read.h"
#include "core/storage/record_store.h"
#include "core/storage/save_journal.h"
#include "core/storage/writer_lock.h"
#include "undo_journal.h"

namespace wb::test {

inline std::vector<std::uint8_t> text(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

// The file's bytes as text; "(none)" when it cannot be read. Read by the name as the disk has
// it now, not in a folder this process holds (HeldRead, writer_lock.h).
inline std::string read_text(const std::filesystem::path& p) {
  std::vector<std::uint8_t> c;
  const ReadableFile file(AT_FDCWD, p);
  if (!file || !file.read_all(c)) return "(none)";
  return std::string(c.begin(), c.end());
}

// Leaves a save of `target` (relative to the program folder, as "sys/A.dat") committed but not
// completed, as a failed rename leaves one: the new content in a ".wbsave-" file beside the
// library and the intent file in state C. The next set opened on the folder completes it.
inline void plant_committed_save(const std::filesystem::path& program_folder, const std::string& target,
                                 const std::vector<std::uint8_t>& content) {
  const std::string temp = std::filesystem::path(target).parent_path().string() + "/.wbsave-00000000000000aa";
  ASSERT_TRUE(write_file_atomic(program_folder / temp, content));
  SaveJournal j;
  j.state = 'C';
  j.what = "test save";
  SaveJournal::Entry e;
  e.target = target;
  e.temp = temp;
  e.new_content.length = content.size();
  e.new_content.hash = 1469598103934665603ull;  // the journal's FNV-1a start
  for (std::uint8_t b : content) e.new_content.hash = (e.new_content.hash ^ b) * 1099511628211ull;
  j.entries.push_back(e);
  ASSERT_TRUE(write_file_atomic(program_folder / "sys" / kSaveJournalName, encode_journal(j)));
  std::ofstream(program_folder / "sys" / kWriterLockName, std::ios::app).flush();  // the mark every start makes
}

class JournalFolderTest : public ::testing::Test {
 protected:
  // `prefix` keeps the folders of the test files apart in the temporary folder.
  void make_folder(const std::string& prefix) {
    namespace fs = std::filesystem;
    dir_ = fs::canonical(fs::temp_directory_path()) /
           (prefix + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    root_ = dir_ / "prog";
    fs::create_directories(root_ / "sys");
    fs::create_directories(root_ / "data");
    fs::create_directories(dir_ / "outside");
    // The writer lock's file, which the program's start makes: it marks the folder a program
    // folder (no journal file yet: the first save makes it).
    std::ofstream(root_ / "sys" / kWriterLockName).flush();
    a_ = root_ / "sys" / "A.dat";
    b_ = root_ / "data" / "B.dat";
    jnl_ = root_ / "sys" / kSaveJournalName;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_, root_, a_, b_, jnl_;
};

}  // namespace wb::test
