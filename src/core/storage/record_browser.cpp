/*
 * Supports a record box that steps through, shows and deletes a fixed-length library's records by
 * number, and checks library files before they are opened. A deletion counts and rereads the shown
 * record inside a save set, asks the user, then removes it only if its bytes still match the box.
 * The checks turn an unreadable file, a size that is not whole records, or one over the record
 * limit into message text.
 */
#include "core/storage/record_browser.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "core/common/gbk.h"
#include "core/common/messages.h"
#include "core/storage/file_read.h"
#include "core/storage/record_store.h"
#include "core/common/number_text.h"
#include "core/common/paths.h"
#include "core/storage/record_limit.h"
#include "core/storage/store_status.h"
#include "core/common/trim.h"

namespace wb {

long long record_number_of(std::string_view text) { return round_even(num_val(std::string(text))); }

// Clamps to 1..count: from 3 with step -5 it gives 1; from 9 with step +5 and count 10 it gives
// 10; with count 0 the upper clamp comes last and gives 0.
std::size_t step_target(long long current, int step, std::size_t count) {
  long long r = current + step;
  if (r < 1) r = 1;
  if (r > static_cast<long long>(count)) r = static_cast<long long>(count);
  return static_cast<std::size_t>(r);
}

DeleteTarget delete_target(long long number, std::size_t count, const DeleteRule& rule, MessageService& msg,
                           const std::string& named) {
  // The last-record rule needs at least two records, so a library's only record is never deletable
  // under it.
  const bool deletable = names_record(number, count) && (!rule.keeps_last_record || count >= 2);
  DeleteTarget t;
  // When the rule asks first, the question is put even for an undeletable number; the answer is
  // returned but no record is chosen.
  if (!rule.asks_first && !deletable) return t;
  t.confirmed = msg.ask_yes_no(kDeleteRecordQuestion + named, "");
  if (t.confirmed && deletable) t.record = static_cast<std::size_t>(number);
  return t;
}

std::string named_record_text(std::string_view well, std::string_view test) {
  return "\n井号：" + trim_blanks(well) + "\n测试日期：" + trim_blanks(test);
}

StoreStatus read_box_record(const RecordStore& store, std::size_t number, BoxRecord& out) {
  out.number = number;
  const StoreStatus st = store.read(number, out.bytes);
  if (st != StoreStatus::Ok) out = {};
  return st;
}

BoxRecord named_box_record(const BoxRecord& shown, std::string_view text7) {
  const long long n = record_number_of(text7);
  // The shown record counts only while the number box still names its number; otherwise an empty
  // record is returned.
  return n >= 1 && static_cast<std::size_t>(n) == shown.number ? shown : BoxRecord{};
}

bool holds_box_record(const BoxRecord& shown, std::span<const std::uint8_t> r) {
  return std::equal(r.begin(), r.end(), shown.bytes.begin(), shown.bytes.end());
}

ShownDeletion delete_shown_record(RecordStore& store, const BoxRecord& shown, const DeleteRule& rule,
                                  const KeyField& well, const KeyField& test, MessageService& msg) {
  ShownDeletion out;
  const auto refused = [&](StoreStatus st) {
    if (st == StoreStatus::Damaged)
      msg.show(damaged_libraries_text({{store.path(), store.record_length()}}), kBadFormatTitle);
    else
      msg.show(records_not_deleted_text(path_text(store.path()), store.refusal()), kDeleteFailedTitle, MsgButtons::Ok,
               MsgIcon::Warning);
  };
  const auto holds = [&](std::span<const std::uint8_t> r) { return holds_box_record(shown, r); };
  // Counted and looked at in a set: a save left unfinished lands first, and a folder the set
  // cannot take (moved, another workbench's) is said rather than counted empty by name.
  bool as_shown = true;
  // Count and reread share one save set, so the number and bytes are checked against the library
  // as that set holds it.
  const StoreStatus looked = store.as_save([&] {
    StoreStatus st = store.count(out.count);
    if (st != StoreStatus::Ok || !shown.number) return st;
    Bytes now;
    // A number beyond the count skips the read and leaves st Ok; a failed read is returned through
    // st.
    as_shown = names_record(static_cast<long long>(shown.number), out.count) &&
               (st = store.read(shown.number, now)) == StoreStatus::Ok && holds(now);
    return st;
  });
  // A failure with no refusal text returns quietly with tried false.
  if (looked != StoreStatus::Ok) {
    if (!store.refusal().empty()) {
      refused(looked);
      out.tried = true;
    }
    return out;
  }
  if (!as_shown) {
    // Its number names another record now (or none).
    msg.show(records_not_deleted_text(path_text(store.path()), kNotAsListedText), kDeleteFailedTitle, MsgButtons::Ok,
             MsgIcon::Warning);
    out.tried = true;
    return out;
  }
  // The key fields as stored (unsigned: GBK bytes compare as they are).
  const auto text = [&](const KeyField& f) {
    if (shown.bytes.size() < f.offset + f.length) return std::string();
    return Trim_Blank_Nul(gbk_to_utf8(
        std::string_view(reinterpret_cast<const char*>(shown.bytes.data()) + f.offset, f.length)));
  };
  const std::string named = shown.bytes.empty() ? std::string() : named_record_text(text(well), text(test));
  const DeleteTarget t =
      delete_target(static_cast<long long>(shown.number), out.count, rule, msg, named);
  if (!t.record) return out;
  out.tried = true;
  // The same bytes test goes along with the number, so the record is compared with the shown bytes
  // again where it is removed.
  const StoreStatus st = store.remove_shown({{t.record, holds}});
  if (st != StoreStatus::Ok) {
    refused(st);
    return out;
  }
  if (!store.note().empty()) msg.show(store.note(), kDeleteFailedTitle, MsgButtons::Ok, MsgIcon::Warning);
  out.deleted = true;
  out.record = t.record;
  return out;
}

std::string library_refusal(const std::filesystem::path& path, std::size_t record_size) {
  const ReadableFile file(path);  // opened without waiting, taken only as a regular file
  if (!file) return file.refusal_text();
  // Example: 250 bytes with 100-byte records is reported as damaged.
  if (file.size() % record_size != 0) return damaged_libraries_text({{path, record_size}});
  // Records past the 16-bit numbers could be neither listed nor shown by number.
  if (const std::size_t over = records_over_limit(file.size(), record_size)) return over_limit_text(path, over);
  return {};
}

std::string opening_library_refusal(const std::filesystem::path& path, std::size_t record_size) {
  // A missing file gives no refusal here.
  if (ReadableFile(path).fault() == ReadFault::Missing) return {};
  return library_refusal(path, record_size);
}

std::string damaged_libraries_text(const std::vector<LibraryFile>& libraries) {
  if (libraries.empty()) return {};
  std::string text = kBadFormatText;
  for (const LibraryFile& l : libraries)
    text += "\n" + path_text(l.path) + "：不是整数个记录（每个记录 " + std::to_string(l.record_size) + " 字节）";
  return text;
}

std::string opening_libraries_refusal(const std::vector<LibraryFile>& libraries) {
  std::vector<LibraryFile> damaged;
  std::string others;
  for (const LibraryFile& l : libraries) {
    const ReadableFile file(l.path);
    if (file.fault() == ReadFault::Missing) continue;
    // Files that are not whole records share one heading; the other refusals follow it, one per
    // line.
    if (file && file.size() % l.record_size != 0) {
      damaged.push_back(l);
    } else if (const std::string why = library_refusal(l.path, l.record_size); !why.empty()) {
      others += (others.empty() ? "" : "\n") + why;
    }
  }
  const std::string bad = damaged_libraries_text(damaged);
  return bad + (bad.empty() || others.empty() ? "" : "\n") + others;
}

std::string finish_library_box(const std::string& text, const std::filesystem::path& in_use, std::size_t record_size,
                               MessageService& msg) {
  const std::string name = trim_blanks(text);
  // A blank box goes back to the library in use, and its own name keeps the typed text. Any other
  // name is checked and its refusal shown, but the box still returns the library in use.
  if (name.empty()) return path_text(in_use);
  const std::filesystem::path p = u8path(name);
  if (p == in_use) return text;
  if (const std::string why = library_refusal(p, record_size); !why.empty()) msg.show(why, kBadFormatTitle);
  return path_text(in_use);
}

}  // namespace wb
