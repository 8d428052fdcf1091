// What a number a window holds was read from: the library's state at the read, in the manner of
// a file change counter. A record box, a grid row, a print-selection row or a statistics row
// names a record by its number; the number is good only for the library as it was when it was
// read. A write or deletion by it compares this state, inside its save set, with the library's
// state there (SaveSet::state) and acts only when they are the same: any save in between (this
// program's own, another program's, a save left unfinished that a listing or the set landed)
// moves it. A deletion moves records, and it is always a new file renamed over the library (a
// new inode); an append changes the length; a record written in place moves no record, and
// changes the modification time and, when this program writes it, its count of writes in place.
#pragma once

#include <filesystem>
#include <optional>

#include "core/storage/file_identity.h"

namespace wb {

struct LibraryState {
  // The file the library's name gave (device, inode), its length and modification time
  // (file_identity.h), `writes` this program's writes in place into that file alone: a save of
  // another library (which may replace a file and so move every file's count) leaves it, as does
  // a change of the file's permissions or links (its change time, left at 0). None: no library.
  std::optional<FileIdentity> identity;
  bool operator==(const LibraryState&) const = default;
};

// The state of the library at `path`, to be taken before the read whose numbers it goes with.
// Outside a save set a save left unfinished in the library's program folder lands first
// (land_pending_save), as it does before every listing, so the state taken is the one the
// listing or read that follows sees. Within a set, the library as the set holds it (SaveSet::state).
LibraryState library_state(const std::filesystem::path& path);
// The state of the open library `fd`.
LibraryState library_state(int fd);

}  // namespace wb
