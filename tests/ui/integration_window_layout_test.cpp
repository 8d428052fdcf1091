// The windows as a new user first sees them on the sample test 示范井1: each fits the screen
// it opens on, with every control inside the window or inside a part that scrolls, and the
// boxes holding the test time show all of it. ctest runs this on the default screen, on a
// 1366 x 768 laptop screen and on a 1600 x 1000 screen at 150 % (QT_SCALE_FACTOR=1.5: 1067 x
// 667 logical pixels).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "core/design/engine/rod_design_record.h"
#include "core/design/workbench/design_records.h"
#include "core/records/gt_ym_record.h"
#include "core/storage/durable_file.h"
#include "integration_fixture.h"
#include "platform/file_browser.h"
#include "platform/grid.h"
#include "platform/print_dialog.h"
#include "ui/balance/balance_analysis.h"
#include "ui/balance/balance_print.h"
#include "ui/design/pic_show.h"
#include "ui/design/rod_design.h"
#include "ui/diagnosis/well_diagnosis.h"
#include "ui/efficiency/sys_effi_analysis.h"
#include "ui/level/level_display.h"
#include "platform/screen_fit.h"
#include "ui/printing/print_preview.h"
#include "ui/statistics/sys_effi_assemble.h"
#include "ui/workbench/rod_eng_map_display.h"

namespace wb {
namespace {

using test::Workbench;

// True when the box shows its whole text without scrolling it.
bool shows_whole(const QLineEdit* e) {
  const QString text = e->text();
  return !text.isEmpty() && e->fontMetrics().horizontalAdvance(text) <= e->contentsRect().width() - 4;
}

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The window lies on the screen, and each control shown in it lies on the screen: inside the
// window, in a part that scrolls (it is cut by the part's edge), or beyond the window's edge
// where widening the window, within the screen, shows it.
void expect_fits(QWidget* w, const char* name) {
  SCOPED_TRACE(name);
  ASSERT_NE(w, nullptr);
  w->show();
  QApplication::processEvents();
  const QRect screen = available();
  const QRect frame = w->frameGeometry();
  EXPECT_TRUE(screen.contains(frame)) << "window " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height() << " on " << screen.width() << "x" << screen.height();
  const QRect inside = w->rect();
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (c->isWindow() || !c->isVisibleTo(w)) continue;
    QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
    for (const QWidget* p = c->parentWidget(); p && p != w; p = p->parentWidget())
      r &= QRect(p->mapTo(w, QPoint(0, 0)), p->size());
    if (r.isEmpty() || inside.contains(r)) continue;
    const QRect on_screen = r.translated(w->geometry().topLeft());
    const QSize widened = inside.united(r).size();
    EXPECT_TRUE(screen.contains(on_screen) && widened.width() <= w->maximumWidth() &&
                widened.height() <= w->maximumHeight())
        << c->metaObject()->className() << " " << c->objectName().toStdString() << " at " << on_screen.x() << ","
        << on_screen.y() << " " << r.width() << "x" << r.height() << " on " << screen.width() << "x"
        << screen.height();
  }
}

TEST(WindowLayout, EveryWindowFitsTheScreen) {
  Workbench b;
  expect_fits(b.main.get(), "main");
  const std::pair<int, AnalysisWindow> windows[] = {{1, AnalysisWindow::Balance},
                                                    {9, AnalysisWindow::Efficiency},
                                                    {11, AnalysisWindow::Level},
                                                    {14, AnalysisWindow::Diagnosis}};
  for (const auto& [button, which] : windows) {
    b.main->Image1_Click(button);
    expect_fits(b.main->analysis_window(which), std::to_string(button).c_str());
  }
  auto* bal = dynamic_cast<BalanceAnalysis*>(b.main->analysis_window(AnalysisWindow::Balance));
  ASSERT_NE(bal, nullptr);
  bal->prt_grid();
  expect_fits(bal->print_window(), "balance print");
  expect_fits(show_sys_effi_assemble(b.prog), "statistics");
  auto& design = design::RodDesign::instance(b.prog);
  design.show();  // lists its wells as it opens
  QApplication::processEvents();
  expect_fits(&design, "design");
  design::PicShow curves(b.prog, [&design] { return &design.st; });
  expect_fits(&curves, "design curves");
  expect_fits(PrintPreview::show_preview(), "print preview");
  PrintPreview::current()->close();
  QApplication::processEvents();
  b.main->Command1_Click();  // the waveform report's preview
  expect_fits(PrintPreview::current(), "waveform preview");
  {
    // It opens in the middle of the available area, its frame included, wherever a window
    // manager would have put it.
    const QRect frame(PrintPreview::current()->pos(), PrintPreview::current()->size() + kWindowFrameAllowance);
    const QRect screen = available();
    EXPECT_TRUE(screen.contains(frame));
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
  }
  expect_fits(&PrintDlg::instance(), "print dialog");
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) w->hide();
}

