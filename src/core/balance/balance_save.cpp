#include "core/balance/balance_save.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/records/dlph_record.h"
#include "core/common/messages.h"
#include "core/storage/record_limit.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_set.h"
#include "core/common/trim.h"
#include "core/efficiency/well_base_record.h"

namespace wb {

namespace {

void show_failed(MessageService& msg, const std::string& cause) {
  msg.show(std::string(kBalanceSaveFailedText) + "\n" + cause + "。", "");
}

// A library of the save that took no record: named with why its store refused (RecordStore::refusal),
// or as one that cannot be read or written when it gave no reason.
std::string not_written_text(const std::filesystem::path& lib, const std::string& refusal) {
  return refusal.empty() ? path_text(lib) + " 不能读取或写入" : path_and_cause(path_text(lib), refusal);
}

// Follows a refusal that left all three libraries as they were.
constexpr const char* kNoneSavedText = "\n平衡分析记录、井基础数据和汇总数据都未保存，原有数据保持不变。";

}  // namespace

BalanceSaveResult save_balance_test(const ProgramFolder& prog, const std::filesystem::path& lib,
                                    const BalanceSaveInput& in, MessageService& msg) {
  const HeldStroke& h = in.held;
  BalanceWellBaseSource wb_src;
  wb_src.Cur_Well = h.Cur_Well;
  wb_src.Cur_Test = h.Cur_Test;
  std::copy(in.boxes.begin(), in.boxes.end(), wb_src.Text2.begin());
  wb_src.Comb_Cyj_Mode = in.cyj_model;
  wb_src.balance_mode = std::max(0, static_cast<int>(in.mode));

  BalanceSaveResult out;
  std::size_t target = 0;
  std::string refusal, note;
  // What the body has to say is said once the set has ended: the set holds the libraries' program
  // folder until then. The overwrite question is asked at once.
  LaterMessages later(msg);
  const StoreStatus saved = save_through_set(
      prog.sys() / kSaveJournalName, "平衡分析记录，井 " + h.Cur_Well + "，测试 " + h.Cur_Test,
      [&] {
        // A library the record limit refuses is named before anything is asked or written.
        const std::vector<RoomCheck> rooms = {
            {RecordStore(well_base_path(prog), kWellBaseRecordSize), well_base_key_match(h.Cur_Well, h.Cur_Test),
             kWellBaseLibraryName},
            {RecordStore(lib, kPhfxRecordSize), phfx_key_match(h.Cur_Well, h.Cur_Test), kPhfxLibraryName},
            {RecordStore(prog.sys() / kDlPhFileName, kDlPhRecordSize),
             balance_summary_key_match(h.Cur_Well, h.Cur_Test), kDlPhLibraryName}};
        if (const std::optional<std::string> refused = limit_refusal(rooms)) {
          later.show(*refused + kNoneSavedText, kSaveTitle, MsgButtons::Ok, MsgIcon::Warning);
          return StoreStatus::IoError;
        }
        // Every library of the three that is not whole records is named in one message.
        if (const std::vector<LibraryFile> damaged = damaged_libraries(rooms); !damaged.empty()) {
          later.show(damaged_libraries_text(damaged), kBadFormatTitle);
          return StoreStatus::IoError;
        }
        // So are those marked read-only, before anything is asked: all named in one message that
        // says what to do.
        if (const std::string read_only = read_only_libraries(rooms); !read_only.empty()) {
          later.show(read_only_library_text(read_only) + kNoneSavedText, kSaveTitle, MsgButtons::Ok, MsgIcon::Warning);
          return StoreStatus::IoError;
        }
        // The record of the test as the library holds it now, the writer lock held until the commit.
        std::size_t found = 0;
        const StoreStatus st = find_phfx(lib, h.Cur_Well, h.Cur_Test, out.stored, found);
        if (st == StoreStatus::Damaged) {
          later.show(damaged_libraries_text({{lib, kPhfxRecordSize}}), kBadFormatTitle);
          return StoreStatus::IoError;
        }
        if (st != StoreStatus::Ok) {
          show_failed(later, path_text(lib) + " 不能读取");
          return StoreStatus::IoError;
        }
        if (found && !later.ask_yes_no(trim_blanks(h.Cur_Well) + "井本次测试的平衡分析已有记录，要覆盖吗？", kWarningTitle))
          return StoreStatus::IoError;
        if (!found) out.stored = PhfxRecord{};
        // Every field of both records is checked before anything is written.
        WellBaseRecord scratch;
        std::optional<std::string> bad = fill_phfx(out.stored, h, in.boxes, in.mode, in.cyj_model);
        if (!bad) bad = fill_well_base_balance(scratch, wb_src);
        if (bad) {
          later.show("“" + *bad + "”的数值超出了记录能保存的范围，请修改后再保存！", "");
          return StoreStatus::IoError;
        }
        if (Save_WellBase(prog, wb_src, later).outcome != SaveOutcome::Saved) return StoreStatus::IoError;  // it has said why
        RecordStore store(lib, kPhfxRecordSize);
        target = found;
        if (!target && store.count(target) == StoreStatus::Ok) ++target;
        if (!target || store.write(target, out.stored.encode()) != StoreStatus::Ok) {
          show_failed(later, not_written_text(lib, store.refusal()));
          return StoreStatus::IoError;
        }
        std::string summary_refusal;
        if (save_balance_summary(prog, h.Cur_Well, h.Cur_Test, in.boxes, in.advice, &summary_refusal) != StoreStatus::Ok) {
          show_failed(later, not_written_text(prog.sys() / kDlPhFileName, summary_refusal));
          return StoreStatus::IoError;
        }
        return StoreStatus::Ok;
      },
      &refusal, &note);
  later.say();
  if (saved != StoreStatus::Ok) {
    // A set that could not be opened, or whose commit failed (a body that failed has said why).
    if (!refusal.empty()) show_failed(msg, refusal);
    return {};
  }
  // Saved, but what is left of it waits for the next save or start (the journal stays).
  show_save_note(msg, note);
  out.record = target;
  return out;
}

}  // namespace wb
