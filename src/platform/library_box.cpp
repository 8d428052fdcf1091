#include "platform/library_box.h"

#include <QLineEdit>
#include <memory>

namespace wb {

void on_typing_end(QLineEdit* box, QObject* owner, std::function<void()> finished) {
  auto running = std::make_shared<bool>(false);
  QObject::connect(box, &QLineEdit::editingFinished, owner, [running, f = std::move(finished)] {
    if (*running) return;  // the focus taken by its own message box
    *running = true;
    f();
    *running = false;
  });
}

}  // namespace wb
