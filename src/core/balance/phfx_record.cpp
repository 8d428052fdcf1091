/*
 * Binds PhfxRecord to its 2148-byte layout and moves data between the window and that record.
 * fill_phfx scales the parameter boxes into 16-bit fields and turns the held stroke's curves into
 * Fourier coefficients. phfx_view and stroke_from_phfx turn a record back into boxes and sampled
 * curves. The library functions search, read, list and delete through a RecordStore opened per
 * call, comparing keys trimmed of blanks. save_balance_summary updates or appends the matching
 * record of the DlPh summary library in the same way.
 */
#include "core/balance/phfx_record.h"
#include "core/records/balance_boxes.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "core/records/dlph_record.h"
#include "core/common/file_errors.h"
#include "core/common/fourier.h"
#include "core/storage/kept_listing.h"
#include "core/storage/layout_keys.h"
#include "core/common/messages.h"
#include "core/common/number_text.h"
#include "core/storage/record_browser.h"
#include "core/common/record_fields.h"
#include "core/storage/record_keys.h"
#include "core/common/record_layout.h"
#include "core/storage/record_limit.h"
#include "core/storage/save_set.h"
#include "core/common/trim.h"

namespace wb {

namespace {

// Fourier_Coef is asked for 31 terms, so slot 31 of each 32-float block keeps what the buffer
// held. The displacement likewise leaves slot 15 of its 16.
constexpr int kCurveTerms = 31;   // computed terms of a curve (its block holds 32)
constexpr int kStrokeTerms = 15;  // computed terms of the displacement (its block holds 16)

// A ×1000 (or plain, scale 1) field taken from a box: caption and place in the record.
struct I2Box {
  int box;
  double scale;
  std::int16_t PhfxRecord::*field;
  const char* caption;
};
using namespace balance_box;
// Counts use scale 1 and lengths and weights 1000, so 1.25 m is stored as 1250. The four crank
// groups are converted separately in fill_phfx.
constexpr I2Box kI2Boxes[] = {
    {kCrankBlocks, 1, &PhfxRecord::crank_blocks, "平衡块数"},
    {kCrankBlockWt, 1000, &PhfxRecord::crank_block_wt, "平均块重kN"},
    {kCrankBlockPos, 1000, &PhfxRecord::crank_block_pos, "平均位置 m"},
    {kCrankPosMax, 1000, &PhfxRecord::crank_pos_max, "最大安装位置 m"},
    {kCrankPosMin, 1000, &PhfxRecord::crank_pos_min, "最小安装位置 m"},
    {kCrankSpacing, 1000, &PhfxRecord::crank_spacing, "同侧安装间距 m"},
    {kBeamFrontArm, 1000, &PhfxRecord::beam_front_arm, "前臂长度 m"},
    {kActStroke, 1000, &PhfxRecord::act_stroke, "实际冲程 m"},
    {kMaxStroke, 1000, &PhfxRecord::max_stroke, "最大冲程 m"},
    {kBalanceArm, 1000, &PhfxRecord::balance_arm, "平衡臂长 m"},
    {kBeamBlockWt, 1000, &PhfxRecord::beam_block_wt, "平衡块单重 kN"},
    {kBeamBlocks, 1, &PhfxRecord::beam_blocks, "已装平衡块数"},
    {kBeamBlocksMax, 1, &PhfxRecord::beam_blocks_max, "最大可装块数"},
};

template <std::size_t N>
void coef(const std::vector<float>& x, int n, int terms, std::array<float, N>& a, std::array<float, N>& b) {
  // Fewer than one point, or fewer samples than n, leaves both coefficient blocks as they were.
  if (n < 1 || x.size() < static_cast<std::size_t>(n)) return;
  Fourier_Coef(x.data(), static_cast<std::int16_t>(n), static_cast<std::int16_t>(terms), a.data(), b.data());
}

template <std::size_t N>
void synth(std::vector<float>& x, int n, const std::array<float, N>& a, const std::array<float, N>& b) {
  // The curve becomes n+1 zero samples before summing; with n 0 it is one zero and nothing is
  // summed. All N slots are summed, including the last, which the save does not compute.
  x.assign(static_cast<std::size_t>(n) + 1, 0.0f);
  if (n > 0) Fourier_Synth(x.data(), static_cast<std::int16_t>(n), static_cast<std::int16_t>(N), a.data(), b.data());
}

}  // namespace

namespace {

// Each 6-byte group holds the count at 0, the weight at 2 and the position at 4; four groups fill
// bytes 56..79.
constexpr FieldCodec<PhfxRecord::CrankGroup> kCrankGroupFields[] = {
    field<&PhfxRecord::CrankGroup::count>("count", 0),
    field<&PhfxRecord::CrankGroup::weight>("weight", 2),
    field<&PhfxRecord::CrankGroup::pos>("pos", 4),
};
constexpr RecordLayout<PhfxRecord::CrankGroup> kCrankGroupLayout =
    record_layout<kCrankGroupFields>(PhfxRecord::CrankGroup::kSize, 0);

// Offsets follow the sizes. A 32-float block is 128 bytes (pp_sin 246 + 128 = pp_cos 374) and a
// displacement block is 64 (1270, 1334, 1398). The last reserved block runs 1688 + 460 = 2148, the
// record size.
constexpr FieldCodec<PhfxRecord> kPhfxFields[] = {
    text<&PhfxRecord::well_name>("well_name", 0, 16),
    text<&PhfxRecord::test_date>("test_date", 16, 12),
    field<&PhfxRecord::point_num>("point_num", 28),
    field<&PhfxRecord::crank_blocks>("crank_blocks", 30),
    field<&PhfxRecord::crank_block_wt>("crank_block_wt", 32),
    field<&PhfxRecord::crank_block_pos>("crank_block_pos", 34),
    field<&PhfxRecord::wiring_mode>("wiring_mode", 36),
    field<&PhfxRecord::rms_current>("rms_current", 38),
    field<&PhfxRecord::rms_power>("rms_power", 42),
    field<&PhfxRecord::crank_pos_max>("crank_pos_max", 46),
    field<&PhfxRecord::crank_pos_min>("crank_pos_min", 48),
    field<&PhfxRecord::crank_spacing>("crank_spacing", 50),
    field<&PhfxRecord::crank_angle0>("crank_angle0", 52),
    field<&PhfxRecord::crank_group>("crank_group", 56),
    field<&PhfxRecord::balance_mode>("balance_mode", 80),
    field<&PhfxRecord::beam_front_arm>("beam_front_arm", 82),
    field<&PhfxRecord::act_stroke>("act_stroke", 84),
    field<&PhfxRecord::max_stroke>("max_stroke", 86),
    field<&PhfxRecord::balance_arm>("balance_arm", 88),
    field<&PhfxRecord::balance_arm_angle>("balance_arm_angle", 90),
    field<&PhfxRecord::beam_block_wt>("beam_block_wt", 94),
    field<&PhfxRecord::beam_blocks>("beam_blocks", 96),
    field<&PhfxRecord::beam_blocks_max>("beam_blocks_max", 98),
    field<&PhfxRecord::reserved_100>("reserved_100", 100),
    field<&PhfxRecord::pp_sin>("pp_sin", 246),
    field<&PhfxRecord::pp_cos>("pp_cos", 374),
    field<&PhfxRecord::qq_sin>("qq_sin", 502),
    field<&PhfxRecord::qq_cos>("qq_cos", 630),
    field<&PhfxRecord::ii_sin>("ii_sin", 758),
    field<&PhfxRecord::ii_cos>("ii_cos", 886),
    field<&PhfxRecord::uu_sin>("uu_sin", 1014),
    field<&PhfxRecord::uu_cos>("uu_cos", 1142),
    field<&PhfxRecord::ss_sin>("ss_sin", 1270),
    field<&PhfxRecord::ss_cos>("ss_cos", 1334),
    field<&PhfxRecord::gg_sin>("gg_sin", 1398),
    field<&PhfxRecord::gg_cos>("gg_cos", 1526),
    text<&PhfxRecord::cyj_model>("cyj_model", 1654, 30),
    field<&PhfxRecord::gearbox_torque>("gearbox_torque", 1684),
    field<&PhfxRecord::reserved_1688>("reserved_1688", 1688),
};
constexpr RecordLayout<PhfxRecord> kPhfxLayout = record_layout<kPhfxFields>(kPhfxRecordSize, 0);

}  // namespace

const RecordLayout<PhfxRecord::CrankGroup>& PhfxRecord::CrankGroup::layout() { return kCrankGroupLayout; }
const RecordLayout<PhfxRecord>& PhfxRecord::layout() { return kPhfxLayout; }
Bytes PhfxRecord::encode() const { return kPhfxLayout.encode(*this); }
bool PhfxRecord::decode(const Bytes& b) { return kPhfxLayout.decode(b, *this); }

namespace {

// Derived once from the layout, so searches and listings use the same key offsets and lengths that
// encode writes.
constexpr RecordKeyFields kPhfxKeys = record_key_fields(kPhfxLayout);

// A box text as its field holds it once stored, blanks trimmed: what a stored key is compared with.
std::string stored_key_text(const std::string& text, const KeyField& f) {
  return key_as_stored(text, f.length, KeyTrim::Blanks, TypedTrim::None);
}

}  // namespace

std::filesystem::path phfx_path(const ProgramFolder& prog) { return prog.sys() / kPhfxFileName; }

std::optional<std::string> fill_phfx(PhfxRecord& rec, const HeldStroke& h, const ParameterBoxes& t, BalanceMode mode,
                                     const std::string& model) {
  // The key is stored trimmed, which is how searches compare it.
  rec.well_name = trim_blanks(h.Cur_Well);
  rec.test_date = trim_blanks(h.Cur_Test);
  rec.point_num = h.gt_num;
  rec.wiring_mode = h.cs_fs;
  rec.rms_current = h.Rms_I;
  rec.rms_power = h.Rms_P;
  for (const I2Box& f : kI2Boxes) {
    // The box value times its scale must fit a 16-bit integer. E.g. 平均块重kN of 33 gives 33000, over
    // 32767, so its caption is returned and the later fields keep what `rec` held.
    const auto v = to_i16(num_val(t[static_cast<std::size_t>(f.box)]) * f.scale);
    if (!v) return std::string(f.caption);
    rec.*(f.field) = *v;
  }
  for (int g = 0; g < kCrankGroups; ++g) {
    // All three values of a group are converted before any is checked. Count is named first, then
    // weight, then position, and the group is stored only when all three fit.
    const auto count = to_i16(num_val(t[group_count(g)]));
    const auto weight = to_i16(num_val(t[group_wt(g)]) * 1000);
    const auto pos = to_i16(num_val(t[group_pos(g)]) * 1000);
    if (!count) return "分组块数";
    if (!weight) return "单块重 kN";
    if (!pos) return "重心位置 m";
    rec.crank_group[static_cast<std::size_t>(g)] = {*count, *weight, *pos};
  }
  // Angles and torque are stored as floats without scaling, so they are never refused.
  rec.crank_angle0 = static_cast<float>(num_val(t[kCrankAngle0]));
  rec.balance_arm_angle = static_cast<float>(num_val(t[kBalanceArmAngle]));
  rec.gearbox_torque = static_cast<float>(num_val(t[kGearboxTorque]));
  // Crank maps to 0, Beam to 1, and every other mode, None included, to 2.
  rec.balance_mode = static_cast<std::int16_t>(mode == BalanceMode::Crank ? 0 : mode == BalanceMode::Beam ? 1 : 2);
  rec.cyj_model = Trim_Blank_Nul(model);
  const int n = h.gt_num;
  // Each call passes the cosine block as a and the sine block as b. The electric curves come from
  // the _org copies; displacement and load come from sss and ggs.
  coef(h.qqs_org, n, kCurveTerms, rec.qq_cos, rec.qq_sin);
  coef(h.pps_org, n, kCurveTerms, rec.pp_cos, rec.pp_sin);
  coef(h.uus_org, n, kCurveTerms, rec.uu_cos, rec.uu_sin);
  coef(h.iis_org, n, kCurveTerms, rec.ii_cos, rec.ii_sin);
  coef(h.sss, n, kStrokeTerms, rec.ss_cos, rec.ss_sin);
  coef(h.ggs, n, kCurveTerms, rec.gg_cos, rec.gg_sin);
  return std::nullopt;
}

PhfxView phfx_view(const PhfxRecord& rec) {
  PhfxView v;
  common_balance_boxes(rec, v.boxes);
  v.balance_mode = rec.balance_mode;
  // Box 27 is filled only for a positive actual stroke, and has_box27 tells the window to show it.
  if (rec.act_stroke > 0) {
    v.boxes[kActStroke] = num_text(rec.act_stroke / 1000.0);
    v.has_box27 = true;
  }
  // A zero arm angle leaves box 8 as common_balance_boxes set it.
  if (rec.balance_arm_angle != 0) v.boxes[kBalanceArmAngle] = num_text_f(rec.balance_arm_angle);
  v.boxes[kGearboxTorque] = num_text_f(rec.gearbox_torque);
  v.cyj_model = Trim_Blank_Nul(rec.cyj_model);
  return v;
}

void stroke_from_phfx(const PhfxRecord& rec, HeldStroke& h) {
  h.Cur_Well = Trim_Blank_Nul(rec.well_name);
  h.Cur_Test = Trim_Blank_Nul(rec.test_date);
  // A negative or oversized stored point count is clamped to 0..kBalanceMaxPoints before it sizes
  // the synthesized curves.
  h.gt_num = std::clamp<std::int16_t>(rec.point_num, 0, kBalanceMaxPoints);
  h.cs_fs = rec.wiring_mode;
  h.Rms_I = rec.rms_current;
  h.Rms_P = rec.rms_power;
  const int n = h.gt_num;
  synth(h.uus, n, rec.uu_cos, rec.uu_sin);
  synth(h.iis, n, rec.ii_cos, rec.ii_sin);
  synth(h.pps, n, rec.pp_cos, rec.pp_sin);
  synth(h.qqs, n, rec.qq_cos, rec.qq_sin);
  synth(h.sss, n, rec.ss_cos, rec.ss_sin);
  synth(h.ggs, n, rec.gg_cos, rec.gg_sin);
  // The electric curves are copied into their _org buffers, which fill_phfx reads on the next
  // save. Displacement and load get no such copies.
  h.uus_org = h.uus;
  h.iis_org = h.iis;
  h.pps_org = h.pps;
  h.qqs_org = h.qqs;
}

KeyMatch phfx_key_match(const std::string& well, const std::string& test) {
  const KeyField& wf = kPhfxKeys.well();
  const KeyField& tf = kPhfxKeys.test();
  return KeyMatch({{wf, stored_key_text(well, wf)}, {tf, stored_key_text(test, tf)}}, KeyTrim::Blanks);
}

StoreStatus find_phfx(const std::filesystem::path& lib, const std::string& well, const std::string& test,
                      PhfxRecord& rec, std::size_t& found) {
  // Cleared first, so every failure and every miss reports 0.
  found = 0;
  // Only the key bytes of each record are compared; only the record found is read whole.
  const StoreStatus st = RecordStore(lib, kPhfxRecordSize).find(phfx_key_match(well, test), found);
  // On a miss, `rec` is untouched and Ok is returned with found 0.
  if (st != StoreStatus::Ok || found == 0) return st;
  return read_phfx(lib, found, rec);
}

StoreStatus read_phfx(const std::filesystem::path& lib, std::size_t r, PhfxRecord& rec) {
  Bytes b;
  const StoreStatus st = RecordStore(lib, kPhfxRecordSize).read(r, b);
  if (st == StoreStatus::Ok) std::ignore = rec.decode(b);  // the store reads whole records only
  return st;
}

StoreStatus phfx_listing(const std::filesystem::path& lib, std::shared_ptr<const KeyListing>& out, KeptKeys* keys) {
  return trimmed_key_listing(lib, kPhfxRecordSize, kPhfxKeys.fields, out, keys);
}

StoreStatus phfx_wells(const std::filesystem::path& lib, std::vector<std::string>& wells) {
  std::shared_ptr<const KeyListing> l;
  // The listing is never null and is empty on failure, so no wells are added but the status is
  // still returned.
  const StoreStatus st = phfx_listing(lib, l);
  // Each well once, in a set: a library at its limit may hold thousands of wells.
  std::unordered_set<std::string_view> seen;
  // The views point into the listing `l`, which stays alive until the function returns.
  std::vector<std::string_view> firsts;
  for (std::size_t i = 0; i < l->size(); ++i)
    if (seen.insert(l->well_name(i)).second) firsts.push_back(l->well_name(i));
  // `wells` is appended to, never cleared; names it already holds are skipped.
  const std::unordered_set<std::string> listed(wells.begin(), wells.end());
  for (const std::string_view w : firsts)
    if (!listed.count(std::string(w))) wells.emplace_back(w);
  return st;
}

StoreStatus phfx_tests(const std::filesystem::path& lib, const std::string& well, std::vector<std::string>& tests) {
  std::shared_ptr<const KeyListing> l;
  const StoreStatus st = phfx_listing(lib, l);
  // Cleared even on failure. A test stored twice for the well appears twice.
  tests.clear();
  const std::string w = trim_blanks(well);
  for (std::size_t i = 0; i < l->size(); ++i)
    if (l->well_name(i) == w) tests.emplace_back(l->test_date(i));
  return st;
}

StoreStatus delete_phfx_range(const std::filesystem::path& lib, const std::vector<ShownRecord>& shown, std::string* note, std::string* refusal) {
  RecordStore store(lib, kPhfxRecordSize);
  const StoreStatus out = store.remove_shown(shown, true);
  // note is filled only when the deletion was made; refusal is copied whatever the result.
  if (note) *note = out == StoreStatus::Ok ? store.note() : std::string();
  if (refusal) *refusal = store.refusal();
  return out;
}

KeyMatch balance_summary_key_match(const std::string& well, const std::string& test) {
  // Uses the summary record's own key field lengths, taken once from its layout.
  static const RecordKeyFields kSummaryKeys = record_key_fields(DlPhRecord::layout());
  return dlph_key_match(stored_key(well, kSummaryKeys.well().length), stored_key(test, kSummaryKeys.test().length));
}

StoreStatus save_balance_summary(const ProgramFolder& prog, const std::string& well, const std::string& test,
                                 const ParameterBoxes& t, const std::string& advice, std::string* refusal) {
  RecordStore store(prog.sys() / kDlPhFileName, kDlPhRecordSize);
  std::size_t found = 0;
  StoreStatus st = store.find(balance_summary_key_match(well, test), found);
  if (st != StoreStatus::Ok) return st;
  DlPhRecord rec;  // a local buffer: another window's summary stays its own
  std::size_t target = found;
  // A found record is read whole, so its other fields keep their stored values and only the
  // counterweights and the advice change.
  if (found) {
    Bytes b;
    if ((st = store.read(found, b)) != StoreStatus::Ok) return st;
    std::ignore = rec.decode(b);  // a record of the store, whole
  } else {
    // No match appends: target becomes the record count plus one (7 records give record 8), with
    // only the trimmed key set.
    if ((st = store.count(target)) != StoreStatus::Ok) return st;
    ++target;
    rec.well_name = Trim_Blank_Nul(well);
    rec.test_date = Trim_Blank_Nul(test);
  }
  // The block count is rounded half to even and clamped to the 16-bit range rather than refused:
  // 2.5 gives 2, and 40000 gives 32767.
  const long long blocks = round_even(num_val(t[kCrankBlocks]));
  rec.crank_blocks = static_cast<std::int16_t>(std::clamp<long long>(blocks, -32768, 32767));
  // Weight and position are stored as floats, without the ×1000 scaling of the balance record.
  rec.crank_block_wt = static_cast<float>(num_val(t[kCrankBlockWt]));
  rec.crank_block_pos = static_cast<float>(num_val(t[kCrankBlockPos]));
  rec.balance_advice = advice;
  st = store.write(target, rec.encode());
  // refusal is copied whether or not the write succeeded.
  if (refusal) *refusal = store.refusal();
  return st;
}

}  // namespace wb
