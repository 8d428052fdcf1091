// Library boxes (the "数据文件" box and its like, core/storage/record_browser.h): what a window
// does when the typing in one ends.
#pragma once

#include <functional>

class QLineEdit;
class QObject;

namespace wb {

// `finished` runs when the typing in `box` ends: Enter, or the box losing the focus after an
// edit. It runs once for one end, also when what it does (a message box) takes the focus from
// the box while it runs. The connection belongs to `owner` (the window): its destructor
// disconnects the box from it (QObject::disconnect(box, nullptr, owner, nullptr)), since the
// base destructor hides the window and takes the focus from the box.
void on_typing_end(QLineEdit* box, QObject* owner, std::function<void()> finished);

}  // namespace wb
