// Numbers a window holds (a record box, the count an append goes after) against another
// program that changed the library in between: a second process (wb_lock_probe) killed at the
// moment of its save, its journal on the disk and its library not yet written, and this
// program's own save whose journal could not be synced. The windows' own core steps act.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../balance/phfx_test_library.h"
#include "../diagnosis/diagnosis_test_util.h"
#include "../efficiency/effi_test_util.h"
#include "../workbench/temp_program_folder.h"
#include "core/balance/phfx_browser.h"
#include "core/common/messages.h"
#include "core/diagnosis/diagnosis_records.h"
#include "core/efficiency/effi_records.h"
#include "core/records/gt_ym_record.h"
#include "core/storage/durable_file.h"
#include "core/storage/save_journal.h"
#include "core/storage/writer_lock.h"
#include "core/common/trim.h"
#include "lock_probe.h"
#include "sync_recorder.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using test::LockProbe;

// The bytes of records, back to back.
Bytes joined(const std::vector<Bytes>& recs) {
  Bytes out;
  for (const Bytes& r : recs) out.insert(out.end(), r.begin(), r.end());
  return out;
}

// A second program deletes record `r` of sys/`file` and is killed once that deletion's journal is
// on the disk, before the library was rewritten.
void leave_pending_deletion(const fs::path& root, std::size_t r, const std::string& file, std::size_t length) {
  LockProbe probe(root);
  ASSERT_EQ(probe.line(), "held");
  ASSERT_EQ(probe.ask("p-" + std::to_string(r) + " " + file + " " + std::to_string(length)), "journaled");
  probe.kill();
}

// Efficiency records of `wells` (a well may come twice: two tests of it at one date, told apart
// by their input power) and counterbalance records of the same keys.
Bytes effi_record(const std::string& well, int k) {
  EffiBoxTexts b = test::sample_effi_boxes(well, "0611081230");
  b[effi_box::kInputPower] = std::to_string(20 + k);
  return gt_ym_from_boxes(b).encode();
}
Bytes phfx_record(const std::string& well, int k) {
  PhfxRecord r;
  r.well_name = well;
  r.test_date = "200601011200";
  r.point_num = static_cast<std::int16_t>(100 + k);
  return r.encode();
}

// The efficiency and counterbalance windows' "×" on the record their box shows (read as the
// window reads it), after another program's deletion of another record (five wells) or of the
// record shown itself (its twin then stands at its number) was left pending: the ×'s set lands
// that deletion first, and the number no longer holds the record shown, so nothing more is
// deleted, nothing is asked and the refusal says why. The build before asked about the record
// that now stood at the number (P3, or the twin P2/Y) and deleted it.
TEST(ShownNumbers, TheRecordBoxDeletesNothingAfterAnotherProgramsPendingDeletion) {
  struct Window {
    const char* name;
    const char* file;
    std::size_t length;
    std::function<Bytes(const std::string&, int)> record;
    std::function<BoxRecord(const fs::path&, const std::string&)> show;
    std::function<bool(const fs::path&, const BoxRecord&, MessageService&)> cross;
  } windows[] = {
      {"efficiency", "gt_ym.dat", kGtYmRecordSize, effi_record,
       [](const fs::path& lib, const std::string& text7) {
         EffiBoxTexts boxes;
         const EffiShown s = EffiRecode_To_Text(lib, text7, boxes);
         EXPECT_TRUE(s.shown);
         return s.read;
       },
       [](const fs::path& lib, const BoxRecord& shown, MessageService& msg) {
         const EffiDeleteResult d = delete_effi_record(lib, shown, msg);
         EXPECT_TRUE(d.relist);
         return d.deleted;
       }},
      {"counterbalance", "phfx.dat", kPhfxRecordSize, phfx_record,
       [](const fs::path& lib, const std::string& text7) {
         PhfxRecord held;
         const PhfxShown s = show_phfx_record(lib, text7, false, held);
         EXPECT_TRUE(s.shown);
         return s.read;
       },
       [](const fs::path& lib, const BoxRecord& shown, MessageService& msg) {
         const PhfxDeleteResult d = delete_phfx_record(lib, shown, msg);
         EXPECT_TRUE(d.relist);
         return d.deleted;
       }},
  };
  struct Case {
    const char* name;
    std::vector<std::string> wells;
    std::size_t shown;    // the record the box shows
    std::size_t deleted;  // the record the other program deletes
  } cases[] = {
      {"five wells", {"P1", "P2", "P3", "P4", "P5"}, 2, 1},
      {"twins", {"P1", "P2", "P2", "P4"}, 2, 2},
  };
  for (const Window& w : windows) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(w.name) + ", " + c.name);
      test::TempProgram tp;
      const fs::path root = tp.prog.root, lib = tp.prog.sys() / w.file;
      std::vector<Bytes> recs;
      for (std::size_t k = 0; k < c.wells.size(); ++k) recs.push_back(w.record(c.wells[k], static_cast<int>(k)));
      ASSERT_TRUE(write_file_atomic(lib, joined(recs)));
      const BoxRecord shown = w.show(lib, std::to_string(c.shown));
      ASSERT_EQ(shown.bytes, recs[c.shown - 1]);
      leave_pending_deletion(root, c.deleted, w.file, w.length);
      const WriterLock program(root / "sys");  // this program, which holds its folder from its start
      ASSERT_TRUE(program.held());
      test::ScriptedMessages msg;
      msg.answers = {MsgAnswer::Yes};
      EXPECT_FALSE(w.cross(lib, shown, msg));
      recs.erase(recs.begin() + static_cast<std::ptrdiff_t>(c.deleted - 1));
      EXPECT_EQ(test::file_bytes(lib), joined(recs));
      ASSERT_EQ(msg.shown.size(), 1u);  // no question: the refusal alone
      EXPECT_EQ(msg.shown[0].text, records_not_deleted_text(path_text(lib), kNotAsListedText));
      // Shown again as the window shows it after the refusal, the record goes.
      msg.shown.clear();
      msg.answers = {MsgAnswer::Yes};
      EXPECT_TRUE(w.cross(lib, w.show(lib, std::to_string(c.shown)), msg));
      recs.erase(recs.begin() + static_cast<std::ptrdiff_t>(c.shown - 1));
      EXPECT_EQ(test::file_bytes(lib), joined(recs));
    }
  }
}

