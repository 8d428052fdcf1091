/*
 * Helpers for the program's files and folders. They find the folder the program runs from and make
 * its subfolders and lock file. They test whether a name can be used as a file name in a folder,
 * match names against `*`/`?` patterns and list the files that match. They also convert between
 * paths and UTF-8 text, decoding names that are not UTF-8 as GBK.
 */
#include "core/common/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "core/common/file_errors.h"
#include "core/common/gbk.h"

namespace wb {

namespace fs = std::filesystem;

ExecutableFolder executable_folder(const fs::path& exe_link) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink(exe_link, ec);
  // A link that cannot be read, or a target that is relative or has no parent folder, stops the
  // program from starting.
  if (ec || !exe.is_absolute() || !exe.has_parent_path())
    return {{}, Refusal("无法确定程序所在的文件夹（" + path_text(exe_link) + "：" + file_error_text(ec.value()) + "），程序不能启动。")};
  fs::path root = exe.parent_path();
  const std::string bytes = root.native();
  // The folder's name must be valid UTF-8. A name that is not is shown decoded as GBK so that the
  // user can find it.
  if (!is_utf8(bytes))
    return {{}, Refusal("程序所在文件夹的名称不是UTF-8编码：\n" + gbk_to_utf8(bytes) +
                        "\n程序无法在其中准确指明文件，不能启动。请将文件夹改为UTF-8名称（例如只用字母和数字）后再启动。")};
  return {std::move(root), std::nullopt};
}

std::optional<Refusal> ProgramFolder::make_folders() const {
  std::string failed;
  // Each folder that is missing is made together with its parents. Failures are gathered one per
  // line instead of stopping at the first.
  for (const auto& p : {data(), sys(), image(), report()}) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) continue;
    fs::create_directories(p, ec);
    if (!ec && fs::is_directory(p, ec)) continue;
    // No error was reported, but the path is still not a folder. ENOTDIR is set so that the line
    // still names a cause.
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    failed += "\n" + path_text(p) + file_error_suffix(ec.value());
  }
  // The writer lock's file (core/storage/writer_lock.h), made here when missing: it marks sys as
  // a program folder's, by which a library reached through any path is saved under this
  // folder's lock and journal. Never through a link; one already there is left as it is.
  if (const int fd = ::open((sys() / "workbench.lock").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      fd >= 0)
    ::close(fd);
  // The lock file is only attempted: if it cannot be made, nothing is added to the refusal.
  if (failed.empty()) return std::nullopt;
  return Refusal("程序文件夹中的以下文件夹不能建立，用到它们的保存、打印和图片功能将不能使用：" + failed);
}

bool file_stem_stays_in_folder(std::string_view name) {
  if (name.empty()) return false;
  // This also refuses a name that merely contains "..", such as "a..b".
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 32) return false;
  }
  return name != ".";
}

// Both this test and the next one require a name that stays in its folder. A name that fails that
// test is neither safe nor too long, so a caller can tell an overlong name from a bad one.
bool is_safe_file_stem(std::string_view name, std::size_t suffix_bytes) {
  return file_stem_stays_in_folder(name) && name.size() + suffix_bytes <= kMaxFileNameBytes;
}

bool file_stem_too_long(std::string_view name, std::size_t suffix_bytes) {
  return file_stem_stays_in_folder(name) && name.size() + suffix_bytes > kMaxFileNameBytes;
}

std::string well_name_too_long_text(std::string_view well) {
  return "井号“" + std::string(well) + "”太长，用作文件名超过255字节，请缩短井号后再试。";
}

std::string name_without_controls(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || c == 0x7F) c = '_';
  return out;
}

namespace {
// Matches byte by byte, ignoring ASCII case, with `?` matching any single byte. On a mismatch
// after a `*`, the match goes back to that star and lets it take one more byte. For example, "a*c"
// against "abbc": the star takes "b", then "bb", and then the final c matches.
bool match_from(std::string_view p, std::string_view n) {
  std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || lower(p[pi]) == lower(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}
}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) { return match_from(pattern, name); }

std::vector<std::string> list_files(const fs::path& dir, std::string_view pattern) {
  std::vector<std::string> out;
  std::error_code ec;
  // Listing stops at the first error and keeps the names found so far. Entries whose type cannot
  // be read are skipped.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (!it->is_regular_file(e2)) continue;
    std::string name = path_text(it->path().filename());
    if (wildcard_match(pattern, name)) out.push_back(name);
  }
  // The order ignores ASCII case. Names that differ only in case may come out in either order.
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
  });
  return out;
}

fs::path u8path(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string path_text(const fs::path& p) {
  auto s = p.u8string();
  return std::string(s.begin(), s.end());
}

bool is_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The lead byte fixes the length. C0, C1 and F5 to FF are refused at once. For example, E4 B8
    // AD gives 4, then 0x138, then 0x4E2D, which is valid.
    if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1Fu;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0Fu;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07u;
    else return false;
    if (bytes.size() - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto t = static_cast<unsigned char>(bytes[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3Fu);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // This refuses overlong forms (E0 80 80 gives 0, which is below 0x800), UTF-16 surrogates, and
    // values past 0x10FFFF.
    if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

std::string file_name_text(std::string_view bytes) {
  return is_utf8(bytes) ? std::string(bytes) : gbk_to_utf8(bytes);
}

std::string path_shown_text(const fs::path& p) {
  std::string out;
  // Each part is converted on its own, so a path that mixes UTF-8 and GBK names still reads. For
  // "/data/x", the parts "/", "data" and "x" give "/data/x" with no doubled slash.
  for (const fs::path& part : p) {
    const std::string name = path_text(part);
    if (!out.empty() && out.back() != '/') out += '/';
    out += file_name_text(name);
  }
  return out;
}

}  // namespace wb
