// The save journal (sys/save.jnl) as the program reads it at start: read_save_journal and
// recover_interrupted_save on a program folder whose sys and data hold a library each
// ("A.dat" = "aaaa", "B.dat" = "bbbb"). The first byte says which ".wbsave-" files lie
// beside them (bit 0: sys/.wbsave-00000000000000aa = "AAAA", bit 1:
// data/.wbsave-00000000000000bb = "BBBB"); the rest is the journal. Promises: a journal that
// reads back whole in the current format encodes to the same bytes; every name of a sound
// journal lies in sys or data; recovery finishes the save or sets it aside (never leaves the
// folder blocked), touches nothing outside the program folder, deletes no library, and
// leaves each library as it was or as one of the temporary files held, or (a library the
// journal writes in place) exactly as the journal applied whole makes it, or (a library it
// deletes) gone; a save set aside or kept changed nothing. Redo journals ("WBSAVE5", and the
// build before's "WBSAVE4") and an earlier build's journals of records written in place
// ("WBSAVE3") are seeded as well, among
// them forged ones (an old length of 0, a moved patch, old bytes over bytes never written, a
// cut beyond the appended records).
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "core/storage/record_store.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_recovery.h"
#include "fuzz_support.h"
#include "storage/undo_journal.h"

namespace {

namespace fs = std::filesystem;

wb::Bytes text(const char* s) { return wb::Bytes(s, s + std::char_traits<char>::length(s)); }

void put(const fs::path& p, const char* s) {
  const wb::Bytes b = text(s);
  wbfuzz::write_bytes(p, b.data(), b.size());
}

// What a library that held `before` holds once the journal was applied: a redo journal
// completed writes every patch's new bytes and sets the new length; an earlier build's undo
// journal undone writes every patch's old bytes back and cuts to the old length; nothing
// else is written in place. The bytes the patches cover are never judged first: a power cut
// may have left anything there.
wb::Bytes applied(const wb::SaveJournal& j, const std::string& target, const wb::Bytes& before, bool undone) {
  wb::Bytes out = before;
  for (const auto& e : j.entries) {
    if (!e.in_place || e.target != target) continue;
    if (j.redo && !undone) {
      for (const auto& p : e.patches) {
        if (out.size() < p.offset + p.new_bytes.size()) out.resize(static_cast<std::size_t>(p.offset + p.new_bytes.size()));
        std::copy(p.new_bytes.begin(), p.new_bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(p.offset));
      }
      out.resize(static_cast<std::size_t>(e.new_length));
    } else if (!j.redo && undone) {
      for (const auto& p : e.patches)
        std::copy(p.old_bytes.begin(), p.old_bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(p.offset));
      out.resize(static_cast<std::size_t>(e.old_length));
    }
  }
  return out;
}

bool deletes(const wb::SaveJournal& j, const std::string& target) {
  for (const auto& e : j.entries)
    if (e.remove && e.target == target) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t sel = data[0];
  const wb::Bytes bytes(data + 1, data + size);
  const wb::ProgramFolder prog = wbfuzz::fresh_program_folder();

  const wb::SaveJournal j = wb::read_save_journal(bytes, prog.root);
  FUZZ_CHECK(!j.sound || j.readable);
  FUZZ_CHECK(j.sound == j.cause.empty());
  const std::string magic = bytes.size() >= 8 ? std::string(bytes.begin(), bytes.begin() + 8) : std::string();
  if (j.readable && (magic == "WBSAVE3\n" || magic == "WBSAVE5\n")) FUZZ_CHECK(wb::test::encode_journal(j) == bytes);
  if (j.readable && magic == "WBSAVE4\n") FUZZ_CHECK(wb::test::as_v4_journal(wb::test::encode_journal(j)) == bytes);
  bool a_in_place = false, b_in_place = false;  // a file patched in place may get other old bytes back
  if (j.sound)
    for (const auto& e : j.entries) {
      a_in_place = a_in_place || (e.in_place && e.target == "sys/A.dat");
      b_in_place = b_in_place || (e.in_place && e.target == "data/B.dat");
      FUZZ_CHECK((e.in_place || e.remove) == e.temp.empty());
      for (const std::string& n : {e.target, e.temp}) {
        if (n.empty()) continue;
        FUZZ_CHECK(n.rfind("sys/", 0) == 0 || n.rfind("data/", 0) == 0);
        FUZZ_CHECK(n.find("/..") == std::string::npos && n.find('/', n.find('/') + 1) == std::string::npos);
      }
    }

  // Something outside the program folder that a journal could name: "../outside/…".
  const fs::path outside = wbfuzz::scratch() / "outside";
  fs::create_directories(outside);
  put(outside / "victim", "victim");
  put(outside / "x.dat", "outside");
  put(prog.sys() / "A.dat", "aaaa");
  put(prog.data() / "B.dat", "bbbb");
  if (sel & 1) put(prog.sys() / ".wbsave-00000000000000aa", "AAAA");
  if (sel & 2) put(prog.data() / ".wbsave-00000000000000bb", "BBBB");
  const fs::path journal = prog.sys() / wb::kSaveJournalName;
  wbfuzz::write_bytes(journal, bytes.data(), bytes.size());

  const wb::InterruptedSave r = wb::recover_interrupted_save(journal);
  using Outcome = wb::InterruptedSave::Outcome;
  // An empty journal file names no save (the file stays between saves).
  FUZZ_CHECK(bytes.empty() == (r.outcome == Outcome::Nothing));
  FUZZ_CHECK(r.outcome != Outcome::Failed);
  // Only a journal of a later build, or one that cannot be read for an I/O error, is kept.
  FUZZ_CHECK(!wb::save_pending(journal) || (r.outcome == Outcome::Kept && (j.newer || !j.readable)));
  FUZZ_CHECK(bytes.empty() == r.message().empty());  // the user is told what became of it
  // One that does not read back whole wrote nothing: undone. One that does but is not ours is
  // set aside, never taken for torn.
  FUZZ_CHECK(bytes.empty() || !j.torn || r.outcome == Outcome::Undone);
  FUZZ_CHECK(j.torn || j.readable || j.newer || r.outcome == Outcome::SetAside);
  FUZZ_CHECK(wbfuzz::read_bytes(outside / "victim") == text("victim"));
  FUZZ_CHECK(wbfuzz::read_bytes(outside / "x.dat") == text("outside"));
  FUZZ_CHECK(std::distance(fs::directory_iterator(outside), fs::directory_iterator()) == 2);
  const bool a_gone = !fs::exists(prog.sys() / "A.dat"), b_gone = !fs::exists(prog.data() / "B.dat");
  const wb::Bytes a = wbfuzz::read_bytes(prog.sys() / "A.dat"), b = wbfuzz::read_bytes(prog.data() / "B.dat");
  const bool done = r.outcome == Outcome::Completed, undone = r.outcome == Outcome::Undone;
  FUZZ_CHECK(!a_gone || (done && deletes(j, "sys/A.dat")));
  FUZZ_CHECK(!b_gone || (done && deletes(j, "data/B.dat")));
  if (!a_gone) FUZZ_CHECK(a == text("aaaa") || ((sel & 1) && a == text("AAAA")) || (a_in_place && (done || undone) && a == applied(j, "sys/A.dat", text("aaaa"), undone)));
  if (!b_gone) FUZZ_CHECK(b == text("bbbb") || ((sel & 2) && b == text("BBBB")) || (b_in_place && (done || undone) && b == applied(j, "data/B.dat", text("bbbb"), undone)));
  if (r.outcome == wb::InterruptedSave::Outcome::SetAside) {
    // Set aside, nothing deleted nor changed: the journal and the temporary files are in its folder.
    FUZZ_CHECK(wbfuzz::read_bytes(r.set_aside_folder / wb::kSaveJournalName) == bytes);
    FUZZ_CHECK(a == text("aaaa") && b == text("bbbb"));
    if (sel & 1) FUZZ_CHECK(wbfuzz::read_bytes(r.set_aside_folder / "sys-wbsave-00000000000000aa") == text("AAAA"));
    if (sel & 2) FUZZ_CHECK(wbfuzz::read_bytes(r.set_aside_folder / "data-wbsave-00000000000000bb") == text("BBBB"));
  }
  return 0;
}
