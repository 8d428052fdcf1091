// While the program waits for another program that is slow to answer (the print service's
// status tool, the desktop's file-type tool; here stand-ins on PATH that take 3 s), its
// windows keep painting and answering keys, the wait is shown (a busy cursor and a note)
// after a moment, and the answer is read as before.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/services_qt.h"
#include "platform/system_printer.h"
#include "platform/tool_wait.h"

using namespace wb;

namespace {

// Tools put first on PATH for the test: each a shell script.
class StandInTools {
 public:
  StandInTools() : saved_path_(qgetenv("PATH")) {
    qputenv("PATH", QFile::encodeName(dir_.path()) + ":" + saved_path_);
  }
  ~StandInTools() { qputenv("PATH", saved_path_); }
  void add(const QString& name, const QByteArray& script) {
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + script);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

 private:
  QTemporaryDir dir_;
  QByteArray saved_path_;
};

// A window that notes how long a posted key and an asked-for repaint took to be answered.
class Watched : public QWidget {
 public:
  Watched() {
    resize(300, 200);
    clock_.start();
  }
  // Posts a key and asks for a repaint, unless the last ones are still unanswered.
  void poke() {
    if (key_posted_ < 0) {
      key_posted_ = clock_.elapsed();
      QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    }
    if (paint_asked_ < 0) {
      paint_asked_ = clock_.elapsed();
      update();
    }
  }
  // The longest time a key or a repaint waited (still waiting counts up to now).
  qint64 longest() const {
    qint64 most = std::max(longest_key_, longest_paint_);
    if (key_posted_ >= 0) most = std::max(most, clock_.elapsed() - key_posted_);
    if (paint_asked_ >= 0) most = std::max(most, clock_.elapsed() - paint_asked_);
    return most;
  }
  int keys = 0;
  int paints = 0;

 protected:
  void keyPressEvent(QKeyEvent*) override {
    ++keys;
    if (key_posted_ >= 0) longest_key_ = std::max(longest_key_, clock_.elapsed() - key_posted_);
    key_posted_ = -1;
  }
  void paintEvent(QPaintEvent*) override {
    ++paints;
    if (paint_asked_ >= 0) longest_paint_ = std::max(longest_paint_, clock_.elapsed() - paint_asked_);
    paint_asked_ = -1;
  }

 private:
  QElapsedTimer clock_;
  qint64 key_posted_ = -1, paint_asked_ = -1;
  qint64 longest_key_ = 0, longest_paint_ = 0;
};

QWidget* wait_note() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(kWaitNoteName) && w->isVisible()) return w;
  return nullptr;
}

// Longest a key or repaint may wait while a 3 s tool runs: far under the wait itself. The
// sanitizer build on a busy machine takes up to about twice the plain build's 750 ms for one
// turn of the event loop; half the wait still tells a window that answers from one held by it.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kAnsweringMs = 1500;
#else
constexpr qint64 kAnsweringMs = 750;
#endif

struct Seen {
  qint64 elapsed_ms = 0;
  qint64 longest_ms = 0;
  int keys = 0, paints = 0;
  bool busy_cursor = false;
  QString note;
};

// Runs `ask` (which waits for a stand-in tool) while a window is poked every 50 ms.
Seen while_waiting(const std::function<void()>& ask) {
  Watched w;
  w.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
  // Its first paint done, so the repaints counted below are the ones asked for.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.paints > 0; }, 5000));
  Seen seen;
  QTimer poker;
  QObject::connect(&poker, &QTimer::timeout, [&] {
    w.poke();
    if (const QCursor* c = QApplication::overrideCursor(); c && c->shape() == Qt::BusyCursor) seen.busy_cursor = true;
    if (QWidget* note = wait_note())
      if (auto* label = note->findChild<QLabel*>()) seen.note = label->text();
  });
  poker.start(50);
  QElapsedTimer clock;
  clock.start();
  const int keys_before = w.keys, paints_before = w.paints;
  w.poke();  // a key and a repaint are waiting as the question starts
  ask();
  seen.elapsed_ms = clock.elapsed();
  seen.longest_ms = w.longest();
  seen.keys = w.keys - keys_before;
  seen.paints = w.paints - paints_before;
  poker.stop();
  return seen;
}

}  // namespace

