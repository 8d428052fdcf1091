#include "platform/tool_wait.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace wb {
namespace {

// A small frameless note near the bottom of the active window (else of a window shown, else
// of the screen): the text and a running bar. It never takes the focus, so keys keep going to
// the window.
QWidget* make_wait_note(const QString& text) {
  auto* note = new QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  note->setObjectName(QString::fromLatin1(kWaitNoteName));
  note->setAttribute(Qt::WA_ShowWithoutActivating);
  note->setFrameStyle(QFrame::Box | QFrame::Plain);
  auto* layout = new QVBoxLayout(note);
  layout->addWidget(new QLabel(text, note));
  auto* bar = new QProgressBar(note);
  bar->setRange(0, 0);  // no end known: the bar runs
  bar->setTextVisible(false);
  layout->addWidget(bar);
  note->adjustSize();
  const QWidget* over = QApplication::activeWindow();
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (!over && w->isVisible() && w->windowType() == Qt::Window) over = w;
  QRect room;
  if (over) room = over->frameGeometry();
  else if (const QScreen* s = QApplication::primaryScreen()) room = s->availableGeometry();
  if (room.isValid())
    note->move(room.center().x() - note->width() / 2, room.bottom() - note->height() - room.height() / 8);
  note->show();
  return note;
}

}  // namespace

ToolAnswer run_tool(const QString& program, const QStringList& args, const QString& waiting_for, int timeout_ms,
                    const QProcessEnvironment& env) {
  ToolAnswer answer;
  QProcess p;
  p.setProcessEnvironment(env);
  QEventLoop loop;
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&p, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) loop.quit();
  });
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  // The wait is shown only when it lasts: a tool that answers at once shows nothing.
  QPointer<QWidget> note;
  bool cursor_set = false;
  QTimer shown;
  shown.setSingleShot(true);
  QObject::connect(&shown, &QTimer::timeout, [&] {
    QApplication::setOverrideCursor(Qt::BusyCursor);  // busy, yet the windows still take clicks
    cursor_set = true;
    note = make_wait_note(waiting_for);
  });
  p.start(program, args);
  limit.start(timeout_ms);
  shown.start(kWaitShownAfterMs);
  if (p.state() != QProcess::NotRunning || p.error() != QProcess::FailedToStart) loop.exec();
  shown.stop();
  if (cursor_set) QApplication::restoreOverrideCursor();
  delete note.data();
  if (p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished(1000);  // a killed process ends at once
    return answer;
  }
  if (p.error() == QProcess::FailedToStart || p.exitStatus() != QProcess::NormalExit) return answer;
  answer.answered = true;
  answer.exit_code = p.exitCode();
  answer.output = p.readAllStandardOutput();
  return answer;
}

}  // namespace wb
