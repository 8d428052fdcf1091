/*
 * Builds and drives the fluid-level window: a left column with the directory and file lists, the
 * method boxes and buttons and the library grid, and a right side with a gain bar, an overview
 * strip and a wide echo picture scrolled inside a framed viewport. build creates and wires the
 * controls, then Form_Load sets up the grid and lists, loads the library and disables the commands
 * until File1_Click opens a raw file. Drawing goes through redraw_graph, which reads the boxes,
 * redraws both pictures and calls show_markers to move the marker lines, captions, cursor,
 * overview mark and title to the positions in st. Positions are kept in points and turned into
 * pixels by px, and viewport resizes are caught in eventFilter.
 */
#include "ui/level/level_display.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/screen_fit.h"
#include "core/common/number_text.h"
#include "core/level/echo_display.h"
#include "core/level/level_open.h"
#include "platform/file_browser.h"
#include "platform/grid.h"
#include "platform/picture_box.h"
#include "platform/services_qt.h"
#include "ui/workbench/analysis_windows.h"

namespace wb {

namespace {

// The pictures count in points; the screen draws 4/3 pixels a point (20 twips a point,
// 15 twips a pixel).
constexpr double kPxPerPoint = 4.0 / 3.0;
constexpr int kLeftColumnWidth = 215;  // px, the browser, method and library column at least
constexpr int kEchoPictureWidthPt = 5030;  // 100605 twips
constexpr int kEchoPictureTopPt = 24;      // 480 twips below the viewport's top
constexpr int kOverviewHeightPt = 85;      // 1695 twips
// Horizontal scroll range and step, in points of the echo picture; HScroll1_Change moves the
// picture by px of the value, so 3650 points is about 4867 px.
constexpr int kScrollMax = 3650, kScrollStep = 50;
// Gap left under each vertical line in the echo picture: px(10) is 13 px, taken off the picture's
// height in place_vertical.
constexpr double kLineBottomGapPt = 10.0;
// These three arrays share one index per marker, the LevelMarker order: caption text, line object
// name and menu action name for the same marker.
const char* const kMarkerCaptions[kMarkerCount] = {"井口", "音标", "接箍开始", "接箍结束", "液面"};
const char* const kMarkerObjects[kMarkerCount] = {"Line14", "Line12", "Line11", "Line10", "Line13"};
const char* const kMenuObjects[kMarkerCount] = {"ym_jk", "ym_yb", "ym_jgks", "ym_jgjs", "ym_ym"};

// Points to whole pixels, rounded to nearest: px(85) is 113.33, so 113 px; px(5030) is 6706.67, so
// 6707 px.
int px(double points) { return static_cast<int>(std::lround(points * kPxPerPoint)); }

// A 1 px line is a frame filled with the palette's Window colour; its geometry is set later by
// place_vertical or show_markers.
QFrame* vertical_line(QWidget* parent, const QColor& colour, const QString& name) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setAutoFillBackground(true);
  QPalette p = f->palette();
  p.setColor(QPalette::Window, colour);
  f->setPalette(p);
  // Clicks go through the line to the picture under it, so a right-click on a marker line still
  // reaches Picture2's mouse_down.
  f->setAttribute(Qt::WA_TransparentForMouseEvents);
  return f;
}

}  // namespace

LevelDisplay::LevelDisplay(const ProgramFolder& folder, QWidget* parent) : QWidget(parent), folder_(folder) {
  setWindowFlag(Qt::Window);
  setWindowTitle(QStringLiteral("动液面显示系统"));
  // build must come first: Form_Load fills the grid, lists and markers that build creates.
  build();
  Form_Load();
  open_on_screen(this);
}