TEST(SlowTools, PrintServiceStatusKeepsTheWindowAnswering) {
  StandInTools tools;
  tools.add(QStringLiteral("lpstat"),
            "sleep 3\n"
            "case \"$1\" in\n"
            "  -a) echo \"$2 not accepting requests since Sat 12 Dec 2026\" ;;\n"
            "  -p) echo \"printer $2 disabled since Sat 12 Dec 2026 -\" ;;\n"
            "esac\n");
  set_printer_queues(nullptr);  // the system's queues, which ask the stand-in
  bool accepting = true;
  const Seen seen = while_waiting([&] { accepting = printer_queues().accepting(QStringLiteral("Office")); });
  EXPECT_FALSE(accepting);  // the answer is read as before
  EXPECT_GE(seen.elapsed_ms, 2900);
  // A window held by the wait would leave a key unanswered for the whole 3 s; one that keeps
  // answering does so within a poke or two, though a loaded machine (the whole suite running
  // at once) can stretch that past 100 ms. The bound tells the two apart without timing the
  // machine; the counts below say it answered all along.
  EXPECT_LT(seen.longest_ms, kAnsweringMs);
  EXPECT_GE(seen.keys, 20);
  EXPECT_GE(seen.paints, 20);
  EXPECT_TRUE(seen.busy_cursor);
  EXPECT_EQ(seen.note, QStringLiteral("正在等待打印服务应答……"));
  // Once answered, the wait is no longer shown.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(wait_note(), nullptr);
}

TEST(SlowTools, DesktopFileTypesKeepTheWindowAnswering) {
  StandInTools tools;
  tools.add(QStringLiteral("xdg-mime"),
            "sleep 3\n"
            "case \"$2\" in\n"
            "  filetype) echo application/vnd.ms-excel ;;\n"
            "  default) echo calc.desktop ;;\n"
            "esac\n");
  QtShellService shell;
  shell.opener = QStringLiteral("true");  // an opener that says it opened the file
  bool opened = false;
  const Seen seen = while_waiting([&] { opened = shell.open_document("/tmp/报表.xls"); });
  EXPECT_TRUE(opened);  // both answers were read
  EXPECT_GE(seen.elapsed_ms, 5900);  // two questions of 3 s each
  EXPECT_LT(seen.longest_ms, kAnsweringMs);
  EXPECT_GE(seen.keys, 40);
  EXPECT_TRUE(seen.busy_cursor);
  EXPECT_EQ(seen.note, QStringLiteral("正在向桌面查询打开文件的程序……"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(wait_note(), nullptr);
}

// A tool that answers at once shows no wait at all; one that never answers is given up
// after its time.
TEST(SlowTools, QuickToolShowsNoWaitAndAHungOneIsGivenUp) {
  StandInTools tools;
  tools.add(QStringLiteral("quick"), "echo fine\n");
  tools.add(QStringLiteral("hung"), "exec sleep 30\n");
  const Seen quick = while_waiting([] {
    const ToolAnswer a = run_tool(QStandardPaths::findExecutable(QStringLiteral("quick")), {}, QStringLiteral("等"));
    EXPECT_TRUE(a.answered);
    EXPECT_EQ(a.exit_code, 0);
    EXPECT_EQ(a.output, QByteArray("fine\n"));
  });
  EXPECT_FALSE(quick.busy_cursor);
  EXPECT_TRUE(quick.note.isEmpty());
  QElapsedTimer clock;
  clock.start();
  const ToolAnswer hung = run_tool(QStandardPaths::findExecutable(QStringLiteral("hung")), {}, QStringLiteral("等"), 500);
  EXPECT_FALSE(hung.answered);
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
