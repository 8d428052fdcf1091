#pragma once
// Message texts that windows of several subsystems show alike, each defined once here; a
// message only one subsystem shows is named beside its steps.
#include <string>
#include <vector>

#include "core/common/file_errors.h"
#include "core/common/number_text.h"
#include "core/common/services.h"

namespace wb {

// Titles of message boxes that several windows give the same kind of message.
inline constexpr const char* kWarningTitle = "警告";  // a question before data goes or is overwritten
inline constexpr const char* kSaveTitle = "保存";     // a save that asks or could not be done
inline constexpr const char* kDeleteFailedTitle = "删除";  // a deletion that could not be done or made sure of
inline constexpr const char* kNoticeTitle = "提示";   // a remark or a question that changes nothing stored

// A picture the user asked to save as a file could not be written; the file's name follows.
inline constexpr const char* kPictureNotSavedText = "图片文件不能保存：";
inline std::string picture_not_saved_text(const std::string& path) { return kPictureNotSavedText + path; }

// A text file the user asked for (the statistics table, the counterbalance advice) could not be
// written; the file's name follows. kSaveTextFileTitle is the title of the save dialogs that propose a text file.
inline constexpr const char* kTextFileNotSavedText = "文本文件不能保存：";
inline std::string text_file_not_saved_text(const std::string& path) { return kTextFileNotSavedText + path; }
inline constexpr const char* kSaveTextFileTitle = "保存到文本文件";

// A print job whose printer or PDF file could not be opened or written, or whose drawing
// failed part-way.
inline constexpr const char* kPrintFailedText = "打印失败：无法写入打印机或文件。";
inline constexpr const char* kPrintTitle = "打印";

// Ends the list of a record's doubts when it is about to be stored.
inline constexpr const char* kStoreAnywayQuestion = "\n\n仍要存入库吗？";

// The question (title kWarningTitle) before records a list shows by number are deleted: one
// record ("确实要删除 3号记录吗?") or a range ("确实要删除 3至 5号记录吗?"). Each number is
// written with its sign's place, a blank when it is not negative.
inline std::string delete_records_question(long long first, long long last) {
  const auto number = [](long long n) { return num_print(static_cast<double>(n)); };
  return first == last ? "确实要删除" + number(first) + "号记录吗?"
                       : "确实要删除" + number(first) + "至" + number(last) + "号记录吗?";
}

// Why a library could not be written: it is read-only (no write permission for its owner), and
// what to do. Without a path, the cause said after the library's own name (cause_note); with
// one, a cause that names the library itself (one of several a save writes).
inline constexpr const char* kReadOnlyAdvice = "请在它的属性（权限）中允许写入后再试一次";
inline std::string read_only_library_text() { return std::string("该文件是只读文件：") + kReadOnlyAdvice; }
inline std::string read_only_library_text(const std::string& path) { return path + " 是只读文件：" + kReadOnlyAdvice; }

// A cause in brackets after what failed ("（…）"); nothing when there is none.
inline std::string cause_note(const std::string& cause) { return cause.empty() ? std::string() : "（" + cause + "）"; }
// A file and why it failed, the file named once: the cause in brackets after it, or the cause
// alone when it names the file itself (a save set's refusal names the library it is about).
inline std::string path_and_cause(const std::string& path, const std::string& cause) {
  return !path.empty() && cause.find(path) != std::string::npos ? cause : path + cause_note(cause);
}

// What to do about a folder a save cannot write into (no permission, a read-only medium).
inline constexpr const char* kFolderNotWritableAdvice =
    "请允许当前用户写入该文件夹（在它的属性或权限中设置），或把整个程序目录复制到可以写入的位置，再从那里启动本程序";
// The file `file` ("“…”") could not be made in its folder (errno `err` of the folder's refusal),
// with what to do.
inline std::string folder_not_writable_text(const std::string& file, int err) {
  return file + "所在的文件夹不能写入" + file_error_suffix(err) + "：" + kFolderNotWritableAdvice;
}

// Why a deletion of records a window listed or showed deleted nothing though the library could be
// written: a number no longer holds the record shown there (another window's or another
// program's save or deletion, or a save left unfinished that has just been completed, moved or
// changed it), checked inside the deletion's set.
inline constexpr const char* kNotAsListedText = "库的内容在列出之后已变，要删除的记录已不在列出的位置";

// A deletion of records that could not rewrite the library `path` (title kDeleteFailedTitle); `cause`,
// when known, says why. The library keeps every record. Refused because the library is no
// longer as listed (above), it says so: the library may just have changed,
// nothing of the user's is to be saved again, and the window lists it again.
inline std::string records_not_deleted_text(const std::string& path, const std::string& cause = {}) {
  if (cause == kNotAsListedText)
    return "记录未能删除：" + path + cause_note(cause) + "\n没有删除任何记录。请在重新列出的记录中再选定要删除的记录。";
  return "记录未能删除，不能改写文件：" + path_and_cause(path, cause) + "\n文件未作改动。";
}

// A save done whose set's commit could not make all of it sure on the disk (`note`: SaveSet::note,
// RecordStore::note, journal_not_synced_note): every window says it the same way once the save is
// done, title kSaveTitle. Nothing when the note is empty.
inline void show_save_note(MessageService& messages, const std::string& note) {
  if (!note.empty()) messages.show(note + "。", kSaveTitle, MsgButtons::Ok, MsgIcon::Warning);
}

// Records deleted through a save set whose commit reached its moment but left the rest of it
// to the next set or start (`note`, SaveSet::note): deleted for good, the journal holds it.
inline std::string records_deleted_note_text(const std::string& note) { return "记录已删除：" + note; }

// A library chosen in a library box outside the program folder's sys and data folders (title
// kNoticeTitle): its records can be looked at, but a save that writes it together with other
// libraries is refused (save_set.h, joins_save_sets).
inline std::string library_outside_sets_text(const std::string& path) {
  return path + " 不在程序目录的 sys 或 data 文件夹中，不能与其他库一起保存：可以查看其中的记录，但“保存”不会写入该库。";
}
// The same of a library in the sys or data folder of another program folder: it is written
// only under that folder's own lock and journal, never with this folder's libraries.
inline std::string library_of_other_folder_text(const std::string& path) {
  return path + " 属于另一个程序目录，不能与本程序目录的库一起保存：可以查看其中的记录，但“保存”不会写入该库。";
}

// An instrument's raw file (a joint test's, a fluid-level test's: `kind`, "联合测试文件" …) that
// does not look as the instrument writes it: its doubts, one a line, and that what is computed
// from it may be wrong.
inline std::string raw_file_doubts_text(const std::string& kind, const std::string& path,
                                        const std::vector<std::string>& doubts) {
  std::string text = kind + " " + path + " 不像仪器写入的完整文件：";
  for (const std::string& d : doubts) text += "\n・" + d;
  text += "\n据此算出的结果可能不可信。";
  return text;
}
// The doubt of a raw file whose header counts more samples than the file holds.
inline std::string samples_missing_doubt(std::size_t in_header, std::size_t in_file) {
  return "文件头记录 " + std::to_string(in_header) + " 个采样点，文件中只有 " + std::to_string(in_file) +
         " 个：文件不完整（下载可能中断）。";
}

}  // namespace wb