void LevelDisplay::build() {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 8);

  // Left column: browser, methods, save and print, library.
  Frame1 = new QGroupBox(this);
  Frame1->setFixedWidth(kLeftColumnWidth);
  auto* f1 = new QVBoxLayout(Frame1);
  f1->setContentsMargins(6, 6, 6, 6);
  Frame2 = new QGroupBox(QStringLiteral("通讯库路径"), Frame1);
  auto* f2 = new QVBoxLayout(Frame2);
  f2->setContentsMargins(4, 4, 4, 4);
  Dir1 = new DirList(Frame2);
  Dir1->setObjectName(QStringLiteral("Dir1"));
  Dir1->setMaximumHeight(70);
  File1 = new FileList(Frame2);
  File1->setObjectName(QStringLiteral("File1"));
  Text2 = new QLineEdit(Frame2);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text2->setToolTip(QStringLiteral("通讯库全程路径名"));
  f2->addWidget(Dir1);
  f2->addWidget(File1, 1);
  f2->addWidget(Text2);

  Frame3 = new QGroupBox(QStringLiteral("液面计算方式"), Frame1);
  auto* f3 = new QGridLayout(Frame3);
  f3->setContentsMargins(4, 4, 4, 4);
  Label1 = new QLabel(QStringLiteral("音标深度 油管长 根数"), Frame3);
  // The three method boxes start with the texts held in st; read_boxes and show_boxes carry them
  // back and forth later.
  Text3 = new QLineEdit(QString::fromStdString(st.Text3), Frame3);
  Text3->setObjectName(QStringLiteral("Text3"));
  Text3->setToolTip(QStringLiteral("音标深度"));
  Text4 = new QLineEdit(QString::fromStdString(st.Text4), Frame3);
  Text4->setObjectName(QStringLiteral("Text4"));
  Text4->setToolTip(QStringLiteral("平均油管长度(米)"));
  Text5 = new QLineEdit(QString::fromStdString(st.Text5), Frame3);
  Text5->setObjectName(QStringLiteral("Text5"));
  Text5->setToolTip(QStringLiteral("接箍数"));
  Command1 = new QPushButton(QStringLiteral("按音标算"), Frame3);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command3 = new QPushButton(QStringLiteral("按接箍算"), Frame3);
  Command3->setObjectName(QStringLiteral("Command3"));
  Command4 = new QPushButton(QStringLiteral("系统自动分析计算"), Frame3);
  Command4->setObjectName(QStringLiteral("Command4"));
  f3->addWidget(Label1, 0, 0, 1, 3);
  f3->addWidget(Text3, 1, 0);
  f3->addWidget(Text4, 1, 1);
  f3->addWidget(Text5, 1, 2);
  f3->addWidget(Command1, 2, 0, 1, 2);
  f3->addWidget(Command3, 2, 2);
  f3->addWidget(Command4, 3, 0, 1, 3);
  f3->setColumnStretch(0, 3);
  f3->setColumnStretch(1, 2);
  f3->setColumnStretch(2, 2);

  auto* buttons = new QHBoxLayout();
  Command2 = new QPushButton(QStringLiteral("保存"), Frame1);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command6 = new QPushButton(QStringLiteral("打印"), Frame1);
  Command6->setObjectName(QStringLiteral("Command6"));
  buttons->addWidget(Command2);
  buttons->addWidget(Command6);
  Label3 = new QLabel(QStringLiteral("主库"), Frame1);
  Grid1 = new Grid(Frame1);
  Grid1->setObjectName(QStringLiteral("Grid1"));

  f1->addWidget(Frame2, 3);
  f1->addWidget(Frame3);
  f1->addLayout(buttons);
  f1->addWidget(Label3);
  f1->addWidget(Grid1, 2);
  outer->addWidget(Frame1);

  // Right: gain bar and overview, then the echo viewport and its scroll bar.
  auto* right = new QVBoxLayout();
  right->setSpacing(2);
  auto* top = new QHBoxLayout();
  VScroll1 = new QScrollBar(Qt::Vertical, this);
  VScroll1->setObjectName(QStringLiteral("VScroll1"));
  VScroll1->setRange(1, 8);
  // The gain is set before valueChanged is connected further down, so this does not trigger a
  // redraw while the window is still being built.
  VScroll1->setValue(st.gain);
  VScroll1->setPageStep(1);
  VScroll1->setToolTip(QStringLiteral("增益"));
  VScroll1->setFixedHeight(px(kOverviewHeightPt));
  Picture1 = new PictureBox(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->setFixedHeight(px(kOverviewHeightPt));
  Picture1->setMinimumWidth(300);
  Picture1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  Line1 = vertical_line(Picture1, Qt::black, QStringLiteral("Line1"));
  top->addWidget(VScroll1);
  top->addWidget(Picture1, 1);
  right->addLayout(top);

  Picture4 = new QFrame(this);
  Picture4->setObjectName(QStringLiteral("Picture4"));
  static_cast<QFrame*>(Picture4)->setFrameShape(QFrame::Box);
  Picture4->setMinimumHeight(px(kEchoPictureTopPt + 120));
  Picture4->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  Label2 = new QLabel(QStringLiteral("井号"), Picture4);
  Label2->setObjectName(QStringLiteral("Label2"));
  Picture2 = new PictureBox(Picture4);
  Picture2->setObjectName(QStringLiteral("Picture2"));
  // Background colour of the echo picture as a packed RGB value.
  Picture2->canvas().back_color = 0xE0E0E0;
  Line2 = vertical_line(Picture2, QColor(0, 192, 192), QStringLiteral("Line2"));
  for (int m = 0; m < kMarkerCount; ++m) {
    marker_lines[m] = vertical_line(Picture2, QColor(0xC0, 0xC0, 0xC0), QString::fromLatin1(kMarkerObjects[m]));
    auto* l = new QLabel(QString::fromUtf8(kMarkerCaptions[m]), Picture2);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    l->setPalette(p);
    l->adjustSize();
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    marker_labels[m] = l;
  }
  // Resizes of the viewport are caught in eventFilter, which lays Picture2 out again and redraws
  // or re-places the markers.
  Picture4->installEventFilter(this);
  right->addWidget(Picture4, 1);
  HScroll1 = new QScrollBar(Qt::Horizontal, this);
  HScroll1->setObjectName(QStringLiteral("HScroll1"));
  HScroll1->setRange(0, kScrollMax);
  HScroll1->setSingleStep(kScrollStep);
  HScroll1->setPageStep(kScrollStep);
  HScroll1->setTracking(false);  // acts when the value is set, not while dragged
  right->addWidget(HScroll1);
  outer->addLayout(right, 1);

  ym_mnu = new QMenu(this);
  ym_mnu->setObjectName(QStringLiteral("ym_mnu"));
  for (int m = 0; m < kMarkerCount; ++m) {
    ym_items[m] = ym_mnu->addAction(QString::fromUtf8(kMarkerCaptions[m]));
    ym_items[m]->setObjectName(QString::fromLatin1(kMenuObjects[m]));
  }

  num1 = new QMenu(this);
  num1->setObjectName(QStringLiteral("num1"));
  sc_num = num1->addAction(QStringLiteral("删除"));
  dy_num = num1->addAction(QStringLiteral("打印选定"));
  for (int m = 0; m < kMarkerCount; ++m)
    connect(ym_items[m], &QAction::triggered, this, [this, m] { ym_item_Click(static_cast<LevelMarker>(m)); });
  connect(sc_num, &QAction::triggered, this, [this] { sc_num_Click(); });
  connect(dy_num, &QAction::triggered, this, [this] { dy_num_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  // Every button press on a cell goes to Grid1_MouseDown; only the left button also selects the
  // row through Grid1_Click.
  connect(Grid1, &Grid::cell_clicked, this, [this](int r, int, Qt::MouseButton b) {
    Grid1_MouseDown(b);
    if (b == Qt::LeftButton) Grid1_Click(r);
  });
  connect(Grid1, &Grid::cell_double_clicked, this, [this](int, int) { Grid1_DblClick(); });
  Grid1->installEventFilter(this);
  connect(Dir1, &DirList::changed, this, [this] { Dir1_Change(); });
  connect(File1, &FileList::file_mouse_down, this, [this](Qt::MouseButton b) { File1_MouseDown(b); });
  connect(Text2, &QLineEdit::returnPressed, this, [this] { Text2_KeyPress(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });
  connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
  // The pictures report x in millimetres; it is converted to points before the handler, and y is
  // dropped.
  connect(Picture1, &PictureBox::mouse_down, this,
          [this](Qt::MouseButton b, double x_mm, double) { Picture1_MouseDown(b, points_of_mm(x_mm)); });
  connect(Picture2, &PictureBox::mouse_down, this,
          [this](Qt::MouseButton b, double x_mm, double) { Picture2_MouseDown(b, points_of_mm(x_mm)); });
  resize(1100, 720);
}

// Only widens: the date column keeps a wider set width, and the left column never goes below
// kLeftColumnWidth.
void LevelDisplay::fit_library_columns() {
  // A test date is 12 digits (year to minute): its column takes all of them, as a listed
  // date widens it, and the left column is as wide as the list's three columns beside its
  // vertical scroll bar, so none of them is cut at any screen size or font.
  const int date = Grid1->fontMetrics().horizontalAdvance(QStringLiteral("000000000000")) + 8;
  if (Grid1->columnWidth(kColDate) < date) Grid1->setColumnWidth(kColDate, date);
  // The list's width is its two frame edges, one vertical scroll bar and the sum of all its
  // columns.
  int list = 2 * Grid1->frameWidth() + Grid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid1);
  for (int c = 0; c < kGridCols; ++c) list += Grid1->columnWidth(c);
  const QMargins m = Frame1->layout()->contentsMargins();
  const int frame = 2 * Frame1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Frame1);
  // Example: columns of 27, 100 and 90 px, a 2 px frame and a 16 px scroll bar give 237; with 6 px
  // margins and a 1 px group frame that is 251, wider than 215.
  Frame1->setFixedWidth(std::max(kLeftColumnWidth, list + m.left() + m.right() + frame));
}

void LevelDisplay::Form_Load() {
  // -1 marks that no automatic level has been picked yet.
  st.auto_level_index = -1;
  Grid1->set_cols(kGridCols);
  // One heading row and one row for records; load_grid_dat fills the rest.
  Grid1->set_rows(2);
  Grid1->set_fixed_rows(1);
  Grid1->set_col_width_twips(kColNumber, 400);
  Grid1->set_col_width_twips(kColWell, 1500);
  Grid1->set_col_width_twips(kColDate, 1200);
  Grid1->set_text(0, kColNumber, QStringLiteral("序号"));
  Grid1->set_text(0, kColWell, QStringLiteral("    井     号"));
  Grid1->set_text(0, kColDate, QStringLiteral("测试日期"));
  // Must follow the twip widths above, as it reads the column widths they set.
  fit_library_columns();
  Dir1->set_path(folder_.data());
  File1->set_path(folder_.data());
  File1->set_pattern(QStringLiteral("*.y*"));
  load_grid_dat();
  st.hide_markers();
  show_markers();
  Label2->adjustSize();
  // The commands stay off until File1_Click opens a raw file and turns them on.
  set_commands_enabled(false);
}

void LevelDisplay::set_commands_enabled(bool on) {
  for (auto* b : {Command1, Command2, Command3, Command4, Command6}) b->setEnabled(on);
}

void LevelDisplay::Dir1_Change() {
  File1->set_path(Dir1->path());
  File1->set_pattern(QStringLiteral("*.y*"));
}

void LevelDisplay::File1_Click() {
  // An empty path means nothing is chosen, and nothing changes.
  const std::filesystem::path full = chosen_file_path(*File1);
  if (full.empty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Text2->setText(QString::fromStdString(path_shown_text(full)));
  // The buttons are enabled and the graph redrawn only when the open succeeds; on failure the
  // message service has already been given the reason.
  if (open_raw_level_file(st, full, folder_, *services().messages)) {
    redraw_graph();
    set_commands_enabled(true);
  }
  QApplication::restoreOverrideCursor();
}

void LevelDisplay::File1_MouseDown(Qt::MouseButton button) {
  // Left button opens the file; right button deletes the chosen file through delete_chosen_file.
  if (button == Qt::LeftButton) File1_Click();
  else if (button == Qt::RightButton) delete_chosen_file(*File1);
}

void LevelDisplay::Text2_KeyPress() { browse_typed_path(*Dir1, *File1, Text2->text()); }

// The curves do not depend on the speed and level searched: they are drawn meanwhile, and
// the marks that follow the search after it.
void LevelDisplay::Command4_Click() {
  // The boxes are read first so the analysis works on what is typed now; the callback redraws the
  // curves while the analysis runs, and the marks found are drawn after it returns.
  read_boxes();
  run_automatic_analysis(st, folder_, *services().messages, [this] {
    redraw_level_curves(st, &Picture1->canvas(), overview_width_twips(), &Picture2->canvas());
  });
  redraw_level_marks(st, overview_width_twips(), &Picture2->canvas());
  show_markers();
  Picture1->update();
  Picture2->update();
  QApplication::restoreOverrideCursor();
}

void LevelDisplay::VScroll1_Change() {
  // The gain is read from the bar, whose range is 1 to 8, and the whole graph is redrawn with it.
  st.gain = VScroll1->value();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  redraw_graph();
  QApplication::restoreOverrideCursor();
}

// Scrolls by moving the wide picture left inside the viewport: a value of 300 points puts it at x
// -400 px, y 32 px under the title band.
void LevelDisplay::HScroll1_Change() { Picture2->move(-px(HScroll1->value()), px(kEchoPictureTopPt)); }

// A click on the overview centres the echo viewport on the same place. Example: a 600 px strip is
// 450 points and an 800 px viewport 600 points; a click at 225 points gives 3650/450*225 - 300 +
// 150 = 1675, which is set on the scroll bar.
void LevelDisplay::Picture1_MouseDown(Qt::MouseButton, double x_points) {
  const double scale_width = Picture1->width() / kPxPerPoint;
  const double viewport = Picture4->width() / kPxPerPoint;
  if (scale_width <= 0) return;
  const long long v = round_even(HScroll1->maximum() / scale_width * x_points - viewport / 2 + 150);
  // A value off the scroll range is dropped, so clicks near either end of the strip do not scroll.
  if (v < 0 || v > HScroll1->maximum()) return;
  HScroll1->setValue(static_cast<int>(v));
}

void LevelDisplay::Picture2_MouseDown(Qt::MouseButton button, double x_points) {
  // Only a right-click places the cursor; it is kept so show_markers can put Line2 back after a
  // redraw, and the marker menu opens where the mouse is.
  if (button != Qt::RightButton) return;
  cursor_x_ = x_points;
  place_vertical(Line2, x_points);
  ym_mnu->popup(QCursor::pos());
}

// 15 twips a pixel, so a 600 px strip is 9000 twips.
double LevelDisplay::overview_width_twips() const { return Picture1->width() * 15.0; }

void LevelDisplay::redraw_graph() {
  read_boxes();
  wb::redraw_graph(st, &Picture1->canvas(), overview_width_twips(), &Picture2->canvas());
  show_markers();
  Picture1->update();
  Picture2->update();
}

void LevelDisplay::place_vertical(QFrame* line, double x_points) {
  // The line runs from the picture's top to 13 px above its bottom, and is at least 1 px tall.
  const int bottom = std::max(1, Picture2->height() - px(kLineBottomGapPt));
  line->setGeometry(px(x_points), 0, 1, bottom);
}

void LevelDisplay::show_markers() {
  for (int m = 0; m < kMarkerCount; ++m) {
    const double x = st.marker_line_x[m];
    place_vertical(marker_lines[m], x);
    QLabel* l = marker_labels[m];
    // Each caption is centred on its line and starts at y 2, before overlaps are resolved below.
    l->move(px(x) - l->width() / 2, 2);
    // A marker below 10 points counts as not set (a record stores 0 for those): not shown.
    const bool shown = LevelTest::marker_set(x);
    l->setVisible(shown);
    marker_lines[m]->setVisible(shown);
    l->raise();
  }
  // Captions of markers close together would cover each other: a caption that meets one
  // already placed goes a line lower.
  std::vector<QRect> placed;
  // Markers are handled in index order, so an earlier marker keeps the top row. Example: two 20
  // px-high captions that overlap: the second moves to y 23, and a third meeting both goes on to y
  // 44.
  for (int m = 0; m < kMarkerCount; ++m) {
    QLabel* l = marker_labels[m];
    if (!LevelTest::marker_set(st.marker_line_x[m])) continue;
    QRect r = l->geometry();
    auto meets = [&placed](const QRect& a) {
      return std::any_of(placed.begin(), placed.end(), [&a](const QRect& b) { return a.intersects(b); });
    };
    while (meets(r)) r.moveTop(r.top() + r.height() + 1);
    l->move(r.topLeft());
    placed.push_back(r);
  }
  // The cursor and the overview mark are placed again as well, since a redraw or resize may have
  // moved them out of place.
  place_vertical(Line2, cursor_x_);
  Line1->setGeometry(px(st.overview_mark_x), 0, 1, Picture1->height());
  show_title();
}

void LevelDisplay::show_title() {
  // An empty caption keeps the title already shown.
  if (!st.caption.empty()) Label2->setText(QString::fromStdString(st.caption));
  Label2->adjustSize();
  // Centred across the viewport, clamped to 0 when the title is wider than the viewport.
  Label2->move(std::max(0, (Picture4->width() - Label2->width()) / 2), 4);
}

void LevelDisplay::lay_out_picture2() {
  // Picture2 fills the viewport under the 32 px title band, keeps its fixed width of 6707 px and
  // keeps the current scroll offset.
  const int h = std::max(1, Picture4->height() - px(kEchoPictureTopPt));
  Picture2->setGeometry(-px(HScroll1->value()), px(kEchoPictureTopPt), px(kEchoPictureWidthPt), h);
  // With method 0 both pictures are cleared instead of keeping their drawing.
  if (st.method == 0) clear_level_pictures(&Picture1->canvas(), &Picture2->canvas());
}

bool LevelDisplay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Grid1 && event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Only the first character of a key press on the grid is passed on; keys with no text are
    // ignored.
    if (!text.isEmpty()) Grid1_KeyPress(text.at(0));
  }
  if (watched == Picture4 && event->type() == QEvent::Resize) {
    lay_out_picture2();
    // With a method set the graph is redrawn for the new size; with method 0 only the markers and
    // title are moved.
    if (st.method != 0) redraw_graph();
    else show_markers();
  }
  // The event is always passed on, so the grid and viewport still handle their own keys and
  // resizes.
  return QWidget::eventFilter(watched, event);
}

void register_level_window() {
  // Each request from the main window makes a new window on that window's program folder, with no
  // parent; the constructor marks it as a top-level window.
  analysis_windows()[AnalysisWindow::Level] = [](MainWindowLink& main) -> QWidget* {
    return new LevelDisplay(main.program_folder());
  };
}

}  // namespace wb
