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

// Keeps `note` as what is to be said of `journal` as it stands now; `once`: nothing when that was
// said already of it as it stands.
void note_of(const std::filesystem::path& journal, const std::string& note, bool once) {
  const std::optional<FileIdentity> now = file_identity(journal);
  Unlanded& u = unlanded();
  const std::lock_guard<std::mutex> hold(u.lock);
  if (once && u.journal == journal && u.said_of == now) return;
  u.journal = journal;
  u.said_of = now;
  u.note = note;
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
    note_of(*journal,
            path_text(library) + " 是按上次中断的保存之前的样子列出的：这次保存未能完成。\n原因：" + refusal +
                "。\n排除原因后再次列出或保存，它将完成。",
            true);
  return refusal;
}

void journal_state_said(const std::filesystem::path& journal) { note_of(journal, {}, false); }

void say_unlanded_note(MessageService& msg) {
  Unlanded& u = unlanded();
  std::unique_lock<std::mutex> hold(u.lock);
  const std::string note = std::exchange(u.note, {});  // taken once
  hold.unlock();
  if (!note.empty()) msg.show(note, kSaveTitle, MsgButtons::Ok, MsgIcon::Warning);
}

}  // namespace wb
