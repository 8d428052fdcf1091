/*
 * Makes the report workbooks: the daily and working templates are checked and, when nothing stands
 * at their paths, written from the program's own cells. The daily template is copied to the report
 * folder under the given date only when no file of that name exists yet; the working template is
 * copied to a fixed name each run and that copy is opened through the shell. Each file a run
 * creates is listed in a Written, and a failing step removes them all before returning.
 */
#include "core/workbench/report_workbooks.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "core/common/file_errors.h"
#include "core/storage/file_read.h"
#include "core/storage/record_store.h"

namespace wb {

namespace fs = std::filesystem;

namespace {

// Column headings of the power/balance summary as the daily report lists it.
const char* const kDailyHeadings[] = {
    "序号",         "井号",          "测试日期",       "抽油机型号",     "电机型号",       "实测冲程(m)",
    "实测冲次(1/min)", "平均电压(V)",  "平均电流(A)",    "平均有功功率(kW)", "平均无功功率(kVar)", "平均视在功率(kVA)",
    "平均功率因数",   "每冲程耗电量(W.h)", "最大上行电流(A)", "最大下行电流(A)", "均方根电流(A)",  "电流平衡度",
    "平均上行功率(kW)", "平均下行功率(kW)", "均方根功率(kW)", "功率平衡度",     "泵效(%)",        "系统效率(%)",
    "平衡块数",       "平衡块位置(m)", "平衡块重(kN)",   "平衡调整建议",
};
// The working sheet has 9 columns; the daily sheet above has 28.
const char* const kWorkingHeadings[] = {
    "序号", "井号", "测试日期", "系统效率(%)", "泵效(%)", "电流平衡度", "功率平衡度", "平衡调整建议", "备注",
};

template <std::size_t N>
std::vector<ExcelCell> sheet(const char* title, const char* const (&headings)[N]) {
  std::vector<ExcelCell> cells;
  cells.push_back({0, 0, excel_cell_address(0, 0), title, std::nullopt, static_cast<int>(N)});  // over the table
  cells.push_back({1, 0, excel_cell_address(1, 0), "单位：", std::nullopt});
  cells.push_back({1, 3, excel_cell_address(1, 3), "日期：", std::nullopt});
  for (std::size_t c = 0; c < N; ++c) {
    int col = static_cast<int>(c);
    cells.push_back({2, col, excel_cell_address(2, col), headings[c], std::nullopt});
  }
  return cells;
}

// What the export wrote so far, removed again when a later step fails: a failed export leaves
// the folders as they were.
struct Written {
  std::vector<fs::path> files;
  // The error_code overload keeps removal from throwing, and a file that cannot be removed is
  // passed over. Clearing the list makes a second undo do nothing.
  void undo() {
    std::error_code ec;
    for (const fs::path& f : files) fs::remove(f, ec);
    files.clear();
  }
};

// The template at `path`, written now from the program's own cells when nothing is there.
// What is wrong is said (by its name and why) and false returned.
bool have_template(const fs::path& path, bool daily, WorkbookWriter* writer, MessageService& messages,
                   Written& written) {
  std::error_code ec;
  // symlink_status sees a dangling link as something present. Such a link then fails ReadableFile
  // and is refused rather than written through.
  const fs::file_type type = fs::symlink_status(path, ec).type();
  if (type != fs::file_type::not_found) {
    // Something stands there: it is the template only when it reads as a regular file.
    const ReadableFile file(path);
    if (file) return true;
    messages.show(file.refusal_text(), "", MsgButtons::Ok);
    return false;
  }
  if (!writer) {
    messages.show(std::string("未找到动态链接文件：") + path_text(path) + "请重新安装。", "", MsgButtons::Ok);
    return false;
  }
  if (const std::optional<Refusal> refused = writer->write(path_text(path), report_template_cells(daily))) {
    messages.show(workbook_not_saved_message(path_text(path), refused->message), "", MsgButtons::Ok);
    return false;
  }
  // Only a template written by this run is listed, so undo never removes one that was already
  // there.
  written.files.push_back(path);
  return true;
}

// Copies the template whole; what failed is said with the file and its cause.
bool copy_whole(const fs::path& from, const fs::path& to, MessageService& messages) {
  std::vector<std::uint8_t> content;
  const ReadableFile in(from);
  // A file that opened but could not be read gets the template-read text; a file refused outright
  // gets its own refusal text.
  if (!in.read_all(content)) {
    messages.show(workbook_not_saved_message(path_text(to), in ? "模板" + path_text(from) + "读取失败。" : in.refusal_text()),
                  "", MsgButtons::Ok);
    return false;
  }
  std::error_code why;
  if (!write_file_atomic(to, content, why)) {
    // A failure that gives no error code gets a plain write-failed text.
    const std::string cause = why ? file_error_text(why.value()) + "。" : "写入失败。";
    messages.show(workbook_not_saved_message(path_text(to), cause), "", MsgButtons::Ok);
    return false;
  }
  return true;
}

}  // namespace

std::string daily_report_name(const std::string& yyyymmdd) { return "系统效率及平衡分析报表" + yyyymmdd + ".xlsx"; }

std::string today_yyyymmdd() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets below.
  localtime_r(&t, &tm);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

std::vector<ExcelCell> report_template_cells(bool daily) {
  return daily ? sheet("系统效率及平衡分析报表", kDailyHeadings) : sheet("抽油机井测试分析报表", kWorkingHeadings);
}

ReportOutcome run_report_workbooks(const ProgramFolder& prog, const std::string& yyyymmdd,
                                   WorkbookWriter* template_writer, MessageService& messages, ShellService& shell) {
  ReportOutcome out;
  const fs::path daily_template = prog.root / kDailyReportTemplate;
  const fs::path work_template = prog.root / kReportTemplate;
  Written written;
  // Leaves opened false and clears daily_copied, since a copy made earlier in the run has just
  // been removed.
  auto failed = [&] {
    written.undo();
    out.daily_copied = false;
    return out;
  };
  if (!have_template(daily_template, true, template_writer, messages, written)) return failed();
  std::error_code ec;
  // An error here is not checked; a folder that cannot be made shows up as a failed copy below.
  fs::create_directories(prog.report(), ec);
  const fs::path daily = prog.report() / u8path(daily_report_name(yyyymmdd));
  // An existing report for the date is kept as it is and never listed for undo.
  if (fs::symlink_status(daily, ec).type() == fs::file_type::not_found) {
    if (!copy_whole(daily_template, daily, messages)) return failed();
    written.files.push_back(daily);
    out.daily_copied = true;
  }
  if (!have_template(work_template, false, template_writer, messages, written)) return failed();
  const fs::path copy = prog.report() / kReportCopyName;
  // The working copy is replaced on every run.
  if (!copy_whole(work_template, copy, messages)) return failed();
  out.opened_path = path_text(copy);
  out.opened = shell.open_document(out.opened_path);
  // Failing to open the copy leaves the written files in place.
  if (!out.opened) messages.show(workbook_not_opened_message(out.opened_path), "", MsgButtons::Ok);
  return out;
}

}  // namespace wb
