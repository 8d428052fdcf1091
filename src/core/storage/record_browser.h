// Browsing a keyed library record by record, as the counterbalance, efficiency and diagnosis
// windows do: the record a number box ("记录", Text7) names, ← and →, the record of a key chosen
// in the lists, the library box, and the deletion of the record shown after its question. Each
// window reads, shows and removes its records through its own store; the numbers, the key's
// record and the question are decided here, once.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/services.h"
#include "core/storage/store_status.h"

namespace wb {

// The record number a number box's text names: its numeric value to the nearest whole
// number, halves to even (a word reads 0).
long long record_number_of(std::string_view text);

// Whether `number` names a record of a library of `count` records.
constexpr bool names_record(long long number, std::size_t count) {
  return number >= 1 && static_cast<unsigned long long>(number) <= count;
}

// The browsing buttons, by their index in the windows' Cmd_Review (0 ←, 1 →, 2 ×): caption and tool tip.
struct ReviewButton {
  const char* text;
  const char* tip;
};
inline constexpr std::array<ReviewButton, 3> kReviewButtons{{
    {"←", "到前一个记录"},
    {"→", "到后一个记录"},
    {"×", "删除当前记录"},
}};

// Which record a window takes when its library holds a key more than once: the first (the
// counterbalance and diagnosis windows) or the last (the efficiency window, whose newest
// record of a test is the one it shows).
enum class KeyOccurrence { First, Last };

// The number of the first or last of records 1 … count for which `is_key(r)` holds (records
// are looked at from that end); 0 when none does.
template <class IsKey>
constexpr std::size_t find_keyed_record(std::size_t count, KeyOccurrence which, IsKey&& is_key) {
  for (std::size_t k = 1; k <= count; ++k) {
    const std::size_t r = which == KeyOccurrence::First ? k : count + 1 - k;
    if (is_key(r)) return r;
  }
  return 0;
}

// A library box (the "数据文件" box and its like) is checked twice. While its text changes
// (every key typed, a file chosen), a text naming a library is taken at once and anything else
// is passed over without a word: a name on its way to the file is no library yet. When the
// typing ends (Enter, leaving the box, a file chosen), the box must show the library the window
// lists, saves into and deletes from: a text naming anything else is said and the box goes
// back to the library in use (finish_library_box).
enum class [[nodiscard]] LibraryBoxCheck {
  Ignored,   // empty text, or no library (library_refusal): nothing changes
  Accepted,  // the window takes the path
};

// Why the file at `path` is no library of `record_size`-byte records; empty when it is one (a
// regular file of whole records, no more than the record limit). Names the file for one that
// cannot be read as a file (missing, a folder, a FIFO, a device or a link to one:
// read_refusal_text), for one beyond the limit (over_limit_text) and for one that is not whole
// records (damaged_libraries_text). Never waits on a FIFO or a device.
std::string library_refusal(const std::filesystem::path& path, std::size_t record_size);

// The library a window opens on (its default path): why it is no library, as library_refusal
// says; empty also when nothing is there yet (the first save makes it).
std::string opening_library_refusal(const std::filesystem::path& path, std::size_t record_size);

// A library file and the length of its records.
struct LibraryFile {
  std::filesystem::path path;
  std::size_t record_size = 0;
};

// "非法的文件格式!" followed by each library that is not whole records, one a line with why
// ("<path>：不是整数个记录（每个记录 N 字节）"): the one message of an action that met them, however
// many; empty for none.
std::string damaged_libraries_text(const std::vector<LibraryFile>& libraries);

// The libraries a window opens on, all at once: one text for every one that is no library
// (opening_library_refusal), the damaged ones named under one "非法的文件格式!"; empty when each
// is a library or not there yet.
std::string opening_libraries_refusal(const std::vector<LibraryFile>& libraries);

// The end of the typing in a library box showing `text` while the window uses `in_use`: a text
// naming another path says why it is no library (library_refusal, title kBadFormatTitle).
// Returns what the box shows then: `text` when it names the library in use, else the library in
// use (nothing for a window that holds none). An emptied box goes back to it without a word.
[[nodiscard]] std::string finish_library_box(const std::string& text, const std::filesystem::path& in_use,
                                             std::size_t record_size, MessageService& msg);

// ← (step -1) and → (step +1): the number one before or after `current`, kept within
// 1 … count; 0 for an empty library.
std::size_t step_target(long long current, int step, std::size_t count);

// How a window deletes the record it shows.
struct DeleteRule {
  // The last record of a library is not deleted from this window (else the library goes
  // with it, its file removed as every emptied library's is).
  bool keeps_last_record = false;
  // The question comes before the record is looked at (else it is asked only about a record
  // that can be deleted).
  bool asks_first = true;
};
inline constexpr const char* kDeleteRecordQuestion = "你确实要删除此记录吗？";

// "×": asks kDeleteRecordQuestion (the application's title) and says which record may go: the
// one shown (`number`) of a library of `count`, when it names one and the rule allows it. The
// caller removes it and shows shown_after_delete(...); a window with more to check (that the
// record is still the one on screen) does so once the user said Yes.
struct [[nodiscard]] DeleteTarget {
  bool confirmed = false;   // the question was asked and answered Yes
  std::size_t record = 0;   // the record to delete; 0 when none may be
};
// `named` (named_record_text) follows the question: the record it lets go.
DeleteTarget delete_target(long long number, std::size_t count, const DeleteRule& rule, MessageService& msg,
                           const std::string& named = {});
// The record a delete question names by its key: "\n井号：W1\n测试日期：200601011200".
std::string named_record_text(std::string_view well, std::string_view test);

// The record a record box ("记录", Text7) shows: its number and its bytes as read, so that a
// deletion by the box's number acts on this record and on nothing else (the record shown: the
// record at that number must still hold these bytes). number 0: none shown.
struct BoxRecord {
  std::size_t number = 0;
  Bytes bytes;
};
class RecordStore;
// Reads record `number` of `store`'s library as a record box shows it. Not Ok (`out` emptied) when the number names no record.
StoreStatus read_box_record(const RecordStore& store, std::size_t number, BoxRecord& out);
// What a window's × deletes: the record its box showed while the box ("记录") still names it
// (`text7`), else none (a box emptied or set to a number whose record was not read).
BoxRecord named_box_record(const BoxRecord& shown, std::string_view text7);
// Whether record bytes `r` are those of `shown`, byte for byte: two tests of one well at one
// date (which the efficiency window allows) are told apart by what they hold.
bool holds_box_record(const BoxRecord& shown, std::span<const std::uint8_t> r);

// "×" of a window that shows `shown` (its record box) of `store`'s library, whose key is the
// fields `well` and `test`: the whole deletion, the window only shows what comes of it. The
// library is counted and the record looked at in a set (after a save left unfinished landed;
// a program folder moved or held by another workbench refuses it, said as
// records_not_deleted_text): a number that no longer holds the record shown (holds_box_record)
// deletes nothing and says so (kNotAsListedText) before anything is asked; a change that moved
// no record (a save of another record, a touch) deletes as asked. The question (delete_target
// by `rule`) names the key of the record shown; the record goes through
// RecordStore::remove_shown, which checks the same again inside the deletion's set. A
// refusal is said with its cause, a deletion not all of which is sure to be on the disk with
// its note (records_deleted_note_text). A damaged library asks nothing.
struct [[nodiscard]] ShownDeletion {
  bool tried = false;      // a deletion was made or refused: the window shows the library as it now is
  bool deleted = false;
  std::size_t record = 0;  // the record deleted
  std::size_t count = 0;   // the library's records before it
};
struct KeyField;
ShownDeletion delete_shown_record(RecordStore& store, const BoxRecord& shown, const DeleteRule& rule,
                                  const KeyField& well, const KeyField& test, MessageService& msg);

// The record to show once record `deleted` of `count` is gone: the one that took its place,
// else the new last one (0 when none is left).
constexpr std::size_t shown_after_delete(std::size_t deleted, std::size_t count) {
  return deleted > count - 1 ? count - 1 : deleted;
}

}  // namespace wb
