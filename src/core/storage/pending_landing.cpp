#include "core/storage/pending_landing.h"

#include <optional>
#include <tuple>

#include "core/storage/save_journal.h"
#include "core/storage/save_set.h"

namespace wb {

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
  return refusal;
}

}  // namespace wb
