// A library of fixed-length records in a folder of its own, for the key reader's and the
// kept place's tests: every record and offset holds a different byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "core/common/bytes.h"

namespace wb {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("wb_keys_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// Record i holds byte (i * 131 + k * 7) mod 251 at offset k: every record and offset differs.
inline std::uint8_t byte_at(std::size_t i, std::size_t k) { return static_cast<std::uint8_t>((i * 131 + k * 7) % 251); }

inline Bytes library(std::size_t record_length, std::size_t records) {
  Bytes b(record_length * records);
  for (std::size_t i = 0; i < records; ++i)
    for (std::size_t k = 0; k < record_length; ++k) b[i * record_length + k] = byte_at(i, k);
  return b;
}

}  // namespace wb
