// The texts of records' key fields as the lists show them: GBK decoded, padding kept, or
// trimmed of blanks. A field of ASCII bytes reads the same in GBK and UTF-8: its text is a
// view of the field's own bytes. Any other field is decoded once and kept here (a library
// repeats a well's name in every one of its tests). A text is valid while the field's bytes
// and this object are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wb {

class KeyTexts {
 public:
  KeyTexts();
  ~KeyTexts();
  KeyTexts(const KeyTexts&) = delete;
  KeyTexts& operator=(const KeyTexts&) = delete;

  std::string_view text(std::span<const std::uint8_t> field);
  std::string_view trimmed(std::span<const std::uint8_t> field);

 private:
  // A field's bytes and their text, both kept in the blocks below. The table of them is open
  // (a slot per field, looked for from its hash onwards), so a field decoded costs no
  // allocation of its own: a library lists tens of thousands. A std::unordered_map of decoded
  // texts takes about 1.6 times as long to make a list's texts (BM_KeyListingTexts/n/1 against
  // /n/0, bench/key_texts_bench.cpp).
  struct Entry {
    std::uint64_t hash = 0;
    const char* bytes = nullptr;  // nullptr: a free slot
    const char* text = nullptr;
    std::uint32_t bytes_len = 0, text_len = 0;
  };
  std::string_view find_or_add(std::string_view bytes);
  const char* keep(std::string_view s);
  void grow();

  std::vector<Entry> slots_;
  std::size_t used_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;  // the kept bytes
  std::size_t kept_ = 0;  // bytes of all blocks
  char* free_ = nullptr;  // the room left in the last block
  std::size_t room_ = 0;
  std::string decoded_;   // reused for each field decoded
};

}  // namespace wb
