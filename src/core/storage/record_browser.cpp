#include "core/storage/record_browser.h"

#include <string>
#include <vector>

#include "core/storage/file_read.h"
#include "core/common/number_text.h"
#include "core/common/paths.h"
#include "core/storage/record_limit.h"
#include "core/storage/store_status.h"
#include "core/common/trim.h"

namespace wb {

long long record_number_of(std::string_view text) { return round_even(num_val(std::string(text))); }

std::size_t step_target(long long current, int step, std::size_t count) {
  long long r = current + step;
  if (r < 1) r = 1;
  if (r > static_cast<long long>(count)) r = static_cast<long long>(count);
  return static_cast<std::size_t>(r);
}

DeleteTarget delete_target(long long number, std::size_t count, const DeleteRule& rule, MessageService& msg) {
  const bool deletable = names_record(number, count) && (!rule.keeps_last_record || count >= 2);
  DeleteTarget t;
  if (!rule.asks_first && !deletable) return t;
  t.confirmed = msg.ask_yes_no(kDeleteRecordQuestion, "");
  if (t.confirmed && deletable) t.record = static_cast<std::size_t>(number);
  return t;
}

std::string library_refusal(const std::filesystem::path& path, std::size_t record_size) {
  const ReadableFile file(path);  // opened without waiting, taken only as a regular file
  if (!file) return file.refusal_text();
  if (file.size() % record_size != 0) return damaged_libraries_text({{path, record_size}});
  // Records past the 16-bit numbers could be neither listed nor shown by number.
  if (const std::size_t over = records_over_limit(file.size(), record_size)) return over_limit_text(path, over);
  return {};
}

std::string opening_library_refusal(const std::filesystem::path& path, std::size_t record_size) {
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
  if (name.empty()) return path_text(in_use);
  const std::filesystem::path p = u8path(name);
  if (p == in_use) return text;
  if (const std::string why = library_refusal(p, record_size); !why.empty()) msg.show(why, kBadFormatTitle);
  return path_text(in_use);
}

}  // namespace wb
