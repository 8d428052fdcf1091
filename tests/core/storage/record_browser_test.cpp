// The record browser the three keyed libraries' windows share: the number a box names, ← and
// →, and which record the delete question lets go.
#include "core/storage/record_browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/storage/file_read.h"
#include "core/common/paths.h"
#include "core/storage/record_limit.h"
#include "core/storage/store_status.h"

#include "../efficiency/effi_test_util.h"
#include "../workbench/temp_program_folder.h"

namespace wb {
namespace {

TEST(RecordBrowser, StepsStayWithinTheLibrary) {
  struct Case {
    long long current;
    int step;
    std::size_t count;
    std::size_t want;
  } cases[] = {
      {3, -1, 5, 2},  {3, +1, 5, 4},  {1, -1, 5, 1},   // no record before the first
      {5, +1, 5, 5},                                   // nor after the last
      {0, +1, 5, 1},  {-7, -1, 5, 1},                  // a number before the library
      {40, -1, 5, 5}, {40, +1, 5, 5},                  // and one past it
      {1, +1, 0, 0},  {1, -1, 0, 0},                   // an empty library has no record to show
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + (c.step < 0 ? " back" : " on") + " of " + std::to_string(c.count));
    EXPECT_EQ(step_target(c.current, c.step, c.count), c.want);
  }
}

TEST(RecordBrowser, RecordNumberIsTheNearestWholeNumber) {
  EXPECT_EQ(record_number_of("3"), 3);
  EXPECT_EQ(record_number_of(" 2.5"), 2);  // halves to even
  EXPECT_EQ(record_number_of("3.5"), 4);
  EXPECT_EQ(record_number_of("abc"), 0);
  EXPECT_TRUE(names_record(1, 1));
  EXPECT_FALSE(names_record(0, 3));
  EXPECT_FALSE(names_record(4, 3));
}

TEST(RecordBrowser, DeleteAsksAndNamesOnlyARecordTheRuleLetsGo) {
  struct Case {
    const char* what;
    long long number;
    std::size_t count;
    DeleteRule rule;
    MsgAnswer answer;
    bool asked;
    std::size_t record;
  } cases[] = {
      {"shown record, Yes", 2, 3, {}, MsgAnswer::Yes, true, 2},
      {"shown record, No", 2, 3, {}, MsgAnswer::No, true, 0},
      {"the only record may go", 1, 1, {}, MsgAnswer::Yes, true, 1},
      {"the only record is kept", 1, 1, {.keeps_last_record = true}, MsgAnswer::Yes, true, 0},
      {"no record shown, asked first", 4, 3, {}, MsgAnswer::Yes, true, 0},
      {"no record shown, not asked", 4, 3, {.asks_first = false}, MsgAnswer::Yes, false, 0},
      {"the last kept, not asked", 1, 1, {.keeps_last_record = true, .asks_first = false}, MsgAnswer::Yes, false, 0},
      {"asked only when it may go", 3, 3, {.keeps_last_record = true, .asks_first = false}, MsgAnswer::Yes, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedMessages msg;
    msg.answers.push_back(c.answer);
    const DeleteTarget t = delete_target(c.number, c.count, c.rule, msg);
    ASSERT_EQ(msg.shown.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(msg.shown[0].text, kDeleteRecordQuestion);
    }
    EXPECT_EQ(t.confirmed, c.asked && c.answer == MsgAnswer::Yes);
    EXPECT_EQ(t.record, c.record);
  }
}

// A library that holds a key more than once: the counterbalance and diagnosis windows take
// its first record, the efficiency window its last.
TEST(RecordBrowser, FindTakesTheFirstOrLastRecordOfAKey) {
  const std::vector<std::string> keys{"A", "B", "A", "C", "A"};
  const auto is = [&](const std::string& k) { return [&keys, k](std::size_t r) { return keys[r - 1] == k; }; };
  struct Case {
    const char* key;
    KeyOccurrence which;
    std::size_t want;
  } cases[] = {
      {"A", KeyOccurrence::First, 1}, {"A", KeyOccurrence::Last, 5},  // three records of the key
      {"B", KeyOccurrence::First, 2}, {"B", KeyOccurrence::Last, 2},  // one record: either end finds it
      {"X", KeyOccurrence::First, 0}, {"X", KeyOccurrence::Last, 0},  // none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.which == KeyOccurrence::First ? " first" : " last"));
    EXPECT_EQ(find_keyed_record(keys.size(), c.which, is(c.key)), c.want);
  }
  // From the end it starts at: the last record of a key is found without looking at the others.
  std::size_t looked = 0;
  EXPECT_EQ(find_keyed_record(keys.size(), KeyOccurrence::Last, [&](std::size_t r) { return ++looked, keys[r - 1] == "A"; }), 5u);
  EXPECT_EQ(looked, 1u);
  EXPECT_EQ(find_keyed_record(0, KeyOccurrence::Last, is("A")), 0u);  // an empty library
}

TEST(RecordBrowser, AfterADeleteTheNextRecordTakesItsPlace) {
  EXPECT_EQ(shown_after_delete(2, 5), 2u);  // the third record is now the second
  EXPECT_EQ(shown_after_delete(5, 5), 4u);  // the last went: the new last
  EXPECT_EQ(shown_after_delete(1, 1), 0u);  // none left
}

// A library box's text when the typing ends: whatever it names that is no library is said,
// naming it where there is more to say than the format, and the box goes back to the library
// in use; nothing waits on a FIFO or a device.
TEST(RecordBrowser, ALibraryBoxShowsTheLibraryInUseWhenTheTypingEnds) {
  namespace fs = std::filesystem;
  test::TempProgram tmp;
  const fs::path dir = tmp.prog.root;
  fs::create_directories(dir / "folder.dat");
  constexpr std::size_t kRecord = 10;
  const auto put = [&](const char* name, std::size_t bytes) {
    std::ofstream(dir / name, std::ios::binary) << std::string(bytes, 'x');
    return dir / name;
  };
  const fs::path in_use = put("in_use.dat", 3 * kRecord);
  const fs::path other = put("other.dat", 2 * kRecord);
  const fs::path damaged = put("damaged.dat", 2 * kRecord + 3);
  ASSERT_EQ(::mkfifo(path_text(dir / "fifo.dat").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero.dat");
  const std::string not_regular = "不是普通文件";
  struct Case {
    const char* what;
    std::string text;
    std::string said;  // a part of the message; empty: nothing said
    std::string shown;
  } cases[] = {
      {"a folder", path_text(dir / "folder.dat"), not_regular, path_text(in_use)},
      {"a FIFO", path_text(dir / "fifo.dat"), not_regular, path_text(in_use)},
      {"a link to /dev/zero", path_text(dir / "zero.dat"), not_regular, path_text(in_use)},
      {"not whole records", path_text(damaged), kBadFormatText, path_text(in_use)},
      {"no such file", path_text(dir / "none.dat"), "不存在", path_text(in_use)},
      {"emptied", "  ", "", path_text(in_use)},
      {"the library in use", " " + path_text(in_use), "", " " + path_text(in_use)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedMessages msg;
    EXPECT_EQ(finish_library_box(c.text, in_use, kRecord, msg), c.shown);
    if (c.said.empty()) {
      EXPECT_TRUE(msg.shown.empty());
      continue;
    }
    ASSERT_EQ(msg.shown.size(), 1u);
    EXPECT_NE(msg.shown[0].text.find(c.said), std::string::npos) << msg.shown[0].text;
    EXPECT_EQ(msg.shown[0].title, kBadFormatTitle);
    EXPECT_NE(msg.shown[0].text.find(path_text(u8path(c.text))), std::string::npos);  // every refusal names its file
  }
  // A library is one; a window that holds none shows an empty box.
  EXPECT_EQ(library_refusal(other, kRecord), "");
  test::ScriptedMessages msg;
  EXPECT_EQ(finish_library_box(path_text(dir / "fifo.dat"), {}, kRecord, msg), "");
  // Opening on a default that is not there yet says nothing (the first save makes it); one
  // that is there but no library is said.
  EXPECT_EQ(opening_library_refusal(dir / "none.dat", kRecord), "");
  EXPECT_NE(opening_library_refusal(dir / "fifo.dat", kRecord).find(not_regular), std::string::npos);
  EXPECT_EQ(opening_library_refusal(damaged, kRecord),
            "非法的文件格式!\n" + path_text(damaged) + "：不是整数个记录（每个记录 10 字节）");
  // Several at once: the damaged ones under one "非法的文件格式!", then the others; a library and
  // one not there yet say nothing.
  const fs::path damaged2 = put("damaged2.dat", 7);
  EXPECT_EQ(opening_libraries_refusal({{damaged, kRecord}, {dir / "fifo.dat", kRecord}, {other, kRecord},
                                       {dir / "none.dat", kRecord}, {damaged2, 4}}),
            "非法的文件格式!\n" + path_text(damaged) + "：不是整数个记录（每个记录 10 字节）\n" + path_text(damaged2) +
                "：不是整数个记录（每个记录 4 字节）\n" + read_refusal_text(dir / "fifo.dat", ReadFault::NotRegular));
  EXPECT_EQ(opening_libraries_refusal({{other, kRecord}, {dir / "none.dat", kRecord}}), "");
}

}  // namespace
}  // namespace wb
