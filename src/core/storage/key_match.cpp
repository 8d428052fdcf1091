/*
 * Decides whether records hold a key. The constructor encodes each wanted text to GBK once and
 * places the fields back to back. field_matches compares trimmed bytes and decodes only when bytes
 * cannot settle it; decoded is the rule itself.
 */
#include "core/storage/key_match.h"

#include <algorithm>
#include <cstring>

#include "core/common/gbk.h"
#include "core/common/trim.h"

namespace wb {

namespace {

std::string trimmed(std::string_view text, KeyTrim trim) {
  return trim == KeyTrim::Blanks ? trim_blanks(text) : Trim_Blank_Nul(text);
}

// NUL is padding only under BlanksAndNuls, so byte trimming agrees with the text trim used when
// decoding.
bool is_pad(std::uint8_t b, KeyTrim trim) { return b == ' ' || (b == 0 && trim == KeyTrim::BlanksAndNuls); }

}  // namespace

std::string key_as_stored(std::string_view text, std::size_t width, KeyTrim trim, TypedTrim typed) {
  // Under Same the text is trimmed before it is cut to the width, so leading blanks take up none
  // of the field.
  const std::string stored = typed == TypedTrim::Same ? trimmed(text, trim) : std::string(text);
  return trimmed(gbk_to_utf8(gbk_field(stored, width)), trim);
}

KeyMatch::KeyMatch(std::vector<Field> fields, KeyTrim trim) : trim_(trim) {
  for (Field& f : fields) {
    Wanted w;
    w.where = f.where;
    w.bytes = utf8_to_gbk(f.wanted);
    // A text that does not come back from its own encoding never matches by bytes; its fields are
    // always decoded.
    w.by_bytes = gbk_to_utf8(w.bytes) == f.wanted;
    w.question = f.wanted.find('?') != std::string::npos;
    w.text = std::move(f.wanted);
    // Running sum of earlier widths: fields of 20 and 8 bytes start at 0 and 20, giving a key
    // length of 28.
    w.at = key_length_;
    key_length_ += w.where.length;
    where_.push_back(w.where);
    end_ = std::max(end_, w.where.offset + w.where.length);
    fields_.push_back(std::move(w));
  }
}

bool KeyMatch::field_decoded(const std::uint8_t* field, const Wanted& w) const {
  return trimmed(gbk_field_text(std::span<const std::uint8_t>(field, w.where.length)), trim_) == w.text;
}

bool KeyMatch::field_matches(const std::uint8_t* f, const Wanted& w) const {
  if (!w.by_bytes) return field_decoded(f, w);
  std::size_t b = 0, e = w.where.length;
  while (b < e && is_pad(f[b], trim_)) ++b;
  while (e > b && is_pad(f[e - 1], trim_)) --e;
  if (e - b == w.bytes.size() && std::memcmp(f + b, w.bytes.data(), e - b) == 0) return true;
  // Other bytes that decode without error read as another text; bytes in error read as '?'.
  if (!w.question) return false;
  // ASCII bytes decode one to one and never to '?', so after a byte mismatch only a field with
  // non-ASCII bytes can still read as the wanted text.
  const bool ascii = std::all_of(f, f + w.where.length, [](std::uint8_t c) { return c < 0x80; });
  return !ascii && field_decoded(f, w);
}

std::size_t KeyMatch::first_in(const RecordKeys& keys) const {
  if (keys.key_length < key_length_) return 0;
  for (std::size_t i = 0; i < keys.records; ++i) {
    const std::uint8_t* key = keys.bytes.data() + i * keys.key_length;  // the fields back to back, in fields() order
    if (std::all_of(fields_.begin(), fields_.end(), [&](const Wanted& w) { return field_matches(key + w.at, w); })) return i + 1;
  }
  return 0;
}

bool KeyMatch::operator()(std::span<const std::uint8_t> record) const {
  if (record.size() < end_) return false;
  for (const Wanted& w : fields_)
    if (!field_matches(record.data() + w.where.offset, w)) return false;
  return true;
}

bool KeyMatch::decoded(std::span<const std::uint8_t> record) const {
  if (record.size() < end_) return false;
  for (const Wanted& w : fields_)
    if (!field_decoded(record.data() + w.where.offset, w)) return false;
  return true;
}

}  // namespace wb
