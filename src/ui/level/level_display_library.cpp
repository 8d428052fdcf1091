// The fluid-level window's markers and manual methods, its library grid and its printing.
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QScrollBar>

#include "core/storage/file_read.h"
#include "core/common/listing_texts.h"
#include "core/common/file_errors.h"
#include "core/common/messages.h"
#include "core/storage/record_browser.h"
#include "core/storage/pending_landing.h"
#include "core/storage/save_set.h"
#include "core/level/dym_record.h"
#include "core/level/echo_display.h"
#include "core/level/level_file.h"
#include "core/level/level_library.h"
#include "core/level/level_methods.h"
#include "core/level/level_open.h"
#include "core/level/level_page.h"
#include "core/printing/pdf_file_name.h"
#include "core/workbench/print_mark.h"
#include "platform/grid.h"
#include "platform/picture_box.h"
#include "platform/print_dialog.h"
#include "platform/services_qt.h"
#include "platform/system_printer.h"
#include "ui/level/level_display.h"

namespace wb {

namespace {

// Shown by Command6_Click when no grid row carries a print mark, so the user learns that rows are
// chosen for printing by double-clicking them in the main library grid.
constexpr const char* kNoLevelMarkText = "请在主库网格中双击左键选定您需要打印的动液面！！";
constexpr const char* kNoLevelMarkTitle = "没有选定";

// A save or an update of the level library that wrote nothing, with the cause the library gave.
void show_not_saved(const LevelLibrary& lib) {
  // The library's path and the refusal it recorded go into one warning, so the user sees which
  // file could not be written and why.
  services().messages->show("保存失败，不能写入文件：" + path_and_cause(path_text(lib.path()), lib.refusal()), kSaveTitle,
                            MsgButtons::Ok, MsgIcon::Warning);
}

// The boxes as the user knows them, for the message naming those stored as 0.
std::string box_caption(const std::string& box) {
  // Any box name other than Text3 or Text4 falls through to the 接箍数 caption, so Text5 and any
  // unexpected name read the same.
  if (box == "Text3") return "音标深度";
  if (box == "Text4") return "油管长";
  return "接箍数";
}

}  // namespace

// Copies the three edit boxes into st before any marker, method or save uses them, so typed but
// unconfirmed values take part.
void LevelDisplay::read_boxes() {
  st.Text3 = Text3->text().toStdString();
  st.Text4 = Text4->text().toStdString();
  st.Text5 = Text5->text().toStdString();
}

// The reverse of read_boxes, used after a library record has been loaded into st.
void LevelDisplay::show_boxes() {
  Text3->setText(QString::fromStdString(st.Text3));
  Text4->setText(QString::fromStdString(st.Text4));
  Text5->setText(QString::fromStdString(st.Text5));
}

void LevelDisplay::set_gain(int gain) {
  st.gain = gain;
  // Signals are blocked while the bar moves so the value change emits no valueChanged; the earlier
  // blocked state is restored rather than cleared, so a caller that had blocked them keeps that.
  const bool was = VScroll1->blockSignals(true);
  VScroll1->setValue(gain);
  VScroll1->blockSignals(was);
}

// True only for Ok; every other status gives at most one message and returns false. A library that
// is simply missing reports IoError silently.
bool LevelDisplay::library_ok(int status) {
  const LevelLibrary lib(program_folder());
  switch (static_cast<LimitedStatus>(status)) {
    case LimitedStatus::Ok: return true;
    case LimitedStatus::Damaged:
      services().messages->show(damaged_libraries_text({{lib.path(), kDymRecordSize}}), kBadFormatTitle, MsgButtons::Ok);
      break;
    case LimitedStatus::Full:
      services().messages->show(library_full_text("液面数据主库"), kSaveTitle, MsgButtons::Ok, MsgIcon::Warning);
      break;
    case LimitedStatus::OverLimit:
      services().messages->show(over_limit_text(lib.path(), file_records_over_limit(lib.path(), kDymRecordSize)),
                                kBadFormatTitle, MsgButtons::Ok, MsgIcon::Warning);
      break;
    case LimitedStatus::IoError:
      // A library that is no regular file (a FIFO, a device) is refused by name.
      if (const ReadableFile f(lib.path()); !f && f.fault() != ReadFault::Missing)
        services().messages->show(f.refusal_text(), kBadFormatTitle, MsgButtons::Ok, MsgIcon::Warning);
      break;
  }
  return false;
}

void LevelDisplay::tell_update(const LevelLibrary& lib, int status) {
  // Ok shows the library's note; an IoError that carries a refusal names it; any other status is
  // narrowed by limited() and reported through library_ok, whose false result is not needed here.
  const auto written = static_cast<StoreStatus>(status);
  if (written == StoreStatus::Ok) {
    show_save_note(*services().messages, lib.note());
  } else if (written == StoreStatus::IoError && !lib.refusal().empty()) {
    // Refused with a cause (a save left unfinished that cannot land yet, the folder moved, a
    // read-only library): said, or the user would take the marker for stored.
    show_not_saved(lib);
  } else {
    library_ok(static_cast<int>(limited(written)));
  }
}

// ---- markers and methods ----

void LevelDisplay::ym_item_Click(LevelMarker m) {
  // Order matters: the boxes are read and the marker placed from cursor_x_ before it is saved and
  // redrawn. Only the Level marker then reruns a method: 3 rescales the depth, 2 runs the collar
  // method, 1 the sound-mark method.
  read_boxes();
  set_marker(st, m, static_cast<float>(cursor_x_), overview_width_twips());
  LevelLibrary lib(program_folder());
  const LevelLibraryRow shown_test{st.well_name, st.test_date};
  // The well and test date on screen go with the save, beside the record number.
  tell_update(lib, static_cast<int>(lib.save_marker(st.cur_rec, m, st.marker_x(m), &shown_test)));
  show_markers();
  if (m != LevelMarker::Level) return;
  switch (st.method) {
    case 3:
      if (scale_level_depth(st, *services().messages)) show_title();
      break;
    case 2:
      Command3_Click();
      break;
    case 1:
      Command1_Click();
      break;
    default:
      break;
  }
}

void LevelDisplay::Command1_Click() {
  read_boxes();
  // A method that fails leaves the graph and the library unchanged; success stores the depth with
  // method code 1.
  if (!run_sound_mark_method(st, *services().messages)) return;
  redraw_graph();
  LevelLibrary lib(program_folder());
  const LevelLibraryRow shown_test{st.well_name, st.test_date};
  tell_update(lib, static_cast<int>(lib.save_level(st.cur_rec, st.level_depth, 1, st.sound_speed, &shown_test)));
}

void LevelDisplay::Command3_Click() {
  read_boxes();
  if (!run_collar_method(st, *services().messages)) return;
  redraw_graph();
  LevelLibrary lib(program_folder());
  const LevelLibraryRow shown_test{st.well_name, st.test_date};
  // Same as Command1_Click, but with the collar method and method code 2.
  tell_update(lib, static_cast<int>(lib.save_level(st.cur_rec, st.level_depth, 2, st.sound_speed, &shown_test)));
}

// ---- library ----

void LevelDisplay::load_grid_dat() {
  // One empty row under the heading until the library is listed.
  Grid1->set_rows_text(1, {{}});
  // Cleared first so that a failed listing leaves one empty row, a record count of 0 and no
  // listing, and every row click is then ignored.
  record_count_ = 0;
  listing_.reset();
  listing_keys_.reset();
  LevelLibrary lib(program_folder());
  std::shared_ptr<const LevelListing> rows;
  KeptKeys keys;
  const LimitedStatus listed = lib.listing(rows, &keys);
  // Runs whether or not the listing succeeded.
  say_unlanded_note(*services().messages);
  if (!library_ok(static_cast<int>(listed))) return;
  listing_ = rows;
  listing_keys_ = std::move(keys);
  // Bounds the rows that Grid1_Click, sc_num_Click and marked_records treat as records.
  record_count_ = static_cast<int>(rows->size());
  if (rows->size() == 0) return;
  // The grid copies the texts straight from the listing: number, well, test date.
  const RowNumbers numbers(rows->size());
  // Listing row r lands on grid row r + 1 under the heading and shows the 1-based number, e.g.
  // listing row 0 shows number 1 on grid row 1.
  Grid1->set_rows_text(1, rows->size(), [&](std::size_t r, std::size_t c) -> std::string_view {
    switch (c) {
      case kColNumber: return numbers(r + 1);
      case kColWell: return rows->well_name(r);
      case kColDate: return rows->test_date(r);
      default: return {};
    }
  });
}

void LevelDisplay::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Only shows started by the program compare the library; a spontaneous show from the window
  // system keeps the grid as it is.
  if (e->spontaneous()) return;
  // An unchanged library lists as the very listing the grid shows (kept_beside): its rows, the
  // row chosen and the print marks stay.
  std::shared_ptr<const LevelListing> now;
  // Pointer equality: a changed library yields a new listing object and forces a reload, which
  // clears the print marks.
  if (LevelLibrary(program_folder()).listing(now) != LimitedStatus::Ok || now == listing_) return;
  load_grid_dat();
}