// The windows a window manager would place partly off a small screen open placed, their frame
// included, on the available area; the statistics window as wide as its table where the screen
// has room, else as wide as the screen, and as tall as the screen. Its last column, 系统效率,
// is in view beside the fixed 序号 and 井号, also after a reload; on a 1920 px screen the whole
// table is.
TEST(WindowLayout, WindowsOpenPlacedOnTheScreen) {
  Workbench b;
  for (int button : {1, 9, 11, 14}) b.main->Image1_Click(button);
  SysEffiAssemble* stats = show_sys_effi_assemble(b.prog);
  const std::pair<QWidget*, const char*> windows[] = {
      {b.main->analysis_window(AnalysisWindow::Balance), "counterbalance"},
      {b.main->analysis_window(AnalysisWindow::Efficiency), "efficiency"},
      {b.main->analysis_window(AnalysisWindow::Level), "level"},
      {b.main->analysis_window(AnalysisWindow::Diagnosis), "diagnosis"},
      {stats, "statistics"}};
  const QRect screen = available();
  for (const auto& [w, name] : windows) {
    SCOPED_TRACE(name);
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    const QRect frame(w->pos(), w->size() + kWindowFrameAllowance);
    EXPECT_TRUE(w->testAttribute(Qt::WA_Moved));
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height() << " on " << screen.width() << "x" << screen.height();
  }
  Grid* grid = stats->Grid1;
  const int last = grid->cols() - 1;
  ASSERT_EQ(last, stat_col::kSystemEffi);
  const bool whole_table = grid->columnViewportPosition(0) == 0 &&
                           grid->columnViewportPosition(last) + grid->columnWidth(last) <= grid->viewport()->width();
  EXPECT_TRUE(whole_table || stats->width() + kWindowFrameAllowance.width() == screen.width()) << stats->width();
  if (screen.width() >= 1920) {
    EXPECT_TRUE(whole_table);
  }
  EXPECT_EQ(stats->height() + kWindowFrameAllowance.height(), screen.height());
  for (const char* when : {"opened", "reloaded"}) {
    SCOPED_TRACE(when);
    if (std::string(when) == "reloaded") stats->Form_Load();
    QApplication::processEvents();
    const int fixed = grid->columnWidth(stat_col::kNumber) + grid->columnWidth(stat_col::kWell);
    const int left = grid->columnViewportPosition(last);
    EXPECT_GE(left, fixed);
    EXPECT_LE(left + grid->columnWidth(last), grid->viewport()->width())
        << "系统效率 ends at " << left + grid->columnWidth(last) << " of " << grid->viewport()->width();
  }
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) w->hide();
}

// The counterbalance window's report selection ("平衡分析打印") opens placed by itself, its frame
// on the screen and clear of the buttons it came from: 保存, 打印 and 退出 stay in reach.
TEST(WindowLayout, TheReportSelectionOpensClearOfTheCounterbalanceButtons) {
  Workbench b;
  b.main->Image1_Click(1);
  auto* bal = dynamic_cast<BalanceAnalysis*>(b.main->analysis_window(AnalysisWindow::Balance));
  ASSERT_NE(bal, nullptr);
  QApplication::processEvents();
  bal->Cmd_Prnt->click();
  QApplication::processEvents();
  QWidget* print = bal->print_window();
  ASSERT_NE(print, nullptr);
  ASSERT_TRUE(print->isVisible());
  // Placed by the window itself, not left to a window manager.
  EXPECT_TRUE(print->testAttribute(Qt::WA_Moved));
  const QRect frame(print->pos(), print->size() + kWindowFrameAllowance);
  const QRect screen = available();
  EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
                                      << " on " << screen.width() << "x" << screen.height();
  for (const QPushButton* button : {bal->Cmd_Save, bal->Cmd_Prnt, bal->ReturnCMD}) {
    const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_FALSE(frame.intersects(at)) << button->text().toStdString() << " at " << at.x() << "," << at.y()
                                       << " under the frame " << frame.x() << "," << frame.y() << " " << frame.width()
                                       << "x" << frame.height();
  }
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) w->hide();
}

