// Why a file could not be opened, read or written, in the user's words: the one table that
// turns an errno value into the cause a message names in brackets after its own text
// ("… 未能写入（只读文件系统）"). Every message of the program that carries an errno goes
// through it, so one cause has one wording wherever it is shown.
#pragma once

#include <string>

namespace wb {

// The cause of the errno value `err` ("只读文件系统", "磁盘空间不足", …); the system's own
// description for a value the table does not name.
std::string file_error_text(int err);

// The cause in full-width brackets, "（只读文件系统）", to follow a message's text; empty for
// 0 (no cause known).
std::string file_error_suffix(int err);

}  // namespace wb
