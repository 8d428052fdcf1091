// A file system of whole-second times, where a write within one tick keeps the modification
// and change times with no help: an ext4 image with 128-byte inodes (no room for nanoseconds)
// mounted on a loop device.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <tuple>

namespace wb::test {

// Runs `cases` with TMPDIR on such an image, so that the folders they make are on it. Empty
// when they ran; else why this system could not make or mount one (no e2fsprogs, no loop
// device, not root), for the test to skip with.
inline std::string on_whole_second_times(const std::function<void()>& cases) {
  std::random_device rd;
  const std::filesystem::path base = std::filesystem::temp_directory_path() / ("wb_ext4s_" + std::to_string(rd()));
  std::filesystem::create_directories(base / "mnt");
  const std::string image = (base / "ext4s.img").string(), mnt = (base / "mnt").string();
  const auto cleanup = [&] {
    std::ignore = std::system(("umount '" + mnt + "' 2>/dev/null").c_str());
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
  };
  if (std::system(("truncate -s 32M '" + image + "' && mkfs.ext4 -q -I 128 '" + image + "' >/dev/null 2>&1").c_str()) != 0) {
    cleanup();
    return "mkfs.ext4 (e2fsprogs) is not installed";
  }
  if (std::system(("mount -o loop '" + image + "' '" + mnt + "' >/dev/null 2>&1").c_str()) != 0) {
    cleanup();
    return "this system refuses to mount a loop image (no loop device, or not root)";
  }
  const char* was = std::getenv("TMPDIR");
  const std::string kept = was ? was : "";
  ::setenv("TMPDIR", mnt.c_str(), 1);
  cases();
  if (was) ::setenv("TMPDIR", kept.c_str(), 1);
  else ::unsetenv("TMPDIR");
  cleanup();
  return {};
}

}  // namespace wb::test