void LevelDisplay::Grid1_Click(int row) {
  // The empty row of an empty library and the heading name no record.
  if (row < 1 || row > record_count_) return;
  // The wait cursor is restored on both paths at the end.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  LevelLibrary lib(program_folder());
  DymRecord d;
  if (library_ok(static_cast<int>(limited(lib.read(row, d))))) {
    load_dym_into_test(d, st);
    warn_invalid_rate(st, *services().messages);
    // Grid row r shows library record r, so the row becomes the current record used by later
    // marker and level saves.
    st.cur_rec = static_cast<std::int16_t>(row);
    show_boxes();
    set_gain(st.gain);
    redraw_graph();
    set_commands_enabled(true);
  }
  QApplication::restoreOverrideCursor();
}

void LevelDisplay::Grid1_DblClick() { dy_num_Click(); }

void LevelDisplay::dy_num_Click() {
  const int r = Grid1->row();
  // Skips the heading row and the case of no current row.
  if (r < 1) return;
  Grid1->set_text(r, kColNumber, QString::fromStdString(Toggle_Print_Mark(Grid1->text(r, kColNumber).toStdString())));
}

void LevelDisplay::Grid1_KeyPress(QChar key) {
  // P toggles every row from the top of the highest selected range to the bottom of the lowest,
  // gaps included: ranges 2–3 and 6–7 toggle rows 2 to 7.
  if (key != QLatin1Char('P') && key != QLatin1Char('p')) return;
  int first = Grid1->row(), last = Grid1->row();
  const auto ranges = Grid1->selectedRanges();
  if (!ranges.isEmpty()) {
    first = ranges.front().topRow();
    last = ranges.front().bottomRow();
    for (const auto& range : ranges) {
      first = std::min(first, range.topRow());
      last = std::max(last, range.bottomRow());
    }
  }
  if (last < 1) return;
  // The heading row is never toggled, even when it is selected.
  for (int r = std::max(first, 1); r <= last; ++r)
    Grid1->set_text(r, kColNumber, QString::fromStdString(Toggle_Print_Mark(Grid1->text(r, kColNumber).toStdString())));
}

