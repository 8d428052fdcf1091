// The one table of file error causes, and the save's failure texts that carry the cause
// through it (an open or a sync made to fail on purpose: sync_recorder.h).
#include "core/common/file_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "core/storage/file_read.h"
#include "core/common/paths.h"
#include "core/storage/record_store.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_set.h"
#include "../storage/journal_folder.h"
#include "../storage/sync_recorder.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using test::text;

TEST(FileErrorsTest, OneWordingPerCause) {
  const struct {
    int err;
    const char* cause;
  } cases[] = {
      {EROFS, "只读文件系统"},   {ENOSPC, "磁盘空间不足"}, {EDQUOT, "磁盘空间不足"},
      {EFBIG, "文件超过系统允许的大小"}, {EACCES, "没有权限"}, {EPERM, "没有权限"},
      {ENOENT, "文件夹不存在"}, {ENOTDIR, "文件夹不存在"}, {EIO, "磁盘读写出错"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(file_error_text(c.err), c.cause) << c.err;
    EXPECT_EQ(file_error_suffix(c.err), std::string("（") + c.cause + "）") << c.err;
  }
  EXPECT_EQ(file_error_suffix(0), "");  // no cause known: nothing added
  // A file that cannot be read says why in the same words.
  EXPECT_EQ(read_refusal_text("/x/A.dat", ReadFault::Unreadable, 0, EACCES), "文件“/x/A.dat”不能读取（没有权限）。");
  EXPECT_EQ(read_refusal_text("/x/A.dat", ReadFault::Unreadable), "文件“/x/A.dat”不能读取。");
}

class SaveFailureTextTest : public test::JournalFolderTest {
 protected:
  void SetUp() override { make_folder("wb_savefail_"); }
};

// A save refused by the file system says, after its own text, why: the file opened for writing
// on a read-only file system or a full disk, a folder whose sync failed. What the save does is
// unchanged: every library as it was, no save pending.
TEST_F(SaveFailureTextTest, TheCauseFollowsTheText) {
  enum class Library { InPlace, Whole, Outside };
  enum class Fault { JournalOpen, TempOpen, OutsideOpen, SysSync };
  const struct {
    const char* name;
    Library library;
    Fault fault;
    int err;
    std::string start, end;  // the cause's first and last words
  } cases[] = {
      {"journal on a read-only file system", Library::InPlace, Fault::JournalOpen, EROFS,
       "保存记录文件 " + path_text(jnl_) + " 未能写入", "（只读文件系统）"},
      {"journal on a full disk", Library::InPlace, Fault::JournalOpen, ENOSPC,
       "保存记录文件 " + path_text(jnl_) + " 未能写入", "（磁盘空间不足）"},
      {"temporary file on a full disk", Library::Whole, Fault::TempOpen, ENOSPC,  // said of the library
       path_text(a_), " 的新内容未能写入它所在的文件夹（磁盘空间不足）"},
      {"folder sync fails", Library::Whole, Fault::SysSync, 0, "文件夹 " + path_text(root_ / "sys"),
       " 未能写到磁盘上（磁盘读写出错）"},
      {"library outside on a read-only file system", Library::Outside, Fault::OutsideOpen, EROFS,
       path_text(dir_ / "outside" / "C.dat"), " 未能写入（只读文件系统）"},
  };
  const fs::path outside = dir_ / "outside" / "C.dat";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write_file_atomic(a_, text("aaaabbbb")));
    ASSERT_TRUE(write_file_atomic(outside, text("cccc")));
    make_journal_file(jnl_);
    SaveSet set(jnl_, "test save");
    ASSERT_EQ(set.opened(), StoreStatus::Ok) << set.cause();
    const StoreStatus written = c.library == Library::InPlace ? RecordStore(a_, 4).write(2, text("BBBB"))
                                : c.library == Library::Whole ? RecordStore(a_, 8).write(1, text("AAAAAAAA"))
                                                              : RecordStore(outside, 4).write(1, text("CCCC"));
    ASSERT_EQ(written, StoreStatus::Ok);
    const auto fails = [&](const std::string& path) {
      const fs::path p(path);
      switch (c.fault) {
        case Fault::JournalOpen: return p == jnl_;
        case Fault::TempOpen: return p.filename().string().starts_with(kSetTempPrefix);
        case Fault::OutsideOpen: return p.parent_path() == dir_ / "outside";
        case Fault::SysSync: return false;
      }
      return false;
    };
    {
      const test::FailWriteOpens refused(fails, c.err);
      const test::FailSyncs eio([&](int fd) { return c.fault == Fault::SysSync && test::fd_path(fd) == (root_ / "sys").string(); });
      EXPECT_EQ(set.commit(), StoreStatus::IoError);
    }
    EXPECT_TRUE(set.cause().starts_with(c.start)) << set.cause();
    EXPECT_TRUE(set.cause().ends_with(c.end)) << set.cause();
    EXPECT_EQ(test::read_text(a_), "aaaabbbb");
    EXPECT_EQ(test::read_text(outside), "cccc");
    EXPECT_FALSE(save_pending(jnl_));
  }
}

}  // namespace
}  // namespace wb
