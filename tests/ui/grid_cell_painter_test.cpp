// The grid's plain cell painter against Qt's styled item painter it stands in for: the same
// grid, painted by each, gives the same picture wherever the texts fit their cells (fixed
// cells, selected rows, the current cell with the focus, Chinese and numbers), and a text
// too wide for its cell stays inside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QStyledItemDelegate>

#include "platform/grid.h"

namespace wb {
namespace {

// A small table as the windows fill theirs: a fixed row and column, texts of both scripts.
void fill(Grid& g) {
  g.setFont(QFont(QStringLiteral("宋体"), 10));
  g.set_cols(4);
  g.set_fixed_rows(1);
  g.set_fixed_cols(1);
  g.set_rows_text(0, {{"序号", "井号", "产液(m^3)", "系统效率(%)"},
                      {"1", "北12-3", "41.5", "26.7"},
                      {"2", "示范井1", "0.5", "100"},
                      {"3", "采油3队", "-3.75", ""},
                      {"平均", "", "14", "42.1"}});
  g.setSelectionMode(QAbstractItemView::ContiguousSelection);
  g.setSelectionBehavior(QAbstractItemView::SelectRows);
  g.resize(420, 140);
}

QImage picture(Grid& g) { return g.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Pixels that differ between two pictures of the same size.
int differing(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++n;
  return n;
}

TEST(GridCellPainter, PaintsWhatTheStyledPainterPaints) {
  struct Case {
    const char* name;
    bool focus;
    int selected_to;  // rows 2..selected_to selected (none below 2)
  };
  const Case cases[] = {{"plain", false, 0}, {"rows selected", false, 3}, {"current cell with the focus", true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g;
    fill(g);
    g.show();
    g.activateWindow();
    QApplication::processEvents();
    if (c.focus)
      g.setFocus();
    else
      g.clearFocus();
    g.setCurrentCell(2, 2);
    if (c.selected_to >= 2) g.setRangeSelected(QTableWidgetSelectionRange(2, 0, c.selected_to, 3), true);
    QApplication::processEvents();
    ASSERT_EQ(g.hasFocus(), c.focus);
    const QImage plain = picture(g);
    auto* styled = new QStyledItemDelegate(&g);
    g.setItemDelegate(styled);
    const QImage rich = picture(g);
    ASSERT_EQ(plain.size(), rich.size());
    EXPECT_EQ(differing(plain, rich), 0);
  }
}

TEST(GridCellPainter, ATextWiderThanItsCellStaysInIt) {
  Grid g;
  fill(g);
  g.set_text(1, 2, QStringLiteral("一二三四五六七八九十一二三四五六七八九十"));
  g.setColumnWidth(2, 60);  // narrower than the text, as a window may set it afterwards
  g.show();
  QApplication::processEvents();
  const QImage with = picture(g);
  g.set_text(1, 2, QString());
  const QImage without = picture(g);
  // Only the cell's own pixels change: none beyond it, in the cell after.
  const QRect cell = g.visualRect(g.model()->index(1, 2)).translated(g.viewport()->pos());
  int outside = 0, inside = 0;
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x) {
      if (with.pixel(x, y) == without.pixel(x, y)) continue;
      ++(cell.contains(x, y) ? inside : outside);
    }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace wb
