#include "core/storage/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "core/storage/durable_file.h"
#include "core/storage/writer_lock.h"

namespace wb {

namespace {

std::optional<FileIdentity> identity_of(const struct stat& s) {
  if (!S_ISREG(s.st_mode)) return std::nullopt;
  // The write count after the look at the file: a write between the two shows in the count,
  // and a cache compares an identity taken before its read with one taken after it.
  const std::uint64_t writes = library_writes(static_cast<std::uint64_t>(s.st_dev), static_cast<std::uint64_t>(s.st_ino));
  return FileIdentity{static_cast<std::uint64_t>(s.st_dev),     static_cast<std::uint64_t>(s.st_ino),
                      static_cast<std::uint64_t>(s.st_size),    static_cast<std::int64_t>(s.st_mtim.tv_sec),
                      static_cast<std::int64_t>(s.st_mtim.tv_nsec), static_cast<std::int64_t>(s.st_ctim.tv_sec),
                      static_cast<std::int64_t>(s.st_ctim.tv_nsec), writes};
}

}  // namespace

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) {
  struct stat s {};
  const HeldRead at(path);  // a library of a folder this program holds: in the held folder
  if (::fstatat(at.dir(), at.name().c_str(), &s, 0) != 0) return std::nullopt;
  return identity_of(s);
}

std::optional<FileIdentity> file_identity(int fd) {
  struct stat s {};
  if (::fstat(fd, &s) != 0) return std::nullopt;
  return identity_of(s);
}

}  // namespace wb
