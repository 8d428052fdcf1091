// Library boxes (the "数据文件" box and its like, core/common/record_browser.h): what a window
// does when the typing in one ends.
#pragma once

#include <functional>

class QLineEdit;

namespace wb {

// `finished` runs when the typing in `box` ends: Enter, or the box losing the focus after an
// edit. It runs once for one end, also when what it does (a message box) takes the focus from
// the box while it runs.
void on_typing_end(QLineEdit* box, std::function<void()> finished);

}  // namespace wb
