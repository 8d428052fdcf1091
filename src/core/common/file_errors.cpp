#include "core/common/file_errors.h"

#include <cerrno>
#include <system_error>

namespace wb {

std::string file_error_text(int err) {
  switch (err) {
    case EROFS: return "只读文件系统";
    case ENOSPC:
    case EDQUOT: return "磁盘空间不足";
    case EFBIG: return "文件超过系统允许的大小";
    case EACCES:
    case EPERM: return "没有权限";
    // Met when a file is created: the folder it goes in is what is missing.
    case ENOENT:
    case ENOTDIR: return "文件夹不存在";
    case EIO: return "磁盘读写出错";
    default: return std::generic_category().message(err);
  }
}

std::string file_error_suffix(int err) { return err ? "（" + file_error_text(err) + "）" : std::string(); }

}  // namespace wb