void LevelDisplay::Grid1_MouseDown(Qt::MouseButton button) {
  if (button == Qt::RightButton) num1->popup(QCursor::pos());
}

void LevelDisplay::Command2_Click() {
  // Results of a damaged raw file would reload from the library as if they were sound.
  if (st.cur_rec == -1 && !st.file_doubts.empty() &&
      !services().messages->ask_yes_no(level_doubts_text(st.file_doubts, st.Text2) + kStoreAnywayQuestion,
                                       kLevelDoubtsTitle))
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  read_boxes();
  std::vector<std::string> zeroed;
  // dym_from_test lists the boxes it stored as 0 because they were not numbers.
  const DymRecord d = dym_from_test(st, &zeroed);
  LevelLibrary lib(program_folder());
  int record = 0;
  const LimitedStatus saved = lib.save(d, record);
  QApplication::restoreOverrideCursor();
  // Statuses other than Ok and IoError are reported by library_ok; an IoError is reported with its
  // refusal. Either way nothing reloads.
  if (saved != LimitedStatus::Ok && saved != LimitedStatus::IoError) {
    library_ok(static_cast<int>(saved));
    return;
  }
  if (saved != LimitedStatus::Ok) {
    show_not_saved(lib);
    return;
  }
  show_save_note(*services().messages, lib.note());
  // The reload shows the new record but resets every print mark.
  load_grid_dat();
  if (!zeroed.empty()) {
    std::string names;
    // Captions are joined with 、: Text3 and Text5 give 音标深度、接箍数.
    for (const auto& z : zeroed) names += (names.empty() ? "" : "、") + box_caption(z);
    services().messages->show(names + "不是数字，已按0保存", kSaveTitle, MsgButtons::Ok, MsgIcon::Warning);
  }
}

