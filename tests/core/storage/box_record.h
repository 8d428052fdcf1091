// What a window's record box shows, read as the windows read it (read_box_record): the record
// the number names and its bytes. A window's × deletes this.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <tuple>

#include "core/storage/record_browser.h"
#include "core/storage/record_store.h"

namespace wb::test {

inline BoxRecord box_record(const std::filesystem::path& lib, std::size_t record_length, const std::string& text7) {
  BoxRecord out;
  const long long r = record_number_of(text7);
  if (r >= 1) std::ignore = read_box_record(RecordStore(lib, record_length), static_cast<std::size_t>(r), out);
  return out;
}

}  // namespace wb::test
