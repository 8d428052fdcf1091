#include "core/statistics/effi_stat_export.h"

#include <string_view>

#include "core/common/gbk.h"
#include "core/storage/durable_file.h"

namespace wb {

namespace {

// A control character (codes 1 to 31) becomes a blank, and blanks at both ends go.
bool blank_in_export(char ch) {
  const auto u = static_cast<unsigned char>(ch);
  return ch == ' ' || (u >= 1 && u <= 31);
}

// The part of `cell` left once its blanks at both ends (control characters counted) are gone.
std::string_view export_span(std::string_view cell) {
  std::size_t first = 0, last = cell.size();
  while (first < last && blank_in_export(cell[first])) ++first;
  while (last > first && blank_in_export(cell[last - 1])) --last;
  return cell.substr(first, last - first);
}

}  // namespace

std::string stat_export_field(const std::string& cell) {
  std::string s(export_span(cell));
  for (char& ch : s)
    if (blank_in_export(ch)) ch = ' ';
  return s;
}

// One output buffer, sized once, each field appended as it is encoded: the table is a few MB,
// and building it as UTF-8 text first cost a copy and fresh pages of every byte twice over.
std::vector<std::uint8_t> stat_export_bytes(const StatRows& rows) {
  std::size_t bound = 0;  // GBK never takes more bytes than UTF-8
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < kStatColCount; ++c) bound += rows.cell(r, c).size() + 2;
  std::vector<std::uint8_t> out;
  out.reserve(bound);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < kStatColCount; ++c) {
      const std::string_view field = export_span(rows.cell(r, c));
      const std::size_t at = out.size();
      const std::string gbk = utf8_to_gbk(field);  // ASCII comes back as it is
      out.insert(out.end(), gbk.begin(), gbk.end());
      // Control characters inside the field are blanked; GBK trail bytes are never below 0x40.
      for (std::size_t i = at; i < out.size(); ++i)
        if (blank_in_export(static_cast<char>(out[i]))) out[i] = ' ';
      if (c + 1 < kStatColCount) {
        out.push_back('\t');
      } else {
        out.push_back('\r');
        out.push_back('\n');
      }
    }
  }
  return out;
}

bool write_stat_export(const std::filesystem::path& path, const StatRows& rows) {
  return write_file_atomic(path, stat_export_bytes(rows));
}

}  // namespace wb
