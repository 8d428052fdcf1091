// The main window's "删除" of grid row n as the window makes it: the grid listed (grid_listing,
// its keys kept), then the row's record deleted by its number (delete_library_record).
#pragma once

#include <memory>
#include <tuple>
#include <vector>

#include "core/common/paths.h"
#include "core/workbench/test_libraries.h"

namespace wb::test {

inline DeleteResult delete_grid_row(const ProgramFolder& prog, LibraryKind kind, long long n) {
  const LibraryInfo& lib = library_info(kind);
  const auto path = prog.sys() / lib.file_name;
  std::shared_ptr<const GridListing> rows;
  KeptKeys listed;
  std::ignore = grid_listing(path, lib.record_length, rows, &listed);  // a library that cannot be listed shows no row
  return delete_library_record(prog, kind, listed, n);
}

}  // namespace wb::test
