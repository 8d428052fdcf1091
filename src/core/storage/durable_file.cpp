#include "core/storage/durable_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>

#include "core/common/hash.h"
#include "core/storage/file_identity.h"
#include "core/storage/file_read.h"

namespace wb {

namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> g_library_writes{0};

// The writes in place of each file this process wrote so (device, inode).
struct InPlaceWrites {
  std::mutex lock;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> count;
};
InPlaceWrites& in_place_writes() {
  static InPlaceWrites w;
  return w;
}

constexpr std::size_t kTempTailBytes = 4 + 16;  // ".tmp" and 16 hexadecimal digits

// The prefix of the temporary files of a file named `base`: "<name>.tmp" while that leaves
// room for the random tail, else ".<64-bit hash of the name>.tmp", so a name of up to 255
// bytes still gets a temporary name the file system accepts.
std::string temp_prefix(const std::string& base) {
  if (base.size() + kTempTailBytes <= kMaxNameBytes) return base + ".tmp";
  // Begun from the published FNV-1a basis, as the names temporary files have always had.
  const std::uint64_t h = hash_add(14695981039346656037ull, reinterpret_cast<const std::uint8_t*>(base.data()), base.size());
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return "." + std::string(hex) + ".tmp";
}

// Temporary files of `path` are its prefix followed by 16 hexadecimal digits (or by decimal
// digits, from older saves). Nothing else is taken for one: a library the user keeps in a
// folder of their own may lie beside files of theirs such as "x.dat.tmpBackup".
bool is_temp_of(const std::string& name, const std::string& base) {
  const std::string prefix = temp_prefix(base);
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  const auto tail = name.begin() + static_cast<std::ptrdiff_t>(prefix.size());
  const bool hex16 = name.size() - prefix.size() == 16 &&
                     std::all_of(tail, name.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
  return hex16 || std::all_of(tail, name.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

fs::path temp_file_name(const fs::path& path) {
  return path.parent_path() / (temp_prefix(path.filename().string()) + random_hex16());
}

bool rename_into_place(int dir, const fs::path& tmp, const fs::path& name, std::error_code* why) {
  if (::renameat(dir, tmp.c_str(), dir, name.c_str()) != 0) {
    if (why) *why = std::error_code(errno, std::generic_category());
    ::unlinkat(dir, tmp.c_str(), 0);
    return false;
  }
  std::error_code synced;
  if (!sync_folder(dir, folder_of(name), &synced) && why) *why = synced ? synced : std::make_error_code(std::errc::io_error);
  return true;
}

bool read_file(const fs::path& path, std::vector<std::uint8_t>& content) {
  return ReadableFile(path).read_all(content);
}

bool owner_write_bit_or_missing(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return true;
  return (st.st_mode & S_IWUSR) != 0;
}

std::uint64_t library_writes() { return g_library_writes.load(std::memory_order_relaxed); }

void count_library_replaced() { g_library_writes.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t library_writes(std::uint64_t device, std::uint64_t inode) {
  const std::uint64_t all = library_writes();
  InPlaceWrites& w = in_place_writes();
  const std::lock_guard<std::mutex> hold(w.lock);
  const auto it = w.count.find({device, inode});
  return all + (it == w.count.end() ? 0 : it->second);
}

void count_library_written_in_place(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    count_library_replaced();  // the file unknown: every file's count moves
    return;
  }
  InPlaceWrites& w = in_place_writes();
  const std::lock_guard<std::mutex> hold(w.lock);
  ++w.count[{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}];
}

fs::path folder_of(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

std::string random_hex16() {
  std::random_device rd;
  const std::uint64_t bits = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
  return hex;
}

std::vector<std::string> list_folder(int dir, const fs::path& folder) {
  std::vector<std::string> names;
  // A descriptor of its own: reading a folder moves its position, which a held descriptor shares.
  const int fd = ::openat(dir, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return names;
  }
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  return names;
}

void remove_stale_temp_files(const fs::path& path) { remove_stale_temp_files(AT_FDCWD, path); }

void remove_stale_temp_files(int dir, const fs::path& name) {
  const std::string base = name.filename().string();
  for (const std::string& n : list_folder(dir, folder_of(name)))
    if (is_temp_of(n, base)) ::unlinkat(dir, (name.parent_path() / n).c_str(), 0);
}

bool write_new_file(int dir, const fs::path& tmp, const std::vector<std::uint8_t>& content, bool& exists,
                    std::error_code* why) {
  const ContentPiece whole{content.data(), -1, 0, content.size()};
  return write_new_file_from(dir, tmp, std::span<const ContentPiece>(&whole, 1), exists, why);
}

namespace {

// The bytes a new file is written by at a time: a piece of a file is read through one buffer of
// this size (fresh memory costs a page fault a page, so none is the size of a library).
constexpr std::size_t kWriteBlockBytes = std::size_t{256} << 10;

// Calls block(at, bytes, n) for the content of `pieces` a block at a time, `at` its offset in
// the content; a piece of a file is read into `buffer`. False when a read fails (errno set) or
// `block` says so.
template <class Block>
bool for_each_block(std::span<const ContentPiece> pieces, std::vector<std::uint8_t>& buffer, Block&& block) {
  std::uint64_t at = 0;
  for (const ContentPiece& p : pieces) {
    for (std::uint64_t done = 0; done < p.size;) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(p.size - done, kWriteBlockBytes));
      const std::uint8_t* bytes = p.bytes ? p.bytes + done : nullptr;
      if (!bytes) {
        buffer.resize(n);
        errno = 0;
        if (!pread_all(p.fd, p.offset + done, buffer.data(), n)) {
          if (errno == 0) errno = EIO;  // the file ended before the piece
          return false;
        }
        bytes = buffer.data();
      }
      if (!block(at, bytes, n)) return false;
      at += n;
      done += n;
    }
  }
  return true;
}

}  // namespace

bool write_new_file_from(int dir, const fs::path& tmp, std::span<const ContentPiece> pieces, bool& exists,
                         std::error_code* why, std::uint64_t* hash, std::optional<FileIdentity>* written, bool* unread) {
  exists = false;
  const int fd = ::openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    exists = errno == EEXIST;
    if (why) *why = std::error_code(errno, std::generic_category());
    return false;
  }
  // The cause of the first step that failed, taken as it fails: errno after a step that
  // succeeded is no cause of anything.
  int failed_with = 0;
  bool wrote = true;
  // One pass: each block read, hashed (as its journal entry will name it) and written, then
  // the file synced. The hash costs a fraction of the write; the sync is what waits.
  ContentHash content;
  std::vector<std::uint8_t> buffer;
  const bool ok = for_each_block(pieces, buffer, [&](std::uint64_t at, const std::uint8_t* bytes, std::size_t n) {
    if (hash) content.add(bytes, n);
    return wrote = pwrite_all(fd, at, bytes, n);
  });
  const bool read_failed = !ok && wrote;
  if (!ok || ::fsync(fd) != 0) failed_with = errno != 0 ? errno : EIO;
  if (hash) *hash = content.value();
  if (unread) *unread = read_failed;
  if (failed_with == 0 && written) *written = file_identity(fd);
  if (::close(fd) != 0 && failed_with == 0) failed_with = errno != 0 ? errno : EIO;
  if (failed_with != 0) {
    if (why) *why = std::error_code(failed_with, std::generic_category());
    ::unlinkat(dir, tmp.c_str(), 0);
  }
  return failed_with == 0;
}

bool sync_folder(const fs::path& folder, std::error_code* why) { return sync_folder(AT_FDCWD, folder, why); }

bool sync_folder(int dir, const fs::path& folder, std::error_code* why) {
  const int fd = ::openat(dir, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (why) *why = std::error_code(errno, std::generic_category());
    return false;
  }
  // EINVAL: a file system that cannot sync folders (it keeps names durable by itself).
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  if (!ok && why) *why = std::error_code(errno, std::generic_category());
  ::close(fd);
  return ok;
}

bool write_file_atomic(const fs::path& path, const std::vector<std::uint8_t>& content) {
  std::error_code why;
  return write_file_atomic(path, content, why);
}

bool write_file_atomic(const fs::path& path, const std::vector<std::uint8_t>& content, std::error_code& why) {
  return write_file_atomic(AT_FDCWD, path, content, why);
}

bool write_file_atomic(int dir, const fs::path& name, const std::vector<std::uint8_t>& content, std::error_code& why) {
  why.clear();
  remove_stale_temp_files(dir, name);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const fs::path tmp = temp_file_name(name);
    bool exists = false;
    if (write_new_file(dir, tmp, content, exists, &why)) {
      why.clear();  // an earlier attempt's name that was taken
      count_library_replaced();
      return rename_into_place(dir, tmp, name, &why);
    }
    if (!exists) return false;
  }
  why = std::make_error_code(std::errc::file_exists);
  return false;
}

bool pread_all(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) errno = EIO;  // the file ended first
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool pwrite_all(int fd, std::uint64_t offset, const std::uint8_t* in, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t put = ::pwrite(fd, in + done, n - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put == 0) errno = ENOSPC;  // nothing more taken: the disk is full
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace wb
