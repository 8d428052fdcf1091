/*
 * Builds a library's trimmed well-and-test listing from its kept keys, refusing files over the
 * record limit before any read. The built texts are kept beside the keys, so later calls between
 * the library's changes reuse them.
 */
#include "core/storage/kept_listing.h"

#include "core/common/key_texts.h"
#include "core/storage/record_limit.h"

namespace wb {

StoreStatus trimmed_key_listing(const std::filesystem::path& path, std::size_t record_length,
                                const std::array<KeyField, 2>& fields, std::shared_ptr<const KeyListing>& out,
                                KeptKeys* keys_out) {
  static const auto kNone = std::make_shared<const KeyListing>();
  // The shared empty listing keeps `out` non-null and listing nothing on every failure path.
  out = kNone;
  KeptKeys kept;
  const StoreStatus st = file_records_over_limit(path, record_length) ? StoreStatus::IoError
                                                                       : kept_record_keys(path, record_length, fields, kept);
  if (keys_out) *keys_out = st == StoreStatus::Ok ? kept : nullptr;
  if (st != StoreStatus::Ok) return st;
  // Made once per kept key set under this kind; each record adds its well and then its test, in
  // record order.
  out = kept_beside<KeyListing>(kept, "trimmed listing", [&] {
    const RecordKeys& keys = *kept;
    auto made = std::make_shared<KeyListing>();
    made->texts.reserve(keys.records, keys.key_length * keys.records);
    KeyTexts texts;
    for (std::size_t i = 0; i < keys.records; ++i) {
      const auto key = keys.key(i);
      made->texts.add(texts.trimmed(key.first(fields[0].length)));
      made->texts.add(texts.trimmed(key.last(fields[1].length)));
    }
    return made;
  });
  return StoreStatus::Ok;
}

}  // namespace wb
