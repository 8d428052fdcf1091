/*
 * Opens a file for reading under one set of checks and turns any refusal into a user-facing
 * message. Both constructors lead into open(), which stats the name, opens it without blocking,
 * checks the opened descriptor again with fstat and records its size once. Any fault closes the
 * descriptor and leaves fd_ at -1, so every read method then returns false or zero. Reads are
 * bounded by the recorded size. The refusal methods pass the object's fault, size and errno to
 * read_fault_cause and read_refusal_text.
 */
#include "core/storage/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/storage/durable_file.h"
#include "core/common/file_errors.h"
#include "core/common/paths.h"
#include "core/storage/writer_lock.h"

namespace wb {

ReadableFile::ReadableFile(const std::filesystem::path& path, std::uint64_t max_size, FollowLinks follow)
    : path_(path) {
  const HeldRead at(path);
  open(at.dir(), at.name(), max_size, follow);
}

ReadableFile::ReadableFile(int dir, const std::filesystem::path& name, std::uint64_t max_size, FollowLinks follow)
    : path_(name) {
  open(dir, name, max_size, follow);
}

void ReadableFile::open(int dir, const std::filesystem::path& name, std::uint64_t max_size, FollowLinks follow) {
  // What is plainly no regular file is not even opened (opening some devices does something);
  // the check of the opened file below is the one that counts.
  struct stat before {};
  // Links are followed here only under FollowLinks::Yes. A failed fstatat refuses nothing; openat
  // below reports the real cause.
  const bool stated = ::fstatat(dir, name.c_str(), &before, follow == FollowLinks::Yes ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
  if (stated && !S_ISREG(before.st_mode)) {  // not followed, a link is no regular file either
    fault_ = ReadFault::NotRegular;
    return;
  }
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow == FollowLinks::No ? O_NOFOLLOW : 0);
  fd_ = ::openat(dir, name.c_str(), flags);
  if (fd_ < 0) {
    error_ = errno;
    // ENOTDIR means a folder on the way is not a folder, so it counts as missing; ENXIO is what
    // opening a socket gives.
    fault_ = error_ == ENOENT || error_ == ENOTDIR ? ReadFault::Missing
             : error_ == ENXIO                    ? ReadFault::NotRegular  // a socket
                                                  : ReadFault::Unreadable;
    return;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    error_ = errno;
    fault_ = ReadFault::Unreadable;
  } else if (!S_ISREG(st.st_mode)) {
    fault_ = ReadFault::NotRegular;
  } else {
    size_ = static_cast<std::uint64_t>(st.st_size);
    if (size_ > max_size) fault_ = ReadFault::TooLarge;
  }
  if (fault_ != ReadFault::None) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  // A regular file reads alike blocking or not; reads are plain from here on.
  const int fl = ::fcntl(fd_, F_GETFL);
  // A failed F_GETFL leaves O_NONBLOCK set, which a regular file does not notice.
  if (fl >= 0) ::fcntl(fd_, F_SETFL, fl & ~O_NONBLOCK);
}

ReadableFile::~ReadableFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool ReadableFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) const {
  // The offset is checked before the subtraction, so size_ - offset cannot wrap. With a size of
  // 100, an offset of 90 and 20 bytes asked, 20 > 10 refuses the read.
  if (fd_ < 0 || offset > size_ || out.size() > size_ - offset) return false;
  return pread_all(fd_, offset, out.data(), out.size());
}

bool ReadableFile::read_all(std::vector<std::uint8_t>& out) const {
  if (fd_ < 0) return false;
  out.assign(static_cast<std::size_t>(size_), 0);
  return read_at(0, out);
}

std::size_t ReadableFile::read_head(std::span<std::uint8_t> out) const {
  if (fd_ < 0) return 0;
  // With a 512-byte buffer and a 100-byte file, n is 100. A failed read returns 0, the same as an
  // empty file.
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_));
  return read_at(0, out.first(n)) ? n : 0;
}

std::string ReadableFile::refusal_text() const { return read_refusal_text(path_, fault_, size_, error_); }

std::string ReadableFile::refusal_cause() const { return read_fault_cause(fault_, size_, error_); }

std::string read_fault_cause(ReadFault fault, std::uint64_t size, int error) {
  switch (fault) {
    case ReadFault::None: return {};
    case ReadFault::Missing: return "不存在";
    case ReadFault::NotRegular: return "不是普通文件（管道、设备、套接字或文件夹）";
    case ReadFault::TooLarge: return "太大（" + std::to_string(size) + "字节）";
    case ReadFault::Unreadable: return error ? file_error_text(error) : std::string();
  }
  return {};
}

std::string read_refusal_text(const std::filesystem::path& path, ReadFault fault, std::uint64_t size, int error) {
  const std::string name = "文件“" + path_text(path) + "”";
  if (fault == ReadFault::None) return {};
  // Only an unreadable file gets the errno suffix; the other faults pass no error, and their cause
  // ignores it.
  if (fault == ReadFault::Unreadable) return name + "不能读取" + file_error_suffix(error) + "。";
  return name + read_fault_cause(fault, size) + "，不能读取。";
}

}  // namespace wb
