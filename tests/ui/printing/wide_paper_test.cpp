// The printouts whose paper box offers fan-fold paper (the card library's marked cards and
// the level report), printed from their windows into the program's own PDF with each paper
// and each orientation of the dialog: every sheet is the page its layout is made for, and
// nothing of the report reaches the sheet's right or bottom edge, where a page too narrow
// or too short would cut it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "core/level/synthetic_level.h"
#include "core/printing/print_test_util.h"
#include "platform/grid.h"
#include "print_test_helpers.h"
#include "ui/level/level_display.h"
#include "ui/workbench/rod_eng_map_display.h"
#include "ui_fakes.h"

namespace wb {
namespace {

constexpr double kPointsPerMm = 72 / 25.4;

// The right-most and lowest inked pixel of a grey sheet (-1 when it is blank).
QPoint ink_extent(const QImage& sheet) {
  QPoint far(-1, -1);
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x)
      if (sheet.constScanLine(y)[x] < 200) far = QPoint(std::max(far.x(), x), y);
  return far;
}

enum class Paper { A4, Fanfold };

// A printout that offers fan-fold paper, set up with enough marked records to fill a sheet's
// right-most column and bottom row on either paper; `print` answers the dialog with the paper
// and orientation and gives the window's print command.
class WidePaperPrintout {
 public:
  virtual ~WidePaperPrintout() = default;
  virtual void print() = 0;
  QString print_to(const QString& pdf, Paper paper, bool landscape) {
    fakes.files.answers = {pdf.toStdString()};
    test::when_dialog_waits([=](PrintDlg& d) {
      d.Combo3->setCurrentIndex(paper == Paper::A4 ? 0 : 1);
      (landscape ? d.Option1 : d.Option2)->setChecked(true);
      QTest::mouseClick(d.Command1, Qt::LeftButton);
    });
    print();
    return pdf;
  }
  test::ScopedFakeServices fakes;
};

// Eight cards fill an A4 sheet (2 x 4) and reach a fan-fold sheet's fourth column.
class CardPrintout : public WidePaperPrintout {
 public:
  CardPrintout() : tmp("wide_paper_cards") {
    std::vector<SgtRecord> cards;
    for (int i = 1; i <= 8; ++i) cards.push_back(print_test::make_card("C" + std::to_string(i), 250, 3000, 5000, 1000));
    tmp.write_library("Sgt.dat", cards);
    w = std::make_unique<RodEngMapDisplay>(tmp.prog);
    w->show();
    w->st.frame2_caption = "功图数据主库";
    w->sync_to_widgets();
    w->Load_Grid_Dat_sgt(tmp.prog.sys() / "Sgt.dat");
    for (int r = 1; r <= 8; ++r) {
      w->Grid1->set_row(r);
      w->Grid1_DblClick(r, 0);
    }
  }
  void print() override { w->print_marked_command(); }
  print_test::TempProgram tmp;
  std::unique_ptr<RodEngMapDisplay> w;
};

// Three tests fill a fan-fold sheet's three places (two on A4, the third on a second sheet).
class LevelPrintout : public WidePaperPrintout {
 public:
  LevelPrintout() {
    folder.create_folders();
    EXPECT_TRUE(write_level_template(folder.sys() / kLevelTemplateFile));
    for (int i = 1; i <= 3; ++i) {
      SyntheticLevelParams p;
      p.well_name = "示范井" + std::to_string(i);
      p.seed = static_cast<std::uint32_t>(i);
      EXPECT_TRUE(write_synthetic_level_test(folder.data() / u8path(p.well_name + ".y01"), p));
    }
    w = std::make_unique<LevelDisplay>(folder);
    w->show();
    for (int i = 1; i <= 3; ++i) {
      w->File1->set_file_name(QString::fromStdString("示范井" + std::to_string(i) + ".y01"));
      w->File1_Click();
      w->Command2->click();
    }
    for (int r = 1; r <= 3; ++r) {
      w->Grid1->set_row(r);
      w->Grid1_DblClick();
    }
    EXPECT_EQ(w->marked_records(), (std::vector<std::int16_t>{1, 2, 3}));
  }
  void print() override { w->Command6_Click(); }
  test::TempProgramFolder tmp;
  ProgramFolder folder{tmp.path()};
  std::unique_ptr<LevelDisplay> w;
};

// The page of each printout, paper and orientation. The card sheet on A4 is portrait and the
// level report's landscape, whatever the dialog shows; fan-fold is the sheet 14 7/8 in wide and
// 11 in high under either orientation: the card sheet's four columns reach 342.6 mm from its
// left edge and the level report 349.9 mm.
TEST(WidePaper, EverySheetIsThePageItsPrintoutIsLaidOutFor) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<WidePaperPrintout>()> make;
    Paper paper;
    bool landscape;
    double width_mm, height_mm;
    int sheets;
  };
  const auto cards = [] { return std::unique_ptr<WidePaperPrintout>(new CardPrintout); };
  const auto level = [] { return std::unique_ptr<WidePaperPrintout>(new LevelPrintout); };
  const Case cases[] = {
      {"cards A4 纵向", cards, Paper::A4, false, 210, 297, 1},
      {"cards A4 横向", cards, Paper::A4, true, 210, 297, 1},
      {"cards fan-fold 纵向", cards, Paper::Fanfold, false, 377.825, 279.4, 1},
      {"cards fan-fold 横向", cards, Paper::Fanfold, true, 377.825, 279.4, 1},
      {"level A4 纵向", level, Paper::A4, false, 297, 210, 2},
      {"level A4 横向", level, Paper::A4, true, 297, 210, 2},
      {"level fan-fold 纵向", level, Paper::Fanfold, false, 377.825, 279.4, 1},
      {"level fan-fold 横向", level, Paper::Fanfold, true, 377.825, 279.4, 1},
  };
  PrintSession::force_pdf() = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintDlg::destroy();
    current_printer() = PrinterSettings{};
    std::unique_ptr<WidePaperPrintout> printout = c.make();
    QTemporaryDir dir;
    const QString pdf = printout->print_to(dir.filePath(QStringLiteral("sheet.pdf")), c.paper, c.landscape);
    EXPECT_TRUE(printout->fakes.messages.shown.empty()) << printout->fakes.messages.shown.front().text;
    if (const QByteArray keep = qgetenv("WB_PRINT_PDF_DIR"); !keep.isEmpty()) {
      const QString copy = QString::fromLocal8Bit(keep) + "/" + QString::fromUtf8(c.name) + ".pdf";
      QFile::remove(copy);
      QFile::copy(pdf, copy);
    }
    const QList<QSizeF> boxes = test::pdf_media_boxes(pdf);
    ASSERT_EQ(boxes.size(), c.sheets);
    for (const QSizeF& box : boxes) {
      EXPECT_NEAR(box.width(), c.width_mm * kPointsPerMm, 1);
      EXPECT_NEAR(box.height(), c.height_mm * kPointsPerMm, 1);
    }
    // Five millimetres along the right and bottom edges stay white.
    const int band = static_cast<int>(5 * kPointsPerMm);
    const std::vector<QImage> pages = test::rendered_sheets(pdf, 72);  // a pixel a point
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(c.sheets));
    for (const QImage& page : pages) {
      const QPoint far = ink_extent(page);
      EXPECT_GE(far.x(), 0);
      EXPECT_LT(far.x(), page.width() - band);
      EXPECT_LT(far.y(), page.height() - band);
    }
  }
  PrintSession::force_pdf() = false;
  PrintDlg::destroy();
}

}  // namespace
}  // namespace wb
