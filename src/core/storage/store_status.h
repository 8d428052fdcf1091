// The outcome of a step on a record library, shared by the record store, the save sets and
// their recovery.
#pragma once

namespace wb {

// Whether a step on a library succeeded; a dropped status is a dropped failure.
enum class [[nodiscard]] StoreStatus { Ok, Damaged, IoError };

// The message texts of a damaged library.
inline constexpr const char* kBadFormatText = "非法的文件格式!";
inline constexpr const char* kBadFormatTitle = "不能打开!";

}  // namespace wb
