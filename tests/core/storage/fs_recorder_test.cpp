// The recorder the power-cut test reads a save from: it sees the calls made relative to a
// held folder descriptor (the *at forms) as well as by name, tells where each write went, and
// nothing outside its folder.
#include "fs_recorder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace wb {
namespace {

namespace fs = std::filesystem;
using K = test::FsCall::Kind;

// Each test gets a fresh folder named by the process id, holding prog/sys and outside. The
// recorders here watch prog, so outside shows that calls beyond the watched folder are not
// reported.
class FsRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // canonical resolves any link in the temporary folder's path. The recorder wants its folder
    // absolute with no links, and the paths it reports are compared against sys_.
    dir_ = fs::canonical(fs::temp_directory_path()) / ("wb_fs_recorder_" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "prog" / "sys");
    fs::create_directories(dir_ / "outside");
    sys_ = (dir_ / "prog" / "sys").string();
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing in teardown.
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
  std::string sys_;
};

TEST_F(FsRecorderTest, SeesTheCallsRelativeToAHeldFolderAndNothingOutsideIt) {
  std::vector<test::FsCall> calls;
  int skipped = 0;
  {
    const test::RecordFs recorder(
        dir_ / "prog", [&](const test::FsCall& c) { calls.push_back(c); },
        [&](const test::FsCall& c) { return c.path == sys_ + "/skip.dat" && ++skipped; });
    const int held = ::open(sys_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const int fd = ::openat(held, "a.tmp", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "hello", 5, 3), 5);
    // pwrite leaves the file position at 0, so these 2 bytes are reported at offset 0.
    ASSERT_EQ(::write(fd, "xy", 2), 2);  // at the position, 0: pwrite does not move it
    // The writes reach byte 8 (5 bytes at 3), so this lengthens the file to 100. The final
    // file_size check shows the truncate took effect.
    ASSERT_EQ(::ftruncate(fd, 100), 0);
    ASSERT_EQ(::fdatasync(fd), 0);
    ::close(fd);
    ASSERT_EQ(::renameat(held, "a.tmp", held, "a.dat"), 0);
    ASSERT_EQ(::linkat(held, "a.dat", held, "b.dat", 0), 0);
    // b.dat shares a.dat's inode, so this Unlink reports the inode first seen at the create.
    ASSERT_EQ(::unlinkat(held, "b.dat", 0), 0);
    ASSERT_EQ(::mkdirat(held, "sub", 0755), 0);
    ASSERT_EQ(::unlinkat(held, "sub", AT_REMOVEDIR), 0);
    // A sync of the held folder itself is reported as a folder Sync with the folder's path.
    ASSERT_EQ(::fsync(held), 0);
    const int skip = ::openat(held, "skip.dat", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(skip, 0);
    // The skipped sync is not shown to `seen`, which is why the count below is 13, not 14.
    EXPECT_EQ(::fsync(skip), 0);  // made a no-op, reported done
    ::close(skip);
    // A name given through the held folder's link in /proc is a name in that folder.
    const std::string via = "/proc/self/fd/" + std::to_string(held) + "/c.dat";
    const int c = ::open(via.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(c, 0);
    ::close(c);
    // The same calls outside the watched folder are not seen.
    const std::string out = (dir_ / "outside" / "x").string(), out2 = (dir_ / "outside" / "y").string();
    // Create, write, sync, rename and remove outside prog: none of these may appear in `calls`.
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(o, 0);
    ASSERT_EQ(::write(o, "z", 1), 1);
    ASSERT_EQ(::fsync(o), 0);
    ::close(o);
    ASSERT_EQ(std::rename(out.c_str(), out2.c_str()), 0);
    ASSERT_EQ(std::remove(out2.c_str()), 0);
    ::close(held);
  }
  const std::string a_tmp = sys_ + "/a.tmp", a = sys_ + "/a.dat", b = sys_ + "/b.dat";
  // Create, Write, Write, Truncate, Sync, Rename, Link, Unlink, Mkdir, Unlink, Sync, Create
  // (skip.dat), Create (c.dat). Closes are not recorded.
  ASSERT_EQ(calls.size(), 13u);
  EXPECT_EQ(calls[0].kind, K::Create);
  EXPECT_EQ(calls[0].path, a_tmp);
  EXPECT_EQ(calls[1].kind, K::Write);
  EXPECT_EQ(calls[1].offset, 3u);
  EXPECT_EQ(calls[1].length, 5u);
  EXPECT_EQ(calls[2].kind, K::Write);
  EXPECT_EQ(calls[2].offset, 0u);
  EXPECT_EQ(calls[2].length, 2u);
  EXPECT_EQ(calls[3].kind, K::Truncate);
  EXPECT_EQ(calls[3].length, 100u);
  EXPECT_EQ(calls[4].kind, K::Sync);
  EXPECT_TRUE(calls[4].data_only);
  EXPECT_FALSE(calls[4].directory);
  EXPECT_EQ(calls[5].kind, K::Rename);
  EXPECT_EQ(calls[5].path, a_tmp);
  EXPECT_EQ(calls[5].to, a);
  // A rename keeps the inode, so it matches the one reported at creation.
  EXPECT_EQ(calls[5].ino, calls[0].ino);
  EXPECT_EQ(calls[6].kind, K::Link);
  EXPECT_EQ(calls[6].to, b);
  EXPECT_EQ(calls[6].ino, calls[0].ino);
  EXPECT_EQ(calls[7].kind, K::Unlink);
  EXPECT_EQ(calls[7].path, b);
  EXPECT_EQ(calls[7].ino, calls[0].ino);
  EXPECT_EQ(calls[8].kind, K::Mkdir);
  EXPECT_EQ(calls[8].path, sys_ + "/sub");
  EXPECT_EQ(calls[9].kind, K::Unlink);
  EXPECT_TRUE(calls[9].directory);
  EXPECT_EQ(calls[10].kind, K::Sync);
  EXPECT_TRUE(calls[10].directory);
  EXPECT_EQ(calls[10].path, sys_);
  EXPECT_EQ(calls[11].kind, K::Create);
  EXPECT_EQ(calls[11].path, sys_ + "/skip.dat");
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(calls[12].kind, K::Create);
  EXPECT_EQ(calls[12].path, sys_ + "/c.dat");
  EXPECT_EQ(fs::file_size(a), 100u);
}

// Two names exchanged (renameat2) and a file made longer by fallocate.
TEST_F(FsRecorderTest, SeesAnExchangeAndSpaceGivenPastTheEnd) {
  // Made before the recorder exists, so their creation is not among the calls.
  for (const char* name : {"/a.dat", "/b.dat"}) {
    const int fd = ::open((sys_ + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  std::vector<test::FsCall> calls;
  {
    const test::RecordFs recorder(dir_ / "prog", [&](const test::FsCall& c) { calls.push_back(c); });
    // Both names exist; RENAME_EXCHANGE swaps them and is reported as one Rename carrying the
    // flags in `length`.
    ASSERT_EQ(::renameat2(AT_FDCWD, (sys_ + "/a.dat").c_str(), AT_FDCWD, (sys_ + "/b.dat").c_str(), RENAME_EXCHANGE), 0);
    // An open without O_CREAT or O_TRUNC changes neither name nor length and is not reported.
    const int fd = ::open((sys_ + "/a.dat").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The file is empty, so this reaches past its end and is reported as a Truncate to 8192.
    ASSERT_EQ(::posix_fallocate(fd, 0, 8192), 0);
    ASSERT_EQ(::posix_fallocate(fd, 0, 4096), 0);  // within the length: nothing seen
    ::close(fd);
  }
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, K::Rename);
  EXPECT_EQ(calls[0].length, unsigned{RENAME_EXCHANGE});
  EXPECT_EQ(calls[1].kind, K::Truncate);
  EXPECT_EQ(calls[1].length, 8192u);
}

// A file made with no name (O_TMPFILE) and linked into the folder later.
TEST_F(FsRecorderTest, SeesANamelessFileAndTheLinkThatNamesIt) {
  std::vector<test::FsCall> calls;
  {
    const test::RecordFs recorder(dir_ / "prog", [&](const test::FsCall& c) { calls.push_back(c); });
    // O_TMPFILE makes a file with no name in sys, reported as a Create with an empty path.
    const int fd = ::open(sys_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << "O_TMPFILE refused by the temporary folder's file system";
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    const std::string via = "/proc/self/fd/" + std::to_string(fd);
    // Linking the descriptor's /proc entry with AT_SYMLINK_FOLLOW names the nameless file. The
    // Link carries the same inode as the Create.
    ASSERT_EQ(::linkat(AT_FDCWD, via.c_str(), AT_FDCWD, (sys_ + "/t.dat").c_str(), AT_SYMLINK_FOLLOW), 0);
    ::close(fd);
  }
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, K::Create);
  EXPECT_TRUE(calls[0].path.empty());
  EXPECT_EQ(calls[1].kind, K::Write);
  EXPECT_EQ(calls[1].ino, calls[0].ino);
  EXPECT_EQ(calls[2].kind, K::Link);
  EXPECT_EQ(calls[2].to, sys_ + "/t.dat");
  EXPECT_EQ(calls[2].ino, calls[0].ino);
}

}  // namespace
}  // namespace wb