// Texts the controls must show whole: the end of the counterbalance library's path (its folder
// and file), the line-loss view's correlation coefficient with all its digits; and the
// statistics window's controls inside their frame, below its caption and above the table.
TEST(WindowLayout, TextsAndControlsAreNotCut) {
  Workbench b;
  b.main->Image1_Click(1);
  auto* bal = dynamic_cast<BalanceAnalysis*>(b.main->analysis_window(AnalysisWindow::Balance));
  ASSERT_NE(bal, nullptr);
  QApplication::processEvents();
  const QString lib = bal->Text3->text();
  const QString tail = QStringLiteral("/sys/phfx.dat");
  ASSERT_TRUE(lib.endsWith(tail)) << lib.toStdString();
  EXPECT_LE(bal->Text3->fontMetrics().horizontalAdvance(tail), bal->Text3->contentsRect().width() - 4)
      << bal->Text3->width();
  bal->hide();

  b.main->Image1_Click(5);  // the line-loss view
  QApplication::processEvents();
  ASSERT_TRUE(b.main->R_iu->text().startsWith(QStringLiteral("-0."))) << b.main->R_iu->text().toStdString();
  EXPECT_TRUE(shows_whole(b.main->R_iu)) << b.main->R_iu->text().toStdString() << " in " << b.main->R_iu->width();

  SysEffiAssemble* stats = show_sys_effi_assemble(b.prog);
  QApplication::processEvents();
  const QRect inside = stats->Frame2->contentsRect();
  for (QWidget* c : stats->Frame2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    SCOPED_TRACE(c->metaObject()->className());
    EXPECT_TRUE(inside.contains(c->geometry())) << c->y() << " in " << inside.y() << ".." << inside.bottom();
  }
  EXPECT_FALSE(stats->Frame2->geometry().intersects(stats->Grid1->geometry()));
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) w->hide();
}

TEST(WindowLayout, TestTimesAreShownWhole) {
  Workbench b;
  QLineEdit* main_date = b.main->Text1[appended_box::kTestDate];
  ASSERT_EQ(main_date->text(), QStringLiteral("200605121430"));
  EXPECT_TRUE(shows_whole(main_date)) << main_date->width();

  b.main->Image1_Click(1);
  auto* bal = dynamic_cast<BalanceAnalysis*>(b.main->analysis_window(AnalysisWindow::Balance));
  ASSERT_NE(bal, nullptr);
  ASSERT_EQ(bal->Comb_TestTime->currentText(), QStringLiteral("200605121430"));
  EXPECT_TRUE(shows_whole(bal->Comb_TestTime->lineEdit())) << bal->Comb_TestTime->lineEdit()->width();

  b.main->Image1_Click(9);
  auto* effi = dynamic_cast<SysEffiAnalysis*>(b.main->analysis_window(AnalysisWindow::Efficiency));
  ASSERT_NE(effi, nullptr);
  QLineEdit* date = effi->Text1[23];
  ASSERT_EQ(date->text(), QStringLiteral("200605121430"));
  EXPECT_TRUE(shows_whole(date));

  // The level library's test date, in its column of the list, once the sample level test is saved.
  b.main->Image1_Click(11);
  auto* level = dynamic_cast<LevelDisplay*>(b.main->analysis_window(AnalysisWindow::Level));
  ASSERT_NE(level, nullptr);
  level->File1->set_file_name(QStringLiteral("示范井1.y01"));
  level->File1_Click();
  level->Command2->click();
  QApplication::processEvents();
  Grid* list = level->Grid1;
  const int col = LevelDisplay::kColDate;
  const QString test_date = list->text(1, col);
  ASSERT_EQ(test_date.size(), 12);
  const int right = list->columnViewportPosition(col) + list->columnWidth(col);
  EXPECT_GE(list->columnWidth(col), list->fontMetrics().horizontalAdvance(test_date) + 4);
  EXPECT_LE(right, list->viewport()->width()) << "column ends at " << right << " of " << list->viewport()->width();
}

