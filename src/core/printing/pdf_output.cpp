#include "core/printing/pdf_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/common/file_errors.h"
#include "core/common/paths.h"
#include "core/storage/durable_file.h"
#include "core/storage/save_recovery.h"

namespace wb {

namespace fs = std::filesystem;

namespace {

// What cut a file short: appending to it meets the same condition (a full disk, a quota, a
// size limit) and gives its error. Empty when the append goes through after all.
std::string append_probe(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return file_error_text(errno);
  const std::vector<std::uint8_t> block(64 * 1024, ' ');
  if (!pwrite_all(fd, static_cast<std::uint64_t>(st.st_size), block.data(), block.size())) return file_error_text(errno);
  if (::fsync(fd) != 0) return file_error_text(errno);
  return {};
}

}  // namespace

std::string pdf_not_written_text(const std::string& path, const std::string& cause) {
  return "打印失败：PDF文件未能写成：" + path + "（" + cause + "）。";
}

std::string pdf_not_synced_text(const std::string& path, const fs::path& folder, int err) {
  return "PDF文件已写成：" + path + "，但" + folder_not_synced_text(folder, err) + "：断电后它可能丢失。";
}

bool pdf_file_whole(const fs::path& path) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f) return false;
  const std::streamoff size = f.tellg();
  constexpr std::streamoff kTail = 1024;
  if (size < 16) return false;
  const std::streamoff from = size > kTail ? size - kTail : 0;
  std::string tail(static_cast<std::size_t>(size - from), '\0');
  f.seekg(from);
  if (!f.read(tail.data(), static_cast<std::streamsize>(tail.size()))) return false;
  // "startxref", blanks, the offset, blanks, "%%EOF", an optional line end.
  std::string_view t(tail);
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.remove_suffix(1);
  if (!t.ends_with("%%EOF")) return false;
  const std::size_t at = t.rfind("startxref");
  if (at == std::string_view::npos) return false;
  std::string_view rest = t.substr(at + 9, t.size() - 5 - (at + 9));
  const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
  while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && blank(rest.back())) rest.remove_suffix(1);
  long long offset = -1;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), offset);
  if (ec != std::errc() || end != rest.data() + rest.size() || offset < 0 || offset + 4 > size) return false;
  char head[4];
  f.seekg(offset);
  if (!f.read(head, 4)) return false;
  return std::string_view(head, 4) == "xref";
}

PdfOutput::~PdfOutput() { discard(); }

bool PdfOutput::begin(const fs::path& target) {
  discard();
  target_ = target;
  cause_.clear();
  note_.clear();
  // The temporary files of every whole-file write (durable_file.h): a name that fits however
  // long the PDF's is, and those an interrupted print left go now.
  remove_stale_temp_files(target);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const fs::path tmp = temp_file_name(target);
    bool exists = false;
    std::error_code why;
    if (write_new_file(AT_FDCWD, tmp, {}, exists, &why)) {
      temp_ = tmp;
      return true;
    }
    if (!exists) {
      cause_ = file_error_text(why.value());
      return false;
    }
  }
  cause_ = file_error_text(EEXIST);
  return false;
}

bool PdfOutput::commit() {
  if (temp_.empty()) return false;
  note_.clear();
  const int fd = ::open(temp_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    cause_ = file_error_text(errno);
  } else {
    if (!pdf_file_whole(temp_)) {
      cause_ = append_probe(fd);
      if (cause_.empty()) cause_ = "文件未写完整";
    } else if (::fsync(fd) != 0) {
      cause_ = file_error_text(errno);
    }
    if (::close(fd) != 0 && cause_.empty()) cause_ = file_error_text(errno);
  }
  if (!cause_.empty()) {
    discard();
    return false;
  }
  // The rename removes the temporary file when it fails; once it is made the PDF is there.
  const fs::path tmp = std::exchange(temp_, fs::path());
  std::error_code why;
  if (!rename_into_place(AT_FDCWD, tmp, target_, &why)) {
    cause_ = file_error_text(why.value());
    return false;
  }
  if (why) note_ = pdf_not_synced_text(path_text(target_), folder_of(target_), why.value());
  return true;
}

void PdfOutput::discard() {
  if (temp_.empty()) return;
  std::error_code ec;
  fs::remove(temp_, ec);
  temp_.clear();
}

}  // namespace wb
