// The writer lock against lock files that cannot be trusted, each case with two programs on
// one folder (wb_lock_probe, started one after the other): at most one of them writes at a
// time, nothing outside the folder is touched, and a program refused says why, naming the lock.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../efficiency/effi_test_util.h"
#include "../workbench/temp_program_folder.h"
#include "core/common/paths.h"
#include "core/storage/file_read.h"
#include "core/storage/record_store.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_recovery.h"
#include "core/storage/save_set.h"
#include "core/storage/writer_lock.h"
#include "core/efficiency/effi_records.h"
#include "core/workbench/test_libraries.h"
#include "lock_probe.h"
#include "finish_save.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using test::LockProbe;

// The user a case "as an ordinary user" runs as when this test runs as root.
constexpr unsigned kOrdinaryUser = 65534;

// By the name as the disk has it now, not in a folder this process holds.
std::string content(const fs::path& p) {
  std::vector<std::uint8_t> c;
  const ReadableFile file(AT_FDCWD, p);
  if (!file || !file.read_all(c)) return "(none)";
  return std::string(c.begin(), c.end());
}

void put(const fs::path& p, const std::string& s) {
  ASSERT_TRUE(write_file_atomic(p, std::vector<std::uint8_t>(s.begin(), s.end())));
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

void chown_all(const fs::path& top, unsigned id) {
  ASSERT_EQ(::lchown(top.c_str(), id, id), 0);
  for (const auto& e : fs::recursive_directory_iterator(top)) ASSERT_EQ(::lchown(e.path().c_str(), id, id), 0);
}

// One case: `before` readies the folder (the program folder `prog` beside `outside`), the
// first program starts (and saves 'A' when it holds the lock), `while_held` changes the
// folder, the second starts (and saves 'B' when it holds the lock), the first saves 'C'.
// Each program's lines start as given ("{L}" stands for the lock's name in the messages), and
// the files named then hold what is given.
struct LockCase {
  const char* name;
  std::function<void(const fs::path& prog, const fs::path& outside)> before, while_held;
  bool ordinary_user;
  std::vector<std::string> first, second;
  std::map<std::string, std::string> files;  // relative to the program folder
};

TEST(WriterLock, ALockThatCannotBeTrustedLetsNoSecondWriterIn) {
  const fs::path top = fs::canonical(fs::temp_directory_path()) / ("wb_lock_" + std::to_string(::getpid()));
  const auto link_to = [](const char* name) {
    return [name](const fs::path& prog, const fs::path& outside) {
      fs::create_symlink(outside / name, prog / "sys" / kWriterLockName);
    };
  };
  const auto swap_sys = [](const fs::path& prog, const fs::path&) {
    fs::rename(prog / "sys", prog / "sys.old");
    fs::create_directory(prog / "sys");
    fs::copy_file(prog / "sys.old" / "A.dat", prog / "sys" / "A.dat");
  };
  const std::string link = "{L} 是符号链接", busy = "该程序目录已由另一个工作台打开", moved = "{S} 在本程序运行中被移走或替换";
  const std::vector<LockCase> cases = {
      // No workbench starts on a lock file it cannot trust; a save, which holds the folder
      // itself whatever lies at that name, goes through, one at a time.
      {"link to a file outside", link_to("keep.txt"), {}, false,
       {"failed " + link, "saved"}, {"failed " + link, "saved"}, {{"sys/A.dat", "aaaaZZZZZZZZ"}}},
      {"dangling link", link_to("made.txt"), {}, false,
       {"failed " + link, "saved"}, {"failed " + link, "saved"}, {{"sys/A.dat", "aaaaZZZZZZZZ"}}},
      {"folder", [](const fs::path& prog, const fs::path&) { fs::create_directory(prog / "sys" / kWriterLockName); }, {},
       false, {"failed {L} 是文件夹", "saved"}, {"failed {L} 是文件夹", "saved"}, {{"sys/A.dat", "aaaaZZZZZZZZ"}}},
      {"read-only, as an ordinary user",
       [](const fs::path& prog, const fs::path&) {
         put(prog / "sys" / kWriterLockName, "");
         fs::permissions(prog / "sys" / kWriterLockName, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       {}, true, {"held", "saved", "saved"}, {"busy " + busy, "refused " + busy}, {{"sys/A.dat", "aaaaAAAACCCC"}}},
      // The folder itself is locked: a deleted lock file lets no second writer in.
      {"deleted while held", {}, [](const fs::path& prog, const fs::path&) { fs::remove(prog / "sys" / kWriterLockName); },
       false, {"held", "saved", "saved"}, {"busy " + busy, "refused " + busy}, {{"sys/A.dat", "aaaaAAAACCCC"}}},
      // The first still holds its program folder and its data folder: no second workbench starts
      // there, nor does a save into the new sys folder go through.
      {"sys swapped while held", {}, swap_sys, false, {"held", "saved", "refused " + moved}, {"busy " + busy, "refused " + busy},
       {{"sys/A.dat", "aaaaAAAA"}, {"sys.old/A.dat", "aaaaAAAA"}}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const LockCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const fs::path base = top / std::to_string(i), prog = base / "prog", outside = base / "outside";
    fs::create_directories(prog / "sys");
    fs::create_directories(prog / "data");
    fs::create_directories(outside);
    put(outside / "keep.txt", "keep");
    put(prog / "sys" / "A.dat", "aaaa");
    if (c.before) c.before(prog, outside);
    std::optional<unsigned> uid;
    if (c.ordinary_user && ::geteuid() == 0) {
      uid = kOrdinaryUser;
      chown_all(base, *uid);
    }
    const auto expand = [&](std::string s) {
      const std::string lock = "程序目录的写入锁 " + path_text(prog / "sys" / kWriterLockName);
      if (const auto at = s.find("{L}"); at != std::string::npos) s.replace(at, 3, lock);
      if (const auto at = s.find("{S}"); at != std::string::npos) s.replace(at, 3, "程序目录的 sys 文件夹 " + path_text(prog / "sys"));
      return s;
    };
    std::vector<std::string> one, two;
    LockProbe first(prog, uid);
    one.push_back(first.line());
    if (one[0] == "nouid") {
      std::printf("[  SKIPPED ] case \"%s\": root cannot become user %u here\n", c.name, kOrdinaryUser);
      continue;
    }
    const bool first_held = one[0] == "held";
    one.push_back(first_held ? first.save('A') : first.line());
    if (c.while_held) c.while_held(prog, outside);
    LockProbe second(prog, uid);
    two.push_back(second.line());
    two.push_back(two[0] == "held" ? second.save('B') : second.line());
    if (first_held) one.push_back(first.save('C'));
    first.finish();
    second.finish();
    for (const auto& [said, expected] : {std::pair{&one, &c.first}, std::pair{&two, &c.second}}) {
      EXPECT_EQ(said->size(), expected->size()) << ::testing::PrintToString(*said);
      for (std::size_t k = 0; k < std::min(said->size(), expected->size()); ++k) {
        const std::string& line = (*said)[k];
        EXPECT_EQ(line.rfind(expand((*expected)[k]), 0), 0u) << line << "\n  expected to start with "
                                                             << expand((*expected)[k]);
        // A save's refusal says what happened to the save, not what a program does at start.
        EXPECT_EQ(line.find("本程序将退出"), std::string::npos) << line;
        EXPECT_EQ(line.find("。。"), std::string::npos) << line;
      }
    }
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(content(prog / name), bytes) << name;
    EXPECT_EQ(names_in(outside), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(content(outside / "keep.txt"), "keep");
  }
  std::error_code ec;
  fs::remove_all(top, ec);
}

// What the program says at start for a lock it cannot take, and that it takes none through
// a link even when the link's target could be locked.
TEST(WriterLock, AtStartALockThatCannotBeTakenIsSaidWithItsPathAndCause) {
  test::TempProgram tp;
  const fs::path lock = tp.prog.sys() / kWriterLockName;
  const fs::path target = tp.prog.root / "data" / "elsewhere.lock";
  put(target, "");
  fs::remove(lock);  // the lock file a start made: a link in its place
  fs::create_symlink(target, lock);
  const WriterLock w(tp.prog.sys());
  EXPECT_EQ(w.state(), WriterLock::State::Failed);
  const std::string text = w.start_refusal_text();
  EXPECT_NE(text.find(path_text(lock)), std::string::npos) << text;
  EXPECT_NE(text.find("符号链接"), std::string::npos) << text;
  EXPECT_NE(text.find("本程序将退出"), std::string::npos) << text;
  const InterruptedSave r = recover_interrupted_save(tp.prog.sys() / kSaveJournalName);
  EXPECT_EQ(r.outcome, InterruptedSave::Outcome::Nothing);  // no save pending: nothing to say
  EXPECT_EQ(test::finish_interrupted_save(tp.prog.sys() / kSaveJournalName), StoreStatus::IoError);
  EXPECT_TRUE(fs::is_symlink(lock));
  EXPECT_EQ(content(target), "");
}

// The efficiency window's save while another program holds the folder: the message says the
// data were not saved and why, once, with no word of the program ending.
TEST(WriterLock, ASaveRefusedForAnotherProgramSaysWhatHappenedToThisSave) {
  test::TempProgram tp;
  LockProbe other(tp.prog.root);
  ASSERT_EQ(other.line(), "held");
  test::ScriptedMessages msg;
  DlPhRecord buf;
  const EffiTestSaveResult r =
      save_effi_test(gt_ym_path(tp.prog), tp.prog, test::sample_effi_boxes(), buf, nullptr, msg);
  EXPECT_FALSE(r.effi.saved);
  EXPECT_FALSE(fs::exists(gt_ym_path(tp.prog)));
  ASSERT_EQ(msg.shown.size(), 1u);
  EXPECT_EQ(msg.shown[0].text, "数据未保存：该程序目录已由另一个工作台打开（" + path_text(tp.prog.root) +
                                   "），同一目录只能由一个工作台保存数据。");
}

// Two programs, the first stopped at its save's moment (its journal on the disk, the library not
// yet written) while the folder is tampered with. A lock file deleted lets no second writer in
// (the folder itself is locked). A sys folder swapped lets no second program in either (the
// first still holds the program folder and data); the first finishes its acknowledged save in the folder it holds, never in the new one,
// and its next save is refused.
TEST(WriterLock, ASaveStoppedAtItsMomentKeepsOneWriterWhenTheFolderIsTamperedWith) {
  for (const bool swap : {false, true}) {
    SCOPED_TRACE(swap ? "sys swapped" : "lock file deleted");
    test::TempProgram tp;
    const fs::path sys = tp.prog.sys(), old = tp.prog.root / "sys.old";
    put(sys / "A.dat", "aaaa");
    LockProbe first(tp.prog.root);
    ASSERT_EQ(first.line(), "held");
    ASSERT_EQ(first.ask("pA"), "journaled");
    if (swap) {
      fs::rename(sys, old);
      fs::create_directory(sys);
      put(sys / "A.dat", "aaaa");
    } else {
      fs::remove(sys / kWriterLockName);
    }
    // The first still holds its program folder and its data folder: the second starts no
    // workbench there, and its save is refused, into the new sys folder too.
    LockProbe second(tp.prog.root);
    const std::string got = second.line();
    EXPECT_EQ(got.rfind("busy ", 0), 0u) << got;
    const std::string tried = second.line();
    EXPECT_EQ(tried.rfind("refused ", 0), 0u) << tried;
    EXPECT_EQ(first.ask("go"), "saved");
    if (swap) {
      EXPECT_EQ(content(old / "A.dat"), "aaaaAAAA");
      EXPECT_EQ(content(sys / "A.dat"), "aaaa");
      const std::string next = first.save('C');
      EXPECT_NE(next.find("被移走或替换"), std::string::npos) << next;
      EXPECT_EQ(content(old / "A.dat"), "aaaaAAAA");
    } else {
      EXPECT_EQ(first.save('C'), "saved");
      EXPECT_EQ(content(sys / "A.dat"), "aaaaAAAACCCC");
    }
    first.finish();
    second.finish();
  }
}

// A record written outside any save (the level, design, diagnosis and main window saves) goes
// through a set of its own: once the program's lock is lost (its sys folder swapped), the write
// is refused and the window's message gives the set's cause.
TEST(WriterLock, ARecordWriteRefusedForALostLockSaysWhy) {
  test::TempProgram tp;
  const fs::path lib = tp.prog.sys() / "A.dat";
  put(lib, "aaaa");
  const WriterLock program(tp.prog.sys());
  ASSERT_TRUE(program.held());
  RecordStore store(lib, 4);
  ASSERT_EQ(store.write(2, Bytes(4, 'b')), StoreStatus::Ok);
  EXPECT_EQ(store.refusal(), "");
  const fs::path old = tp.prog.root / "sys.old";
  fs::rename(tp.prog.sys(), old);
  fs::create_directory(tp.prog.sys());
  put(lib, "aaaabbbb");
  EXPECT_EQ(store.write(1, Bytes(4, 'c')), StoreStatus::IoError);
  EXPECT_EQ(content(lib), "aaaabbbb");
  const std::string text = library_failure_message(LibOperation::Save, LibStatus::IoError, lib, "W1", store.refusal()).text;
  EXPECT_NE(text.find("（程序目录的 sys 文件夹 " + path_text(tp.prog.sys()) + " 在本程序运行中被移走或替换"),
            std::string::npos)
      << text;
  EXPECT_EQ(store.remove(1), StoreStatus::IoError);
  EXPECT_NE(library_failure_message(LibOperation::Delete, LibStatus::IoError, lib, "W1", store.refusal()).text.find("被移走或替换"),
            std::string::npos);
  EXPECT_EQ(content(lib), "aaaabbbb");
  EXPECT_EQ(content(old / "A.dat"), "aaaabbbb");
}

// A listing of a program folder nobody holds lands the save its program left unfinished, under
// the folder's lock. A workbench started in that moment waits for the landing, says so, and then
// holds the folder, rather than end as if another workbench had it open: so too when the listing
// reaches the sys folder by another name (a bind mount of it at "libs", which is a sys folder by
// its mark), whose parent is no folder of that program.
TEST(WriterLock, AStartThatMeetsALandingWaitsForIt) {
  for (const bool mounted : {false, true}) {
    SCOPED_TRACE(mounted ? "listed through a bind mount of sys" : "listed by its name");
    test::TempProgram tp;
    {
      LockProbe killed(tp.prog.root);
      ASSERT_EQ(killed.line(), "held");
      ASSERT_EQ(killed.save('A'), "saved");
      ASSERT_EQ(killed.ask("pB"), "journaled");
      killed.kill();  // its save of B is in the journal, not yet in the library
    }
    ASSERT_EQ(content(tp.prog.sys() / "A.dat"), "AAAA");
    // Unmounted however the case ends.
    struct Mount {
      fs::path at;
      ~Mount() {
        if (at.empty()) return;
        if (std::system(("umount '" + at.string() + "'").c_str()) == 0) fs::remove(at);
      }
    } mount;
    fs::path library = tp.prog.sys() / "A.dat";
    if (mounted) {
      const fs::path libs = tp.prog.root.string() + "_libs";
      fs::create_directories(libs);
      if (std::system(("mount --bind '" + tp.prog.sys().string() + "' '" + libs.string() + "' 2>/dev/null").c_str()) != 0) {
        std::printf("[  SKIPPED ] through a bind mount: this system refuses to mount here\n");
        fs::remove(libs);
        continue;
      }
      mount.at = libs;
      library = libs / "A.dat";
    }
    LockProbe lister({"land", library.string()});
    ASSERT_EQ(lister.line(), "landing");
    LockProbe starting(tp.prog.root);
    EXPECT_EQ(starting.line(), "waiting");
    EXPECT_EQ(lister.ask("go"), "landed");
    ASSERT_EQ(starting.line(), "held");
    EXPECT_EQ(starting.save('C'), "saved");
    EXPECT_EQ(starting.finish(), 0);
    EXPECT_EQ(content(tp.prog.sys() / "A.dat"), "AAAABBBBCCCC");
  }
}

// A save of this process in a program folder it does not hold (a window saving into a library
// of another program folder): a workbench started there meanwhile says at once that it waits,
// long before its limit, and holds the folder as soon as the save ends.
TEST(WriterLock, AStartThatMeetsASaveSaysSoAtOnceAndTakesTheFolderAfterIt) {
  test::TempProgram tp;
  std::optional<SaveSet> save;
  save.emplace(tp.prog.sys() / kSaveJournalName, "a save in another program folder");
  ASSERT_EQ(save->opened(), StoreStatus::Ok);
  RecordStore lib(tp.prog.sys() / "A.dat", 4);
  ASSERT_EQ(lib.write(1, Bytes(4, 'A')), StoreStatus::Ok);
  const auto started = std::chrono::steady_clock::now();
  LockProbe starting(tp.prog.root);
  EXPECT_EQ(starting.line(), "waiting");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));  // the wait's limit is 30 s
  ASSERT_EQ(save->commit(), StoreStatus::Ok);
  save.reset();
  EXPECT_EQ(starting.line(), "held");
  EXPECT_EQ(starting.save('B'), "saved");
  EXPECT_EQ(starting.finish(), 0);
  EXPECT_EQ(content(tp.prog.sys() / "A.dat"), "AAAABBBB");
}

// The hold of a folder's libraries is the folder itself: no deleted lock file switches it off.
// A workbench on P saves while another program folder's workbench appends to P's library and
// P's lock file is deleted again and again: every record said saved is in the library, and the
// other program's saves are refused at once.
TEST(WriterLock, ADeletedLockFileLetsNoOtherProgramsSaveIn) {
  test::TempProgram p, q;
  put(p.prog.sys() / "A.dat", "aaaa");
  const fs::path lock_file = p.prog.sys() / kWriterLockName, library = p.prog.sys() / "A.dat",
                 source = q.prog.root.string() + "_record";
  put(source, "qqqq");
  LockProbe mine(p.prog.root), theirs(q.prog.root);
  ASSERT_EQ(mine.line(), "held");
  ASSERT_EQ(theirs.line(), "held");
  std::atomic<bool> done{false};
  std::thread deleter([&] {
    while (!done) {
      std::error_code ec;
      fs::remove(lock_file, ec);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::string said_mine, said_theirs;
  std::thread other([&] {
    for (int i = 0; i < 40; ++i) said_theirs += theirs.ask("+" + library.string() + " " + source.string()) + "\n";
  });
  std::string expected = "aaaa";
  for (int i = 0; i < 40; ++i) {
    const char letter = static_cast<char>('A' + i % 26);
    said_mine += mine.save(letter) + "\n";
    expected += std::string(4, letter);
  }
  other.join();
  done = true;
  deleter.join();
  EXPECT_EQ(said_mine, [] {
    std::string all;
    for (int i = 0; i < 40; ++i) all += "saved\n";
    return all;
  }());
  // Refused as meeting a workbench (or, caught between the moment and the apply of one of P's
  // saves, as a library of another program folder's journal).
  std::size_t refused = 0;
  for (std::size_t at = 0; (at = said_theirs.find("refused ", at)) != std::string::npos; ++at) ++refused;
  EXPECT_EQ(refused, 40u) << said_theirs;
  EXPECT_NE(said_theirs.find(folder_busy_text(p.prog.root)), std::string::npos) << said_theirs;
  EXPECT_EQ(content(library), expected);
  mine.finish();
  theirs.finish();
  fs::remove(source);
}

// Two saves where no workbench runs, the lock file deleted while the first stands at its
// moment: the second waits for the first (a pending journal marks the folder, and the folder
// itself is held) and both land, in order. After a save cut at its moment and the lock file
// deleted, another program folder's deletion lands the pending save before its own.
TEST(WriterLock, ADeletedLockFileLetsNoSecondSaveInNorLeavesAPendingSaveBehind) {
  test::TempProgram p, q1, q2;
  put(p.prog.sys() / "A.dat", "aaaa");
  const fs::path lock_file = p.prog.sys() / kWriterLockName, library = p.prog.sys() / "A.dat";
  const fs::path s1 = q1.prog.root.string() + "_one", s2 = q2.prog.root.string() + "_two";
  put(s1, "1111");
  put(s2, "2222");
  {
    LockProbe started(p.prog.root);  // the folder marked, and its journal made, as by a start
    ASSERT_EQ(started.line(), "held");
  }
  {
    LockProbe first(q1.prog.root), second(q2.prog.root);
    ASSERT_EQ(first.line(), "held");
    ASSERT_EQ(second.line(), "held");
    ASSERT_EQ(first.ask("p+" + library.string() + " " + s1.string()), "journaled");
    fs::remove(lock_file);
    ASSERT_TRUE(second.send("+" + library.string() + " " + s2.string()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(content(library), "aaaa");  // the second waits: nothing of it, and the first not applied yet
    EXPECT_EQ(first.ask("go"), "appended");
    EXPECT_EQ(second.line(), "appended");
    EXPECT_EQ(content(library), "aaaa11112222");
  }
  {
    LockProbe cut(p.prog.root);
    ASSERT_EQ(cut.line(), "held");
    ASSERT_EQ(cut.ask("p+" + library.string() + " " + s1.string()), "journaled");
    cut.kill();
  }
  fs::remove(lock_file);
  LockProbe other(q1.prog.root);
  ASSERT_EQ(other.line(), "held");
  EXPECT_EQ(other.ask("-1 " + library.string() + " 4"), "deleted");
  EXPECT_EQ(content(library), "111122221111");
  EXPECT_EQ(content(p.prog.sys() / kSaveJournalName), "");
  other.finish();
  LockProbe restarted(p.prog.root);
  ASSERT_EQ(restarted.line(), "held");
  restarted.finish();
  EXPECT_EQ(content(library), "111122221111");
  for (const std::string& name : names_in(p.prog.sys())) EXPECT_EQ(name.find("unfinished"), std::string::npos) << name;
  fs::remove(s1);
  fs::remove(s2);
}

// A program's data folder reached alone by another name (a bind mount: nothing in it marks a
// program folder) is held by its workbench as its sys folder is: another program folder's save
// into it is refused at once, and the workbench's own saves there go on.
TEST(WriterLock, ADataFolderReachedAloneByAnotherNameIsHeldToo) {
  test::TempProgram p, q;
  put(p.prog.data() / "A.dat", "aaaa");
  const fs::path mounted = p.prog.root.string() + "_d", source = q.prog.root.string() + "_record";
  fs::create_directories(mounted);
  struct Mount {
    fs::path at;
    ~Mount() {
      if (!at.empty() && std::system(("umount '" + at.string() + "'").c_str()) == 0) fs::remove(at);
    }
  } mount;
  LockProbe mine(p.prog.root);
  ASSERT_EQ(mine.line(), "held");
  if (std::system(("mount --bind '" + p.prog.data().string() + "' '" + mounted.string() + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "this system refuses to mount here";
  }
  mount.at = mounted;
  put(source, "qqqq");
  LockProbe theirs(q.prog.root);
  ASSERT_EQ(theirs.line(), "held");
  const auto started = std::chrono::steady_clock::now();
  const std::string said = theirs.ask("+" + (mounted / "A.dat").string() + " " + source.string());
  EXPECT_EQ(said.rfind("refused ", 0), 0u) << said;
  EXPECT_NE(said.find("已由另一个工作台打开"), std::string::npos) << said;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));  // met, not waited for
  EXPECT_EQ(mine.ask("+" + (p.prog.data() / "A.dat").string() + " " + source.string()), "appended");
  EXPECT_EQ(content(p.prog.data() / "A.dat"), "aaaaqqqq");
  theirs.finish();
  mine.finish();
  fs::remove(source);
}

}  // namespace
}  // namespace wb