// A window that needs more room than the screen has scrolls only the way the screen lacks it:
// the main window, taller than a laptop screen but narrower than it, shows its whole width
// with 退 出 at its right end, and no sideways scroll bar.
TEST(WindowLayout, TheMainWindowScrollsOnlyTheWayTheScreenLacksRoom) {
  Workbench b;
  RodEngMapDisplay* w = b.main.get();
  QApplication::processEvents();
  auto* area = w->findChild<QScrollArea*>(QStringLiteral("screen_fit_scroll"));
  QWidget* content = area ? area->widget() : w->centralWidget();
  ASSERT_NE(content, nullptr);
  const int bar = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w);
  if (content->minimumSizeHint().width() + bar > available().width() - kWindowFrameAllowance.width())
    GTEST_SKIP() << "the screen is narrower than the main window's layout";
  if (area) {
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0)
        << "window " << w->width() << " for a layout of " << content->minimumSizeHint().width();
  }
  QWidget* shown = area ? area->viewport() : static_cast<QWidget*>(w);
  const QRect quit(w->Command2->mapTo(shown, QPoint(0, 0)), w->Command2->size());
  EXPECT_TRUE(shown->rect().contains(quit)) << "退 出 at " << quit.x() << ".." << quit.right() << " of "
                                            << shown->width();
}

// The drop-down lists a filter or a well is picked from: each row at least as tall as the
// glyphs of its item, and below the row above, so that no item's top is hidden under it.
TEST(WindowLayout, DropDownRowsHoldTheirGlyphs) {
  Workbench b;
  std::vector<std::uint8_t> lib;
  for (const char* block : {"采油一队", "采油二队"}) {
    GtYmRecord r;
    r.well_name = "示范井1";
    r.block_unit = block;
    r.vals[kValTestDate] = "20060512";
    const auto e = r.encode();
    lib.insert(lib.end(), e.begin(), e.end());
  }
  ASSERT_TRUE(write_file_atomic(gt_ym_path(b.prog), lib));
  std::vector<std::uint8_t> designs;
  for (const char* well : {"示范井1", "示范井2"}) {
    design::RodDesignRecord r;
    design::set_field_text(r.well_name, well);
    design::set_field_text(r.design_date, "20060520");
    const auto e = r.encode();
    designs.insert(designs.end(), e.begin(), e.end());
  }
  ASSERT_TRUE(write_file_atomic(design::design_record_path(b.prog), designs));
  b.main->Image1_Click(14);
  WellDiagnosis* diag = WellDiagnosis::existing();
  ASSERT_NE(diag, nullptr);
  auto stats = std::make_unique<SysEffiAssemble>(b.prog);
  stats->show();
  stats->Combo1->setCurrentIndex(stats->Combo1->findText(QStringLiteral("单元号")));
  stats->Combo1_Click();
  auto& design = design::RodDesign::instance(b.prog);
  design.show();  // lists its wells as it opens
  QApplication::processEvents();
  const std::pair<QComboBox*, const char*> lists[] = {{stats->Combo1, "statistics 字段"},
                                                      {stats->Combo2, "statistics 数值"},
                                                      {diag->Comb_WellName, "diagnosis 井号"},
                                                      {design.JName_Comb, "design 井号"}};
  for (const auto& [box, name] : lists) {
    SCOPED_TRACE(name);
    ASSERT_GT(box->count(), 0);
    box->window()->show();
    box->showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(view->isVisible());
    int below = std::numeric_limits<int>::min();
    for (int i = 0; i < box->count(); ++i) {
      const QRect row = view->visualRect(view->model()->index(i, box->modelColumn()));
      const int glyphs = view->fontMetrics().boundingRect(box->itemText(i)).height();
      EXPECT_GE(row.height(), glyphs + 2) << box->itemText(i).toStdString();
      EXPECT_GE(row.top(), below) << box->itemText(i).toStdString();
      below = row.bottom() + 1;
    }
    box->hidePopup();
  }
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) w->hide();
}

}  // namespace
}  // namespace wb
