// The main window's "删除" of grid row n as the window makes it: the library's state taken and
// the grid listed (Load_Grid_Dat), then the row's record deleted by its number
// (delete_library_record).
#pragma once

#include <tuple>
#include <vector>

#include "core/common/paths.h"
#include "core/storage/library_state.h"
#include "core/workbench/test_libraries.h"

namespace wb::test {

inline DeleteResult delete_grid_row(const ProgramFolder& prog, LibraryKind kind, long long n) {
  const LibraryInfo& lib = library_info(kind);
  const auto path = prog.sys() / lib.file_name;
  const LibraryState listed_at = library_state(path);
  std::vector<GridRow> rows;
  std::ignore = Load_Grid_Dat(path, lib.record_length, rows);  // a library that cannot be listed shows no row
  return delete_library_record(prog, kind, listed_at, n);
}

}  // namespace wb::test
