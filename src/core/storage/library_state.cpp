#include "core/storage/library_state.h"

#include <tuple>

#include "core/storage/durable_file.h"
#include "core/storage/pending_landing.h"
#include "core/storage/save_set.h"

namespace wb {

namespace {

LibraryState state_of(std::optional<FileIdentity> id) {
  // This file's writes in place alone: what moves every file's count (a file replaced anywhere)
  // says nothing of this one, whose own replacement shows in its inode. The change time moves
  // too when the file's permissions or links change, which moves no record: left out.
  if (id) {
    id->writes = library_writes_in_place(id->device, id->inode);
    id->changed_s = id->changed_ns = 0;
  }
  return {id};
}

}  // namespace

LibraryState library_state(const std::filesystem::path& path) {
  if (SaveSet* set = SaveSet::current()) {
    LibraryState out;
    std::ignore = set->state(path, out);  // a library the set cannot open has no state (none)
    return out;
  }
  // A refusal to land leaves the library as it is: read so, and checked so inside the set that writes.
  std::ignore = land_pending_save(path);
  return state_of(file_identity(path));
}

LibraryState library_state(int fd) { return state_of(file_identity(fd)); }

}  // namespace wb
