/*
 * Lets the user choose what the counterbalance report prints: either the owner's current test or
 * rows marked in a grid that the owner's prt_grid fills from the record library. A row is marked
 * by a ▲ before its column-0 text, and double-click or the P key toggles it. A right click asks
 * the owner to delete the selected rows and lists the library again when the user confirms. 确 定
 * hands the choice to the owner's print_ph.
 */
#include "ui/balance/balance_print.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "platform/services_qt.h"
#include "ui/balance/balance_analysis.h"

namespace wb {

namespace {
// marked_rows finds rows by this prefix alone, so the mark in the text is the only record of a
// choice.
const QString kPrintMark = QStringLiteral("▲");
}

BalancePrint::BalancePrint(BalanceAnalysis& owner, QWidget* parent) : QWidget(parent, Qt::Window), owner_(owner) {
  setWindowTitle(QStringLiteral("平衡分析打印"));
  auto* v = new QVBoxLayout(this);
  auto* opts = new QHBoxLayout;
  Option1 = new QRadioButton(QStringLiteral("打印当前井"));
  Option2 = new QRadioButton(QStringLiteral("按下面选定井打印"));
  opts->addWidget(Option1);
  opts->addWidget(Option2);
  v->addLayout(opts);
  Grid1 = new Grid;
  Grid1->setToolTip(QStringLiteral("双击左键增加打印井，单击右键删除记录"));
  Grid1->installEventFilter(this);
  v->addWidget(Grid1, 1);
  auto* buttons = new QHBoxLayout;
  Command1 = new QPushButton(QStringLiteral("确 定"));
  Command2 = new QPushButton(QStringLiteral("取 消"));
  buttons->addStretch(1);
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  v->addLayout(buttons);
  connect(Option1, &QRadioButton::clicked, this, [this] { Option1_Click(); });
  connect(Option2, &QRadioButton::clicked, this, [this] { Option2_Click(); });
  connect(Grid1, &Grid::cell_double_clicked, this, [this](int, int) { Grid1_DblClick(); });
  connect(Grid1, &Grid::cell_clicked, this, [this](int, int, Qt::MouseButton b) { Grid1_MouseDown(b); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { close(); });
  Option1->setChecked(true);
  Grid1->setEnabled(false);
  resize(420, 420);
}

void BalancePrint::Option1_Click() { Grid1->setEnabled(false); }
void BalancePrint::Option2_Click() { Grid1->setEnabled(true); }

void BalancePrint::toggle(int row) {
  // Row 0 is the header and is never toggled. The mark is one character, so "3" becomes "▲3" and
  // mid(1) gives back "3".
  if (row < 1 || row >= Grid1->rows()) return;
  const QString t = Grid1->text(row, 0);
  Grid1->set_text(row, 0, t.startsWith(kPrintMark) ? t.mid(1) : kPrintMark + t);
}

void BalancePrint::Grid1_DblClick() { toggle(Grid1->row()); }

// Toggles every row from the topmost to the bottommost selected row, gaps between ranges included,
// or only the current row when nothing is selected; a span starting at the header starts at row 1,
// so rows 0..3 toggle 1..3.
void BalancePrint::Grid1_KeyPress(int key) {
  if (key != 'P' && key != 'p') return;
  int first = -1, last = -1;
  for (const QTableWidgetSelectionRange& r : Grid1->selectedRanges()) {
    first = first < 0 ? r.topRow() : std::min(first, r.topRow());
    last = std::max(last, r.bottomRow());
  }
  if (first < 0) first = last = Grid1->row();
  if (first == 0) first = 1;
  if (last == 0) return;
  for (int r = first; r <= last; ++r) toggle(r);
}

void BalancePrint::Grid1_MouseDown(Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  int first = -1, last = -1;
  for (const QTableWidgetSelectionRange& r : Grid1->selectedRanges()) {
    first = first < 0 ? r.topRow() : std::min(first, r.topRow());
    last = std::max(last, r.bottomRow());
  }
  // The span is passed on as found, with the header row not excluded; kill_jl also receives the
  // current row.
  if (first < 0) first = last = Grid1->row();
  // Listed again after the deletion, done or not: the grid shows the library as it now is.
  if (owner_.kill_jl(first, last, Grid1->row())) owner_.prt_grid();
}

// print_ph uses these numbers both as grid rows, to read the well name in column 1, and as record
// numbers to read from the library.
std::vector<int> BalancePrint::marked_rows() const {
  std::vector<int> rows;
  for (int r = 1; r < Grid1->rows(); ++r)
    if (Grid1->text(r, 0).startsWith(kPrintMark)) rows.push_back(r);
  return rows;
}

void BalancePrint::Command1_Click() {
  // With Option2 checked this is fw 2 with the marked rows; otherwise it is fw 1 with an empty
  // list, and this window becomes the print dialog's parent.
  const std::vector<int> rows = Option2->isChecked() ? marked_rows() : std::vector<int>{};
  if (Option2->isChecked() && rows.empty()) {
    services().messages->show(kBalanceNoMarkText, kBalanceNoMarkTitle, MsgButtons::Ok);
    return;
  }
  owner_.print_ph(Option2->isChecked() ? 2 : 1, rows, this);
}

bool BalancePrint::eventFilter(QObject* obj, QEvent* ev) {
  // Consumes P or p typed in the grid, so the grid does not also handle the key itself.
  if (obj == Grid1 && ev->type() == QEvent::KeyPress) {
    const QString t = static_cast<QKeyEvent*>(ev)->text();
    if (t == "P" || t == "p") {
      Grid1_KeyPress(t[0].toLatin1());
      return true;
    }
  }
  return QWidget::eventFilter(obj, ev);
}

}  // namespace wb
