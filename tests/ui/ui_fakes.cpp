/*
 * Implements the fakes declared in ui_fakes.h. Each dialog call is appended to a public list and
 * then answered from the front of a queue of scripted answers, with a default once the queue runs
 * out. ScopedFakeServices swaps them into services() for its lifetime, and TempProgramFolder makes
 * and removes a uniquely named folder.
 */
#include "ui_fakes.h"

#include <random>

namespace wb::test {

MsgAnswer FakeMessages::show(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon) {
  shown.push_back({text, title, buttons});
  if (while_open) while_open(shown.back());
  // With no scripted answer left, an Ok-only box gets Ok and every other box gets Yes.
  if (answers.empty()) return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Yes;
  MsgAnswer a = answers.front();
  answers.pop_front();
  return a;
}

std::string FakeFiles::open_file(const FileDialogRequest& req) {
  asked.push_back(req);
  if (answers.empty()) return {};
  std::string a = answers.front();
  answers.pop_front();
  return a;
}

// Shares the open dialog's list and queue, so a test scripts open and save answers in one
// sequence.
std::string FakeFiles::save_file(const FileDialogRequest& req) { return open_file(req); }

bool FakeShell::open_document(const std::string& path) {
  opened.push_back(path);
  return can_open;
}

ScopedFakeServices::ScopedFakeServices() : saved_(services()) { services() = Services{&messages, &files, &shell}; }
ScopedFakeServices::~ScopedFakeServices() { services() = saved_; }

TempProgramFolder::TempProgramFolder() {
  std::random_device rd;
  // A random number in the name keeps folders from different tests or runs apart.
  path_ = std::filesystem::temp_directory_path() / ("wb_ui_test_" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempProgramFolder::~TempProgramFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace wb::test