void LevelDisplay::sc_num_Click() {
  const int r = Grid1->row();
  // The row must name a record in both the grid and the kept listing, whose texts go into the
  // question.
  if (r < 1 || r > record_count_ || !listing_ || r > static_cast<int>(listing_->size())) return;
  const auto i = static_cast<std::size_t>(r - 1);
  const LevelLibraryRow shown{std::string(listing_->well_name(i)), std::string(listing_->test_date(i))};
  if (!services().messages->ask_yes_no(delete_question(r, shown), kWarningTitle)) return;
  LevelLibrary lib(program_folder());
  // The keys of the listing the user saw go with the record number to the removal.
  const StoreStatus removed = lib.remove(r, listing_keys_);
  if (removed == StoreStatus::Ok) {
    if (!lib.note().empty()) services().messages->show(lib.note(), kDeleteFailedTitle, MsgButtons::Ok, MsgIcon::Warning);
    // The current record number is moved to follow the deletion of row r.
    st.cur_rec = cur_rec_after_delete(st.cur_rec, r);
  } else if (removed == StoreStatus::Damaged) {
    library_ok(static_cast<int>(limited(removed)));
  } else {
    services().messages->show(records_not_deleted_text(path_text(lib.path()), lib.refusal()), kDeleteFailedTitle,
                              MsgButtons::Ok, MsgIcon::Warning);
  }
  // Deleted or refused, the grid lists the library as it now is.
  load_grid_dat();
}

// ---- printing ----

std::vector<std::int16_t> LevelDisplay::marked_records() const {
  std::vector<std::int16_t> out;
  // Rows past the listed records or past the grid's end are not checked.
  for (int r = 1; r <= record_count_ && r < Grid1->rows(); ++r)
    if (Print_Mark(Grid1->text(r, kColNumber).toStdString())) out.push_back(static_cast<std::int16_t>(r));
  return out;
}

void LevelDisplay::Command6_Click() {
  const std::vector<std::int16_t> records = marked_records();
  if (records.empty()) {
    services().messages->show(kNoLevelMarkText, kNoLevelMarkTitle, MsgButtons::Ok);
    return;
  }
  PrintPresets presets;
  presets.paper_items = card_paper_items();
  presets.paper_item = 0;
  presets.paper_enabled = true;
  presets.landscape = false;
  // A PDF of one well's tests carries the well in its name; one of several wells does not.
  std::vector<std::string> wells;
  // The wells of the marked rows decide, through one_well_of, whether the PDF name carries one
  // well.
  for (std::int16_t r : records) wells.push_back(Grid1->text(r, kColWell).toStdString());
  presets.name = PrintName{one_well_of(wells), "液面测试报表"};
  LevelLibrary lib(program_folder());
  // Any read other than Ok makes the record skipped; the Level marker position comes from the
  // record's marks.
  auto read = [&lib](std::int16_t r, LevelTest& into, double& mark_level) {
    DymRecord d;
    if (lib.read(r, d) != StoreStatus::Ok) return false;
    load_dym_into_test(d, into);
    mark_level = d.marks[static_cast<int>(LevelMarker::Level)];
    return true;
  };
  std::vector<std::int16_t> skipped;
  const PrintDlg& dlg = PrintDlg::instance();
  const int printed = print_protocol(this, presets, [&](Canvas& printer, int) {
    const std::string paper = dlg.paper_text();
    // Item 0 prints A4 landscape and item 1 fan-fold landscape; any other choice leaves the
    // printer settings unchanged.
    if (paper == dlg.paper_item(0)) {
      current_printer().paper_code = kPaperA4;
      current_printer().orientation = kLandscape;
    } else if (paper == dlg.paper_item(1)) {
      current_printer().paper_code = kPaperFanfoldUS;
      current_printer().orientation = kLandscape;
    }
    skipped = prt_level_marked(printer, st, records, current_printer().paper_code, read);
  });
  // Unreadable records are listed only when something was printed, e.g. 第3、7号记录无法读取.
  if (printed > 0 && !skipped.empty()) {
    std::string list;
    for (auto r : skipped) list += (list.empty() ? "" : "、") + std::to_string(r);
    services().messages->show("第" + list + "号记录无法读取，未打印", kPrintTitle, MsgButtons::Ok, MsgIcon::Warning);
  }
}

}  // namespace wb
