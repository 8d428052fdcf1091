// The program started as a user starts it, from its own folder: from a folder whose name is in
// GBK bytes (as an archive from a Windows share unpacks) it says the folder cannot be named and
// ends, making nothing in that folder or in its parent; in a folder where another program is
// saving it says at once that it waits, and starts once that save has ended.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <filesystem>
#include <optional>

#include "core/common/paths.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_set.h"
#include "ui_fakes.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolderName, GbkFolderIsRefusedAndNothingIsMade) {
  test::TempProgramFolder tmp;
  const fs::path parent = tmp.path() / "parent";
  const fs::path folder = parent / fs::path("\xca\xbe\xb7\xb6\xbe\xae");  // "示范井" in GBK
  fs::create_directories(folder);
  fs::copy_file(fs::path(WB_WORKBENCH_BIN), folder / "rod_workbench");
  // QProcess names its program in UTF-8 text: it is started from its own folder instead.
  const fs::path here = fs::current_path();
  fs::current_path(folder);
  QProcess program;
  program.start(QStringLiteral("./rod_workbench"), {});
  fs::current_path(here);
  ASSERT_TRUE(program.waitForStarted(30000));
  QByteArray said;
  EXPECT_TRUE(QTest::qWaitFor([&] {
    said += program.readAllStandardError();
    return said.contains("不是UTF-8") || program.state() == QProcess::NotRunning;
  }, 60000));
  EXPECT_TRUE(said.contains("不是UTF-8")) << said.toStdString();
  program.kill();  // its message box waits for a click
  program.waitForFinished(30000);
  std::vector<fs::path> made;
  for (const auto& e : fs::recursive_directory_iterator(parent)) made.push_back(e.path());
  EXPECT_EQ(made, (std::vector<fs::path>{folder, folder / "rod_workbench"}));
}

// A save of this process in the folder (as a window of another workbench saves into a library
// there, and may be showing a message meanwhile) holds it: the program started there says at
// once that it waits for that save, and shows its main window once the save has ended.
TEST(ProgramStart, InAFolderBeingSavedItSaysItWaitsAndStartsAfterTheSave) {
  test::TempProgramFolder tmp;
  ProgramFolder prog{tmp.path() / "prog"};
  prog.create_folders();
  fs::copy_file(fs::path(WB_WORKBENCH_BIN), prog.root / "rod_workbench");
  std::optional<SaveSet> save;
  save.emplace(prog.sys() / kSaveJournalName, "a save of another program");
  ASSERT_EQ(save->opened(), StoreStatus::Ok);
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("WB_STARTUP_REPORT"), QStringLiteral("quit"));
  program.setProcessEnvironment(env);
  program.start(QString::fromStdString((prog.root / "rod_workbench").string()), {});
  ASSERT_TRUE(program.waitForStarted(30000));
  QByteArray said;
  // Long before the wait's limit (30 s).
  EXPECT_TRUE(QTest::qWaitFor([&] {
    said += program.readAllStandardError();
    return said.contains("中保存数据，本程序等它保存完毕后再打开") || program.state() == QProcess::NotRunning;
  }, 15000)) << said.toStdString();
  EXPECT_TRUE(said.contains(path_text(fs::canonical(prog.root)).c_str())) << said.toStdString();
  save.reset();  // uncommitted: nothing written, the folder let go
  QByteArray out;
  EXPECT_TRUE(QTest::qWaitFor([&] {
    out += program.readAllStandardOutput();
    return out.contains("startup-ms") || program.state() == QProcess::NotRunning;
  }, 60000));
  out += program.readAllStandardOutput();
  EXPECT_TRUE(out.contains("startup-ms")) << out.toStdString() << program.readAllStandardError().toStdString();
  if (!program.waitForFinished(30000)) program.kill();
}

}  // namespace
}  // namespace wb
