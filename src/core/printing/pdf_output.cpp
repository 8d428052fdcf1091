#include "core/printing/pdf_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/storage/durable_file.h"
#include "core/common/file_errors.h"

namespace wb {

namespace fs = std::filesystem;

namespace {

// What cut a file short: appending to it meets the same condition (a full disk, a quota, a
// size limit) and gives its error. Empty when the append goes through after all.
std::string append_probe(int fd) {
  const std::vector<char> block(64 * 1024, ' ');
  if (::lseek(fd, 0, SEEK_END) < 0) return file_error_text(errno);
  std::size_t done = 0;
  while (done < block.size()) {
    const ssize_t n = ::write(fd, block.data() + done, block.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return file_error_text(errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return file_error_text(errno);
  return {};
}

}  // namespace

std::string pdf_not_written_text(const std::string& path, const std::string& cause) {
  return "打印失败：PDF文件未能写成：" + path + "（" + cause + "）。";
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
  // The temporary files of every whole-file write (durable_file.h): a name that fits however
  // long the PDF's is, and those an interrupted print left go now.
  remove_stale_temp_files(target);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const fs::path tmp = temp_file_name(target);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      temp_ = tmp;
      return true;
    }
    if (errno != EEXIST) {
      cause_ = file_error_text(errno);
      return false;
    }
  }
  cause_ = file_error_text(EEXIST);
  return false;
}

bool PdfOutput::commit() {
  if (temp_.empty()) return false;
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
  if (cause_.empty()) {
    std::error_code ec;
    fs::rename(temp_, target_, ec);
    if (!ec) {
      temp_.clear();
      if (sync_folder(folder_of(target_))) return true;
      cause_ = file_error_text(EIO);
      return false;
    }
    cause_ = file_error_text(ec.value());
  }
  discard();
  return false;
}

void PdfOutput::discard() {
  if (temp_.empty()) return;
  std::error_code ec;
  fs::remove(temp_, ec);
  temp_.clear();
}

}  // namespace wb
