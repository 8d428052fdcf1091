// Helpers of the printing window tests: acting on the print dialog while a caller waits
// for it, and reading a printed PDF back.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <vector>

#include "platform/print_dialog.h"
#include "platform/system_printer.h"

namespace wb::test {

// Runs `act` on the dialog once the caller is waiting for it (inside its event loop).
inline void when_dialog_waits(std::function<void(PrintDlg&)> act) {
  QTimer::singleShot(0, [act] { act(PrintDlg::instance()); });
}

// Sheets of a PDF written by Qt's PDF engine: one "/Type /Page" dictionary line per sheet.
inline int pdf_pages(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray data = f.readAll();
  int n = 0;
  for (const QByteArray& line : data.split('\n'))
    if (line.trimmed() == "/Type /Page") ++n;
  return n;
}

// Page sizes in points ("/MediaBox [0 0 w h]"), in file order.
inline QList<QSizeF> pdf_media_boxes(const QString& path) {
  QFile f(path);
  QList<QSizeF> out;
  if (!f.open(QIODevice::ReadOnly)) return out;
  const QString text = QString::fromLatin1(f.readAll());
  static const QRegularExpression re(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
  auto it = re.globalMatch(text);
  while (it.hasNext()) {
    auto m = it.next();
    out.push_back(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
  }
  return out;
}

// The sheets of a PDF as pdftoppm renders them, in grey at `dpi` dots per inch.
inline std::vector<QImage> rendered_sheets(const QString& pdf, int dpi) {
  QTemporaryDir dir;
  QProcess p;
  p.start(QStringLiteral("pdftoppm"),
          {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), pdf, dir.filePath(QStringLiteral("s"))});
  EXPECT_TRUE(p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
      << "pdftoppm " << pdf.toStdString() << ": " << p.readAllStandardError().toStdString();
  std::vector<QImage> out;
  for (const QString& f : QDir(dir.path()).entryList({QStringLiteral("s-*.pgm")}, QDir::Files, QDir::Name))
    out.push_back(QImage(dir.filePath(f)).convertToFormat(QImage::Format_Grayscale8));
  return out;
}

}  // namespace wb::test
