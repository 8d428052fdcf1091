#include "core/storage/pending_landing.h"

#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

#include "core/common/messages.h"
#include "core/common/paths.h"
#include "core/storage/file_identity.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_set.h"
#include "core/storage/writer_lock.h"

namespace wb {

namespace {

// The note of the last journal that could not land, and the journal as it stood when said.
struct Unlanded {
  std::mutex lock;
  std::filesystem::path journal;
  std::optional<FileIdentity> said_of;
  std::string note;
};
Unlanded& unlanded() {
  static Unlanded u;
  return u;
}

void note_unlanded(const std::filesystem::path& journal, const std::filesystem::path& library, const std::string& cause) {
  const std::optional<FileIdentity> now = file_identity(journal);
  Unlanded& u = unlanded();
  const std::lock_guard<std::mutex> hold(u.lock);
  if (u.journal == journal && u.said_of == now) return;  // said already of this journal as it stands
  u.journal = journal;
  u.said_of = now;
  u.note = path_text(library) + " 是按上次中断的保存之前的样子列出的：这次保存未能完成。\n原因：" + cause +
           "。\n排除原因后再次列出或保存，它将完成。";
}

}  // namespace

std::string land_pending_save(const std::filesystem::path& library) {
  // A set opening reads no library by name, but a landing must never start another.
  thread_local bool landing = false;
  if (landing || SaveSet::current()) return {};
  const std::optional<std::filesystem::path> journal = program_journal_of(library);
  if (!journal || !save_pending(*journal)) return {};
  landing = true;
  std::string refusal;
  std::ignore = save_through_set(journal, "“" + library.filename().string() + "”列出之前", [] { return StoreStatus::Ok; },
                                 &refusal);
  landing = false;
  if (!refusal.empty() && refusal != folder_busy_text(program_folder_of(*journal)))
    note_unlanded(*journal, library, refusal);
  return refusal;
}

std::string take_unlanded_note() {
  Unlanded& u = unlanded();
  const std::lock_guard<std::mutex> hold(u.lock);
  return std::exchange(u.note, {});
}

void journal_state_said(const std::filesystem::path& journal) {
  const std::optional<FileIdentity> now = file_identity(journal);
  Unlanded& u = unlanded();
  const std::lock_guard<std::mutex> hold(u.lock);
  u.journal = journal;
  u.said_of = now;
  u.note.clear();
}

void say_unlanded_note(MessageService& msg) {
  if (const std::string note = take_unlanded_note(); !note.empty())
    msg.show(note, kSaveTitle, MsgButtons::Ok, MsgIcon::Warning);
}

}  // namespace wb
