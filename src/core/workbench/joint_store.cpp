#include "core/workbench/joint_store.h"

#include <tuple>

#include "core/common/trim.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_set.h"
#include "core/workbench/dlph_summary.h"

namespace wb {

namespace {

LibStatus summary_status(const SummaryResult& s) {
  if (s.full) return LibStatus::Full;
  if (s.over_limit) return LibStatus::OverLimit;
  switch (s.status) {
    case StoreStatus::Ok: return LibStatus::Ok;
    case StoreStatus::Damaged: return LibStatus::Damaged;
    default: return LibStatus::IoError;
  }
}

}  // namespace

JointStoreResult store_joint_test_records(const ProgramFolder& prog, TestState& st, DlPhRecord& DlPh_Rec,
                                          bool summary) {
  JointStoreResult out;
  const std::filesystem::path sgt = prog.sys() / library_info(LibraryKind::Card).file_name;
  const std::filesystem::path dnt = prog.sys() / library_info(LibraryKind::Electric).file_name;
  const std::filesystem::path dlph = prog.sys() / kDlPhFileName;
  const std::string well = trim_blanks(st.Text1[appended_box::kWell]);
  const auto refused = [&](const std::filesystem::path& lib, LibStatus status, const std::string& why) {
    out.status = status;
    out.library = lib;
    out.refusal = why;
    return StoreStatus::IoError;
  };
  std::string set_refusal;
  const StoreStatus done = save_through_set(prog.sys() / kSaveJournalName, "联合测试“" + well + "”入库", [&] {
    // A library at the record limit refuses the test before any of them is gathered. One that
    // could not even be counted is one the set could not open (a link or a folder in its
    // place): the set says why, right after it tried (its next library's opening forgets it).
    const std::tuple<std::filesystem::path, std::size_t, const std::string&> rooms[] = {
        {sgt, kSgtRecordSize, st.sgt_rec.test_date},
        {dnt, kDntRecordSize, st.dnt_rec.test_date},
        {dlph, kDlPhRecordSize, st.org_head.test_date}};
    for (const auto& [path, length, date] : rooms) {
      if (path == dlph && !summary) continue;
      if (const LibStatus room = room_for_key(path, length, well, date); room != LibStatus::Ok)
        return refused(path, room, room == LibStatus::IoError ? SaveSet::current()->unread() : std::string());
    }
    if (const SaveResult r = sgt_save_new(st, sgt); r.status != LibStatus::Ok) return refused(sgt, r.status, r.refusal);
    if (const SaveResult r = Pow_save_new(st, dnt); r.status != LibStatus::Ok) return refused(dnt, r.status, r.refusal);
    if (!summary) return StoreStatus::Ok;
    const SummaryResult s = Save_DlPh_Pow(prog, st, DlPh_Rec);
    return s.status == StoreStatus::Ok ? StoreStatus::Ok : refused(dlph, summary_status(s), s.refusal);
  }, &set_refusal, &out.note);
  if (done == StoreStatus::Ok) return out;
  // The set refused at its opening or its commit: no library of the test was written. Its cause
  // names the library that refused, if one did (one that cannot be written, say), so `library`
  // stays empty rather than naming one that did not.
  if (out.status == LibStatus::Ok) out.status = LibStatus::IoError;
  if (!set_refusal.empty()) out.refusal = set_refusal;
  return out;
}

}  // namespace wb
