// A printer canvas over a printer that prints several jobs: each job is drawn as the first
// was, whatever the paint engine kept from the job before.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>

#include "core/printing/print_state.h"
#include "platform/qt_canvas.h"
#include "platform/system_printer.h"
#include "print_test_helpers.h"
#include "ui_fakes.h"

using namespace wb;

namespace {

// The page content of a PDF written by Qt's PDF engine, its streams inflated.
QByteArray pdf_content(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = f.readAll();
  QByteArray out;
  qsizetype at = 0;
  while ((at = data.indexOf("stream\n", at)) >= 0) {
    const qsizetype start = at + 7;
    const qsizetype end = data.indexOf("endstream", start);
    if (end < 0) break;
    if (static_cast<unsigned char>(data.at(start)) != 0x78) {  // not a zlib stream
      at = end;
      continue;
    }
    // qUncompress takes zlib data behind its expected size, four bytes big-endian.
    QByteArray packed("\x00\x10\x00\x00", 4);
    packed += data.mid(start, end - start);
    out += qUncompress(packed);
    at = end;
  }
  return out;
}

}  // namespace

TEST(PrinterCanvas, EveryJobIsDrawnAsTheFirst) {
  test::TempProgramFolder tmp;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  PrinterCanvas canvas(&printer);
  QStringList files;
  for (const char* name : {"one.pdf", "two.pdf"}) {
    files << QString::fromStdString((tmp.path() / name).string());
    printer.setOutputFileName(files.back());
    canvas.reset_drawing_state();
    canvas.print_at(10, 10, "副本");           // black: the default pen
    canvas.line(10, 30, 100, 30, kBlue);     // the job ends in another colour
    canvas.end_doc();
  }
  const QByteArray first = pdf_content(files[0]);
  const QByteArray second = pdf_content(files[1]);
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(first, second);
}

// The page handed over for each paper code and orientation, to a printer (its margins kept)
// and to the program's own PDF (none), is the sheet the printouts lay their pages out on.
// Fan-fold is the wide sheet whichever orientation its printout sets.
TEST(PrinterCanvas, PageHandedOverIsTheSheetOfThePaperAndOrientation) {
  test::TempProgramFolder tmp;
  const PrinterSettings before = current_printer();
  struct Case {
    std::int16_t code, orientation;
    double width_mm, height_mm;
  };
  const Case cases[] = {{kPaperA3, kPortrait, 297, 420},        {kPaperA4, kPortrait, 210, 297},
                        {kPaperA4, kLandscape, 297, 210},       {kPaperB4, kLandscape, 354, 250},
                        {kPaperB5, kPortrait, 182, 257},        {kPaperFanfoldUS, kPortrait, 377.825, 279.4},
                        {kPaperFanfoldUS, kLandscape, 377.825, 279.4}};
  int n = 0;
  for (const Case& c : cases) {
    for (const bool one_file : {false, true}) {
      SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.orientation) + (one_file ? " PDF" : " printer"));
      current_printer().paper_code = c.code;
      current_printer().orientation = c.orientation;
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      const QString file = QString::fromStdString((tmp.path() / (std::to_string(++n) + ".pdf")).string());
      printer.setOutputFileName(file);
      {
        SessionPrinterCanvas canvas(&printer, one_file);
        canvas.print_at(10, 10, "页");
        const QRectF page = printer.pageLayout().fullRect(QPageLayout::Millimeter);
        EXPECT_NEAR(page.width(), c.width_mm, 0.5);
        EXPECT_NEAR(page.height(), c.height_mm, 0.5);
        canvas.finish();
      }
      const QList<QSizeF> boxes = test::pdf_media_boxes(file);
      ASSERT_EQ(boxes.size(), 1);
      EXPECT_NEAR(boxes[0].width(), c.width_mm * 72 / 25.4, 1);
      EXPECT_NEAR(boxes[0].height(), c.height_mm * 72 / 25.4, 1);
    }
  }
  current_printer() = before;
}
