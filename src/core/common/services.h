// Services the core and the windows ask of the platform: message boxes and file dialogs.
// The platform layer implements them on Qt; tests replace them with fakes that record what
// was asked and answer as scripted.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace wb {

enum class MsgButtons { Ok, YesNo, YesNoCancel, OkCancel };
enum class MsgIcon { None, Info, Warning, Critical, Question };
enum class MsgAnswer { Ok, Cancel, Yes, No };

class MessageService {
 public:
  virtual ~MessageService() = default;
  virtual MsgAnswer show(const std::string& text, const std::string& title, MsgButtons buttons = MsgButtons::Ok,
                         MsgIcon icon = MsgIcon::None) = 0;
  MsgAnswer info(const std::string& text, const std::string& title = "") {
    return show(text, title, MsgButtons::Ok, MsgIcon::Info);
  }
  bool ask_yes_no(const std::string& text, const std::string& title) {
    return show(text, title, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes;
  }
};

// What a save set's body has to tell the user (why it stops, a record saved without its card),
// told once the set has ended: say() after save_through_set or as_save returned. A box left
// open inside a set would hold the program folder of its libraries (its writer lock) for as
// long as the user leaves it open, and a workbench starting on that folder would wait for it.
// A question the save needs to go on (any box but a plain OK) is asked at once. A body that
// joins an outer set is given the outer set's LaterMessages, so that its messages wait for
// that set's end too. What is not said by say() is said when it goes.
class LaterMessages : public MessageService {
 public:
  explicit LaterMessages(MessageService& to) : to_(to) {}
  ~LaterMessages() override { say(); }
  LaterMessages(const LaterMessages&) = delete;
  LaterMessages& operator=(const LaterMessages&) = delete;
  MsgAnswer show(const std::string& text, const std::string& title, MsgButtons buttons = MsgButtons::Ok,
                 MsgIcon icon = MsgIcon::None) override {
    if (buttons != MsgButtons::Ok) return to_.show(text, title, buttons, icon);
    later_.push_back({text, title, icon});
    return MsgAnswer::Ok;
  }
  // Tells, in order, what the body had to say.
  void say() {
    std::vector<Later> now = std::exchange(later_, {});
    for (const Later& m : now) to_.show(m.text, m.title, MsgButtons::Ok, m.icon);
  }

 private:
  struct Later {
    std::string text, title;
    MsgIcon icon;
  };
  MessageService& to_;
  std::vector<Later> later_;
};

// A filter as the common dialog takes it: "说明|*.dat|所有文件|*.*".
struct FileDialogRequest {
  std::string title;
  std::string filter;
  std::string initial_dir;
  std::string file_name;   // default name
  std::string default_ext;
};

class FileDialogService {
 public:
  virtual ~FileDialogService() = default;
  // Empty result: cancelled.
  virtual std::string open_file(const FileDialogRequest& req) = 0;
  virtual std::string save_file(const FileDialogRequest& req) = 0;
};

// Opens a document with its associated program; false when nothing could open it.
class ShellService {
 public:
  virtual ~ShellService() = default;
  virtual bool open_document(const std::string& path) = 0;
  // Starts the desktop's plain-text editor on one file (the path is one argument, never a
  // command line) without waiting for it; false when no editor could be started. The
  // default opens the file with its associated program.
  virtual bool open_in_text_editor(const std::string& path) { return open_document(path); }
  virtual void beep() = 0;
};

}  // namespace wb