// The diagnosis window's "保存" of D4 after a save of D3 that reached its moment but not the
// library: another program's, killed there, or this program's own whose journal could not be
// synced. The save counts, finds and writes inside one set, after D3 has landed, so D4 goes
// after D3; the build before counted by name (2 records), then its look-up landed D3, and it
// wrote D4 over it.
TEST(ShownNumbers, TheDiagnosisSaveAppendsAfterASavePendingBeforeIt) {
  for (const bool own : {false, true}) {
    SCOPED_TRACE(own ? "this program's save, its journal not synced" : "another program killed at its moment");
    diag_test::TempProgram tp;
    const fs::path root = tp.prog.root, lib = tp.prog.sys() / "bgt.dat", journal = tp.prog.sys() / kSaveJournalName;
    diag_test::FakeMessages msg;
    DiagnosisIo io{msg, nullptr};
    DiagnosisState st;
    diagnosis_load(st, tp.prog, io);
    const auto save = [&](const std::string& well) {
      st.Text1[diag_box::kWell] = well;
      diag_test::fill_well_boxes(st, well);
      st.Text1[diag_box::kDate] = "20240301";
      st.Bgt_Rec.card = diag_test::pumped_card(well);
      refresh_diagnosis(st, io);
      return Cmd_Save_Click(st, io);
    };
    ASSERT_TRUE(save("D1"));
    ASSERT_TRUE(save("D2"));
    if (own) {
      const test::FailSyncs eio([&](int fd) { return test::fd_path(fd) == journal.string(); });
      ASSERT_TRUE(save("D3"));  // saved: its note says it is not in the library yet
    } else {
      BgtRecord d3;
      d3.well_name = "D3";
      d3.test_date = "20240301";
      const fs::path source = root / "d3.rec";
      ASSERT_TRUE(write_file_atomic(source, d3.encode()));
      LockProbe probe(root);
      ASSERT_EQ(probe.line(), "held");
      ASSERT_EQ(probe.ask("p+bgt.dat " + source.string()), "journaled");
      probe.kill();
    }
    ASSERT_TRUE(save_pending(journal));
    ASSERT_EQ(test::file_bytes(lib).size(), 2 * kBgtRecordSize);  // D3 in the journal alone
    ASSERT_TRUE(save("D4"));
    EXPECT_EQ(st.Text7, "4");
    const Bytes all = test::file_bytes(lib);
    ASSERT_EQ(all.size(), 4 * kBgtRecordSize);
    std::vector<std::string> wells;
    for (std::size_t r = 0; r < 4; ++r) {
      BgtRecord rec;
      ASSERT_TRUE(rec.decode(Bytes(all.begin() + static_cast<std::ptrdiff_t>(r * kBgtRecordSize),
                                   all.begin() + static_cast<std::ptrdiff_t>((r + 1) * kBgtRecordSize))));
      wells.push_back(trim_blanks(rec.well_name));
    }
    EXPECT_EQ(wells, (std::vector<std::string>{"D1", "D2", "D3", "D4"}));
  }
}

}  // namespace
}  // namespace wb
