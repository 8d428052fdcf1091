// The undo journal ("WBSAVE3\n") that earlier builds wrote (and, at the end, their redo journal): each record written in place with
// the bytes it overwrote, in state P (prepared: nothing applied, undone at the next start) or C
// (committed: complete). The program only reads and finishes such journals now; the tests of
// their recovery and the journal fuzz target (with its seeds) write them here, byte for byte
// as those builds did (docs/save-journal.md gives the fields).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/storage/save_journal.h"

namespace wb::test {

namespace undo_journal_detail {

inline void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void put_bytes(std::vector<std::uint8_t>& out, const std::string& s) {
  put_u64(out, s.size());
  out.insert(out.end(), s.begin(), s.end());
}
inline void put_bytes(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& b) {
  put_u64(out, b.size());
  out.insert(out.end(), b.begin(), b.end());
}

}  // namespace undo_journal_detail

// An undo journal of `entries`: kind 0 a file rewritten whole through its temporary file, kind
// 1 a file patched in place with each patch's old bytes, new length and new hash (the two
// kinds it had); the FNV-1a hash of everything before it last.
inline std::vector<std::uint8_t> encode_undo_journal(char state, const std::string& what,
                                                     const std::vector<SaveJournal::Entry>& entries) {
  using namespace undo_journal_detail;
  const std::string magic = "WBSAVE3\n";
  std::vector<std::uint8_t> out(magic.begin(), magic.end());
  out.push_back(static_cast<std::uint8_t>(state));
  put_bytes(out, what);
  put_u64(out, entries.size());
  for (const SaveJournal::Entry& e : entries) {
    put_u64(out, e.in_place ? 1 : 0);
    put_bytes(out, e.target);
    if (!e.in_place) {
      put_bytes(out, e.temp);
      put_u64(out, e.new_content.length);
      put_u64(out, e.new_content.hash);
      continue;
    }
    put_u64(out, e.old_length);
    put_u64(out, e.new_length);
    put_u64(out, e.identity);
    put_u64(out, e.patches.size());
    for (const SaveJournal::Patch& p : e.patches) {
      put_u64(out, p.offset);
      put_bytes(out, p.old_bytes);
      put_u64(out, p.size);
      put_u64(out, p.hash);
    }
  }
  put_u64(out, journal_hash(out));
  return out;
}

// A redo journal of today's (encode_redo_journal) as the build before wrote it ("WBSAVE4\n"):
// the same fields, whole contents hashed by FNV-1a, which the caller's entries must carry.
inline std::vector<std::uint8_t> as_v4_journal(std::vector<std::uint8_t> journal) {
  journal[6] = '4';
  journal.resize(journal.size() - 8);
  undo_journal_detail::put_u64(journal, journal_hash(journal));
  return journal;
}

// `journal` in the format it was read from: a redo journal as a save writes it today
// (encode_redo_journal), else an undo journal.
inline std::vector<std::uint8_t> encode_journal(const SaveJournal& journal) {
  return journal.redo ? encode_redo_journal(journal.what, journal.entries)
                      : encode_undo_journal(journal.state, journal.what, journal.entries);
}

}  // namespace wb::test
