// Another program a window asks and waits for (the print service's status tool, the
// desktop's file-type tool). It runs while the windows keep painting and answering keys
// and the mouse; when it has not answered after a moment the program shows that it waits:
// a busy cursor and a small note saying what for, both gone when the answer comes.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace wb {

// What a tool answered.
struct ToolAnswer {
  bool answered = false;  // it ended by itself within the time allowed
  int exit_code = -1;
  QByteArray output;  // its standard output
};

// How long a tool runs unnoticed before the wait is shown, milliseconds.
inline constexpr int kWaitShownAfterMs = 300;
// The object name of the note shown while waiting (tests find it by it).
inline constexpr const char* kWaitNoteName = "wait_note";

// Runs `program` with `args` and waits for it in an event loop, at most `timeout_ms`; one
// that does not end in time is killed (not answered). `waiting_for` is the note's text.
ToolAnswer run_tool(const QString& program, const QStringList& args, const QString& waiting_for,
                    int timeout_ms = 5000,
                    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

}  // namespace wb
