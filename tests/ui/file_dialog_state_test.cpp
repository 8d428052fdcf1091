// The file dialogs' own history (folders visited, the list's columns) is kept in the program
// folder: a dialog opened and closed writes nothing into the user's home.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include "core/common/paths.h"
#include "platform/services_qt.h"
#include "ui_fakes.h"

using namespace wb;

namespace {

// Closes the file dialog once it is open.
void cancel_dialog_when_open() {
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dlg = qobject_cast<QFileDialog*>(w); dlg && dlg->isVisible()) dlg->reject();
  });
}

QStringList files_under(const QString& dir) {
  QStringList out;
  QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) out << it.next();
  return out;
}

}  // namespace

TEST(FileDialogState, NothingIsWrittenIntoTheUsersHome) {
  // Before any settings are read in this process: the user's home and configuration
  // folder are empty folders of the test's own.
  QTemporaryDir home;
  const QByteArray saved_home = qgetenv("HOME"), saved_config = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
  test::TempProgramFolder tmp;
  ProgramFolder prog{tmp.path()};
  prog.create_folders();
  QtFileDialogService dialogs;
  FileDialogRequest req;
  req.title = "打开";
  req.filter = "所有文件|*.*";
  req.initial_dir = path_text(prog.data());

  keep_dialog_state_in(prog.sys());  // as the program does at start
  cancel_dialog_when_open();
  EXPECT_EQ(dialogs.open_file(req), "");
  cancel_dialog_when_open();
  EXPECT_EQ(dialogs.save_file(req), "");
  EXPECT_EQ(files_under(home.path()), QStringList{});
  EXPECT_TRUE(std::filesystem::exists(prog.sys() / "QtProject.conf"));  // kept in the program folder

  qputenv("HOME", saved_home);
  qputenv("XDG_CONFIG_HOME", saved_config);
  if (saved_config.isNull()) qunsetenv("XDG_CONFIG_HOME");
}
