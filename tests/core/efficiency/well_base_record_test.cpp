// The well base record at its byte offsets, and its library: the efficiency writer and
// reader (curves as coefficients), the counterbalance writer and reader, and what each save
// keeps of the other's fields.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "../workbench/temp_program_folder.h"
#include "core/common/fourier.h"
#include "core/common/gbk.h"
#include "core/storage/record_browser.h"
#include "core/common/trim.h"
#include "core/efficiency/well_base_record.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_recovery.h"
#include "core/storage/save_set.h"
#include "../storage/sync_recorder.h"
#include "effi_test_util.h"

namespace wb {
namespace {

using test::file_bytes;
using test::i16_at;
using test::put_bytes;
using test::ScriptedMessages;
using test::TempProgram;

// Copies the four bytes at off into a buffer of their own and reads them back as one float with
// ByteReader, so a field is checked in the byte order the record code uses; off + 4 must not pass
// the end of b.
float f32_at(const std::vector<std::uint8_t>& b, std::size_t off) {
  Bytes s(b.begin() + static_cast<std::ptrdiff_t>(off), b.begin() + static_cast<std::ptrdiff_t>(off + 4));
  return ByteReader(s).f32(0);
}

// Each 16-bit field gets a value made from its own offset and each float gets its offset plus 0.5,
// so a field written at another field's place fails with a number that points to that place. For
// example point_num at 28 holds 28·3−400 = −316, and liquid_rate at 118 holds 118.5.
TEST(WellBaseRecord, FieldsAtTheirOffsets) {
  WellBaseRecord r;
  // One row per 16-bit field: its name for the trace, its byte offset and a pointer to the member.
  // The same table drives both the setting loop and the checking loop.
  struct I2 {
    const char* name;
    std::size_t off;
    std::int16_t WellBaseRecord::*m;
  };
  const std::vector<I2> i2 = {
      {"point_num", 28, &WellBaseRecord::point_num},         {"sys_effi", 30, &WellBaseRecord::sys_effi},
      {"real_stroke", 78, &WellBaseRecord::real_stroke},     {"crank_blocks", 80, &WellBaseRecord::crank_blocks},
      {"crank_block_wt", 82, &WellBaseRecord::crank_block_wt}, {"crank_block_pos", 84, &WellBaseRecord::crank_block_pos},
      {"wiring_mode", 86, &WellBaseRecord::wiring_mode},     {"pump_dia", 116, &WellBaseRecord::pump_dia},
      {"water_cut", 122, &WellBaseRecord::water_cut},        {"oil_rate", 124, &WellBaseRecord::oil_rate},
      {"gas_oil_ratio", 126, &WellBaseRecord::gas_oil_ratio}, {"wellhead_temp", 132, &WellBaseRecord::wellhead_temp},
      {"tubing_press", 154, &WellBaseRecord::tubing_press},  {"casing_press", 156, &WellBaseRecord::casing_press},
      {"nom_stroke", 166, &WellBaseRecord::nom_stroke},      {"nom_spm", 168, &WellBaseRecord::nom_spm},
      {"theo_max_load", 178, &WellBaseRecord::theo_max_load}, {"theo_min_load", 180, &WellBaseRecord::theo_min_load},
      {"reserved_182", 182, &WellBaseRecord::reserved_182},  {"crank_pos_max", 184, &WellBaseRecord::crank_pos_max},
      {"gearbox_torque", 186, &WellBaseRecord::gearbox_torque}, {"beam_front_arm", 188, &WellBaseRecord::beam_front_arm},
      {"max_stroke", 190, &WellBaseRecord::max_stroke},      {"balance_arm", 192, &WellBaseRecord::balance_arm},
      {"balance_arm_angle", 194, &WellBaseRecord::balance_arm_angle},
      {"beam_block_wt", 196, &WellBaseRecord::beam_block_wt}, {"beam_blocks", 198, &WellBaseRecord::beam_blocks},
      {"beam_blocks_max", 200, &WellBaseRecord::beam_blocks_max}, {"reserved_202", 202, &WellBaseRecord::reserved_202},
      {"sinker_dia", 212, &WellBaseRecord::sinker_dia},      {"crank_pos_min", 214, &WellBaseRecord::crank_pos_min},
      {"crank_spacing", 216, &WellBaseRecord::crank_spacing}, {"balance_mode", 246, &WellBaseRecord::balance_mode},
      {"act_stroke", 248, &WellBaseRecord::act_stroke},
  };
  // The float fields, listed the same way as the 16-bit ones.
  struct F4 {
    const char* name;
    std::size_t off;
    float WellBaseRecord::*m;
  };
  const std::vector<F4> f4 = {
      {"liquid_rate", 118, &WellBaseRecord::liquid_rate},   {"viscosity", 128, &WellBaseRecord::viscosity},
      {"rod_len_1", 134, &WellBaseRecord::rod_len_1},       {"rod_len_7_8", 138, &WellBaseRecord::rod_len_7_8},
      {"rod_len_3_4", 142, &WellBaseRecord::rod_len_3_4},   {"rod_len_5_8", 146, &WellBaseRecord::rod_len_5_8},
      {"liquid_density", 150, &WellBaseRecord::liquid_density}, {"fluid_level", 158, &WellBaseRecord::fluid_level},
      {"pump_depth", 162, &WellBaseRecord::pump_depth},     {"rod_len_1_1_8", 204, &WellBaseRecord::rod_len_1_1_8},
      {"sinker_len", 208, &WellBaseRecord::sinker_len},     {"crank_angle0", 218, &WellBaseRecord::crank_angle0},
  };
  // The offsets run from 28 to 248, so the values run from −316 to 344 and all fit an int16. No
  // two are equal, because no two offsets are.
  for (const auto& f : i2) r.*(f.m) = static_cast<std::int16_t>(f.off * 3 - 400);
  for (const auto& f : f4) r.*(f.m) = static_cast<float>(f.off) + 0.5f;
  // Each of the four crank groups takes three 16-bit values, read back at 222 + 6g, 224 + 6g and
  // 226 + 6g. The count g+1 tells the groups apart, so swapped groups would fail.
  for (std::size_t g = 0; g < 4; ++g) r.crank_group[g] = {static_cast<std::int16_t>(g + 1), 2100, -300};
  r.well_name = "北12-3";
  r.test_date = "0611081230";
  r.cyj_model = "CYJ10-3-37HB";
  r.motor_model = "Y250M";
  r.block_unit = "采油一矿";
  // Marks in the reserved areas must survive encode. reserved_250[133] lands at byte 250 + 133 =
  // 383, the last byte before the first curve block at 384.
  r.reserved_1536[0] = 0xAB;
  r.reserved_250[133] = 0xCD;
  // One element at the first or last index of each curve block. The position blocks hold 16 floats
  // each (384 to 448 to 512). The others hold 32 each, ending with uu_cos at 1408 to 1536, where
  // reserved_1536 begins.
  r.ss_sin[15] = 1.5f;
  r.ss_cos[0] = 2.5f;
  r.pp_sin[31] = 3.5f;
  r.pp_cos[0] = 4.5f;
  r.gg_sin[1] = 5.5f;
  r.gg_cos[31] = 6.5f;
  r.ii_sin[2] = 7.5f;
  r.ii_cos[0] = 8.5f;
  r.uu_sin[31] = 9.5f;
  r.uu_cos[0] = 760.0f;

  const Bytes b = r.encode();
  // A well base record is always 2000 bytes.
  ASSERT_EQ(b.size(), 2000u);
  for (const auto& f : i2) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(i16_at(b, f.off), static_cast<std::int16_t>(f.off * 3 - 400));
  }
  for (const auto& f : f4) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(f32_at(b, f.off), static_cast<float>(f.off) + 0.5f);
  }
  for (std::size_t g = 0; g < 4; ++g) {
    EXPECT_EQ(i16_at(b, 222 + 6 * g), static_cast<std::int16_t>(g + 1));
    EXPECT_EQ(i16_at(b, 224 + 6 * g), 2100);
    EXPECT_EQ(i16_at(b, 226 + 6 * g), -300);
  }
  // Curve blocks: sine before cosine, first and last element.
  EXPECT_EQ(f32_at(b, 384 + 15 * 4), 1.5f);
  // The cosine block follows its sine block: 448 is 384 + 16·4, and 640 is 512 + 32·4.
  EXPECT_EQ(f32_at(b, 448), 2.5f);
  EXPECT_EQ(f32_at(b, 512 + 31 * 4), 3.5f);
  EXPECT_EQ(f32_at(b, 640), 4.5f);
  EXPECT_EQ(f32_at(b, 768 + 4), 5.5f);
  EXPECT_EQ(f32_at(b, 896 + 31 * 4), 6.5f);
  EXPECT_EQ(f32_at(b, 1024 + 8), 7.5f);
  EXPECT_EQ(f32_at(b, 1152), 8.5f);
  EXPECT_EQ(f32_at(b, 1280 + 31 * 4), 9.5f);
  EXPECT_EQ(f32_at(b, 1408), 760.0f);
  EXPECT_EQ(b[1536], 0xAB);
  EXPECT_EQ(b[383], 0xCD);
  // Text fields: GBK, blank-padded to their widths.
  EXPECT_EQ(std::string(b.begin(), b.begin() + 16), gbk_field("北12-3", 16));
  EXPECT_EQ(std::string(b.begin() + 16, b.begin() + 28), "0611081230  ");
  EXPECT_EQ(std::string(b.begin() + 32, b.begin() + 62), gbk_field("CYJ10-3-37HB", 30));
  EXPECT_EQ(std::string(b.begin() + 62, b.begin() + 78), gbk_field("Y250M", 16));
  EXPECT_EQ(std::string(b.begin() + 96, b.begin() + 116), gbk_field("采油一矿", 20));

  WellBaseRecord back;
  // decode followed by encode gives back every byte, reserved ones included. An edit that leaves
  // unknown areas zeroed would break this.
  ASSERT_TRUE(back.decode(b));
  EXPECT_EQ(back.encode(), b);
  EXPECT_EQ(trim_blanks(back.well_name), "北12-3");
  EXPECT_TRUE(back.has_electric_curves());
  // A buffer one byte short of a record is refused.
  EXPECT_FALSE(back.decode(Bytes(1999, 0)));
}

// Relative error of a curve rebuilt from its single-precision Goertzel coefficients: the
// recurrence over a few hundred points loses some 1e-4 of the curve's largest value; 1e-3
// leaves room and still catches a wrong term count or a swapped block.
constexpr double kCodecTol = 1e-3;

// The five per-point curves a well base source carries, kept together so that one stroke can feed
// several saves.
struct Stroke {
  std::vector<float> sss, ggs, uus, iis, pps;
};

// A smooth stroke of n points: each curve a mean and two harmonics, so 16 or 32 terms hold
// it exactly and the rebuilt samples are checked against the curve itself.
Stroke smooth_stroke(int n) {
  Stroke s;
  // w is one point's share of a full turn, so each curve makes whole periods over the n points and
  // its harmonics are exact terms of the series.
  const double w = 2 * M_PI / n;
  for (int j = 0; j < n; ++j) {
    // The largest values are 3 here, 40+10+3 = 53 below, 385, 33 and 12+6 = 18. These are the
    // multipliers of kCodecTol in the read-back checks.
    s.sss.push_back(static_cast<float>(1.5 - 1.5 * std::cos(j * w)));
    s.ggs.push_back(static_cast<float>(40 + 10 * std::sin(j * w) + 3 * std::cos(2 * j * w)));
    s.uus.push_back(static_cast<float>(380 + 5 * std::sin(3 * j * w)));
    s.iis.push_back(static_cast<float>(25 + 8 * std::cos(2 * j * w)));
    s.pps.push_back(static_cast<float>(12 + 6 * std::sin(2 * j * w + 0.3)));
  }
  return s;
}

// Builds the efficiency window's source from boxes and a stroke. gt_num and iu_num are passed
// apart so tests can store a card shorter than the electric curves; cs_fs is always 1 here.
EffiWellBaseSource source_of(const EffiBoxTexts& boxes, const Stroke& s, int gt_num, int iu_num) {
  EffiWellBaseSource src;
  src.boxes = boxes;
  src.gt_num = gt_num;
  src.iu_num = iu_num;
  src.cs_fs = 1;
  src.sss = s.sss;
  src.ggs = s.ggs;
  src.uus = s.uus;
  src.iis = s.iis;
  src.pps = s.pps;
  return src;
}

// One 300-point stroke stored on an empty library gives a file of exactly one record, numbered 1,
// with no message.
TEST(WellBaseLibrary, EfficiencySaveStoresScaledFieldsAndCurvesThatReadBack) {
  TempProgram tp;
  ScriptedMessages msg;
  const Stroke s = smooth_stroke(300);
  const auto res = Save_Well_Base(tp.prog, source_of(test::sample_effi_boxes(), s, 300, 300), msg);
  ASSERT_EQ(res.outcome, SaveOutcome::Saved);
  EXPECT_EQ(res.record, 1u);
  EXPECT_TRUE(msg.shown.empty());

  const auto b = file_bytes(well_base_path(tp.prog));
  ASSERT_EQ(b.size(), 2000u);
  EXPECT_EQ(i16_at(b, 28), 300);     // point_num = iu_num
  EXPECT_EQ(i16_at(b, 30), 2520);    // 25.2 % ×100
  EXPECT_EQ(i16_at(b, 78), 2950);    // 2.95 m ×1000
  EXPECT_EQ(i16_at(b, 86), 1);       // wiring mode
  EXPECT_EQ(i16_at(b, 116), 56);     // pump bore
  EXPECT_EQ(i16_at(b, 122), 800);    // 80 % ×10
  EXPECT_EQ(i16_at(b, 124), 700);    // 7 t/d ×100
  EXPECT_EQ(i16_at(b, 132), 3500);   // 35 °C ×100
  EXPECT_EQ(i16_at(b, 154), 2500);   // 2.5 MPa ×1000
  EXPECT_EQ(i16_at(b, 156), 800);    // 0.8 MPa ×1000
  EXPECT_EQ(i16_at(b, 166), 3000);   // nominal stroke 3 m
  EXPECT_EQ(i16_at(b, 168), 600);    // 6 /min ×100
  EXPECT_EQ(i16_at(b, 178), 5521);   // 55.21 kN ×100
  EXPECT_EQ(i16_at(b, 212), 25);     // sinker diameter
  EXPECT_EQ(f32_at(b, 118), 35.2f);
  EXPECT_EQ(f32_at(b, 150), 0.95f);
  EXPECT_EQ(f32_at(b, 208), 1200.0f);
  // a(0) of the displacement is twice its mean (1.5 m); b(0) is 0.
  EXPECT_NEAR(f32_at(b, 448), 3.0f, 1e-4);
  EXPECT_EQ(f32_at(b, 384), 0.0f);
  // The voltage's a(0) is twice its 380 mean, 760, within 760 · kCodecTol = 0.76.
  EXPECT_NEAR(f32_at(b, 1408), 760.0f, 760 * kCodecTol);

  // The blanks around the key do not stop the lookup from finding the record saved under "W1" and
  // "0611081230".
  const WellBaseCurves c = Get_Well_Base(tp.prog, " W1 ", "0611081230 ");
  ASSERT_TRUE(c.found);
  ASSERT_TRUE(c.has_curves);
  EXPECT_EQ(c.gt_num, 300);
  EXPECT_EQ(c.iu_num, 300);
  EXPECT_EQ(c.cs_fs, 1);
  // The curves come back with 301 elements for 300 points, and the last element is 0 here.
  ASSERT_EQ(c.sss.size(), 301u);
  EXPECT_EQ(c.sss[300], 0.0f);
  // Curves of a few harmonics are held exactly by 16 or 32 terms; what remains is the
  // codec's single-precision recurrence, whose error grows with the curve's size.
  for (int j = 0; j < 300; j += 7) {
    SCOPED_TRACE(j);
    EXPECT_NEAR(c.sss[j], s.sss[j], 3 * kCodecTol);
    EXPECT_NEAR(c.ggs[j], s.ggs[j], 53 * kCodecTol);
    EXPECT_NEAR(c.uus[j], s.uus[j], 385 * kCodecTol);
    EXPECT_NEAR(c.iis[j], s.iis[j], 33 * kCodecTol);
    EXPECT_NEAR(c.pps[j], s.pps[j], 18 * kCodecTol);
  }
}

// Saving the same well and test a second time asks before overwriting. No leaves the file byte for
// byte as it was.
TEST(WellBaseLibrary, SecondSaveAsksAndNoKeepsTheRecord) {
  TempProgram tp;
  ScriptedMessages msg;
  const Stroke s = smooth_stroke(250);
  auto boxes = test::sample_effi_boxes();
  ASSERT_EQ(Save_Well_Base(tp.prog, source_of(boxes, s, 250, 250), msg).outcome, SaveOutcome::Saved);
  const auto before = file_bytes(well_base_path(tp.prog));

  // Box 16 is the tubing pressure, stored ×1000: 3.1 becomes 3100 at offset 154.
  boxes[16] = "3.1";
  msg.answers = {MsgAnswer::No};
  EXPECT_EQ(Save_Well_Base(tp.prog, source_of(boxes, s, 250, 250), msg).outcome, SaveOutcome::Declined);
  ASSERT_EQ(msg.shown.size(), 1u);
  EXPECT_EQ(msg.shown[0].text, "W1井本次测试已有记录，要覆盖吗？");
  EXPECT_EQ(msg.shown[0].title, "警告");
  EXPECT_EQ(file_bytes(well_base_path(tp.prog)), before);

  msg.answers = {MsgAnswer::Yes};
  const auto res = Save_Well_Base(tp.prog, source_of(boxes, s, 250, 250), msg);
  EXPECT_EQ(res.outcome, SaveOutcome::Saved);
  EXPECT_EQ(res.record, 1u);
  // Yes overwrites in place: the file is still one record, not two.
  const auto after = file_bytes(well_base_path(tp.prog));
  ASSERT_EQ(after.size(), 2000u);
  EXPECT_EQ(i16_at(after, 154), 3100);

  // Another test of the same well is appended without a question.
  msg.shown.clear();
  // A new test time makes a new key, so the record is appended as number 2 and nothing is asked.
  const auto res2 = Save_Well_Base(tp.prog, source_of(test::sample_effi_boxes("W1", "0611091000"), s, 250, 250), msg);
  EXPECT_EQ(res2.record, 2u);
  EXPECT_TRUE(res2.appended);
  EXPECT_TRUE(msg.shown.empty());
}

// Saved on its own (in a set of its own) while the journal's syncs fail: done, and said so as
// every save says it; within a set of several it is the set's opener that says it.
TEST(WellBaseLibrary, ASaveOnItsOwnWhoseJournalCouldNotSyncSaysSo) {
  TempProgram tp;
  ScriptedMessages msg;
  // canonical needs the journal file to exist. The resolved path is then compared with the path
  // behind each descriptor whose sync is made to fail.
  ASSERT_EQ(recover_interrupted_save(tp.prog.sys() / kSaveJournalName).outcome, InterruptedSave::Outcome::Nothing);
  const std::filesystem::path journal = std::filesystem::canonical(tp.prog.sys() / kSaveJournalName);
  const test::FailSyncs eio([&](int fd) { return test::fd_path(fd) == journal.string(); });
  // A balance save with only the key set is enough to go through the journal.
  BalanceWellBaseSource bal;
  bal.Cur_Well = "W1";
  bal.Cur_Test = "0611081230";
  ASSERT_EQ(Save_WellBase(tp.prog, bal, msg).outcome, SaveOutcome::Saved);
  ASSERT_EQ(msg.shown.size(), 1u);
  // The save still reports Saved. Its one message is the journal note for EIO followed by a full
  // stop.
  EXPECT_EQ(msg.shown[0].text, journal_not_synced_note(journal, EIO) + "。");
  EXPECT_EQ(msg.shown[0].title, kSaveTitle);
}

// Each box is scaled into a 16-bit field and refused if the result leaves the int16 range. Box 16
// ×1000: 32.767 gives 32767, which fits, while 32.768 gives 32768, which does not. Box 7 ×100
// behaves the same at 327.67. On the negative side, box 44 gives −32768 from −327.68, which fits,
// and −32769 from −327.69, which does not.
TEST(WellBaseLibrary, ValueBeyondItsFieldIsRefusedNamingTheBox) {
  struct Case {
    int box;
    const char* text;
    bool refused;
    const char* field;
  };
  const Case cases[] = {
      {16, "32.767", false, ""},          // the largest tubing pressure that fits
      {16, "32.768", true, "井口油压"},   // 32768 does not fit
      {7, "327.67", false, ""},
      {7, "327.68", true, "日产油量"},
      {44, "-327.68", false, ""},         // -32768 fits
      {44, "-327.69", true, "理论最小负荷"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    // A fresh program folder for each case, so a refused save can be shown to leave no library at
    // all.
    TempProgram tp;
    ScriptedMessages msg;
    auto boxes = test::sample_effi_boxes();
    boxes[static_cast<std::size_t>(c.box)] = c.text;
    const auto res = Save_Well_Base(tp.prog, source_of(boxes, smooth_stroke(200), 200, 200), msg);
    if (c.refused) {
      EXPECT_EQ(res.outcome, SaveOutcome::OutOfRange);
      EXPECT_EQ(res.field, c.field);
      ASSERT_EQ(msg.shown.size(), 1u);
      EXPECT_NE(msg.shown[0].text.find(c.field), std::string::npos);
      EXPECT_FALSE(std::filesystem::exists(well_base_path(tp.prog)));
    } else {
      EXPECT_EQ(res.outcome, SaveOutcome::Saved);
    }
  }
}

TEST(WellBaseLibrary, ShortCardStoresOnlyElectricCurvesAndNewRecordsStartCleared) {
  TempProgram tp;
  ScriptedMessages msg;
  // Another well's record with a card and counterweights comes first: a new record must
  // not inherit them.
  BalanceWellBaseSource bal;
  // A record of another key, carrying a blocks count and a beam block weight, is stored first. It
  // then gets efficiency data too, so W1's record becomes the second one.
  bal.Cur_Well = "OTHER";
  bal.Cur_Test = "0601010000";
  bal.Text2[0] = "4";
  bal.Text2[9] = "2.5";
  ASSERT_EQ(Save_WellBase(tp.prog, bal, msg).outcome, SaveOutcome::Saved);
  const Stroke s = smooth_stroke(300);
  ASSERT_EQ(Save_Well_Base(tp.prog, source_of(test::sample_effi_boxes("OTHER", "0601010000"), s, 300, 300), msg).outcome,
            SaveOutcome::Saved);

  // Card of 150 points, electric curves of 250.
  const auto res = Save_Well_Base(tp.prog, source_of(test::sample_effi_boxes(), s, 150, 250), msg);
  ASSERT_EQ(res.record, 2u);
  WellBaseRecord rec;
  std::size_t found = 0;
  ASSERT_EQ(find_well_base(well_base_path(tp.prog), "W1", "0611081230", rec, found), StoreStatus::Ok);
  ASSERT_EQ(found, 2u);
  EXPECT_EQ(rec.point_num, 250);
  // With the shorter card, both position and load cosine blocks stay zero, including their mean
  // terms, while the voltage block holds data.
  for (float v : rec.ss_cos) EXPECT_EQ(v, 0.0f);
  for (float v : rec.gg_cos) EXPECT_EQ(v, 0.0f);
  EXPECT_GT(rec.uu_cos[0], 10.0f);
  // The new record starts with zero counterweights instead of taking record 1's values.
  EXPECT_EQ(rec.crank_blocks, 0);
  EXPECT_EQ(rec.beam_block_wt, 0);
}

TEST(WellBaseLibrary, EachWindowKeepsTheOthersFields) {
  TempProgram tp;
  ScriptedMessages msg;
  const Stroke s = smooth_stroke(300);
  ASSERT_EQ(Save_Well_Base(tp.prog, source_of(test::sample_effi_boxes(), s, 300, 300), msg).outcome, SaveOutcome::Saved);

  BalanceWellBaseSource bal;
  // The trailing blank on the well still matches the record saved as "W1".
  bal.Cur_Well = "W1 ";
  bal.Cur_Test = "0611081230";
  // Fifteen characters: the model with trailing blanks and a NUL, which must come out stored as
  // the bare model.
  bal.Comb_Cyj_Mode = std::string("CYJ12-3-53HB  \0", 15);
  // Text2 boxes by position. [1] 2.1 becomes crank_block_wt 2100 and [2] 1.25 becomes
  // crank_block_pos 1250, both ×1000. [8] is the arm angle −5 and [9] 2.5 becomes beam block
  // weight 2500. [12] to [14] give group 0 its pos 1300, weight 2200 and count 2. [26] is the
  // crank angle 6.5 and [27] 2.9 becomes act_stroke 2900.
  bal.Text2 = {"3", "2.1", "1.25", "2.1", "37", "4", "3", "3.2", "-5", "2.5", "4", "10",
               "1.3", "2.2", "2", "", "", "", "", "", "", "", "", "", "0", "0.4", "6.5", "2.9"};
  bal.balance_mode = 2;
  const auto res = Save_WellBase(tp.prog, bal, msg);
  ASSERT_EQ(res.outcome, SaveOutcome::Saved);
  EXPECT_EQ(res.record, 1u);
  EXPECT_TRUE(msg.shown.empty());  // the balance window never asks

  WellBaseRecord rec;
  std::size_t found = 0;
  ASSERT_EQ(find_well_base(well_base_path(tp.prog), "W1", "0611081230", rec, found), StoreStatus::Ok);
  ASSERT_EQ(found, 1u);
  EXPECT_EQ(trim_blanks(rec.cyj_model), "CYJ12-3-53HB");
  EXPECT_EQ(rec.crank_block_wt, 2100);
  EXPECT_EQ(rec.crank_block_pos, 1250);
  EXPECT_EQ(rec.balance_arm_angle, -5);
  EXPECT_EQ(rec.beam_block_wt, 2500);
  EXPECT_EQ(rec.crank_group[0].count, 2);
  EXPECT_EQ(rec.crank_group[0].weight, 2200);
  EXPECT_EQ(rec.crank_group[0].pos, 1300);
  EXPECT_EQ(rec.crank_angle0, 6.5f);
  EXPECT_EQ(rec.balance_mode, 2);
  EXPECT_EQ(rec.act_stroke, 2900);
  // The efficiency window's fields and curves stay.
  EXPECT_EQ(rec.tubing_press, 2500);
  EXPECT_EQ(trim_blanks(rec.motor_model), "Y250M-8");
  EXPECT_GT(rec.uu_cos[0], 10.0f);

  // An efficiency save over it keeps the counterweights (model is rewritten from box 2).
  ASSERT_EQ(Save_Well_Base(tp.prog, source_of(test::sample_effi_boxes(), s, 300, 300), msg).outcome, SaveOutcome::Saved);
  ASSERT_EQ(find_well_base(well_base_path(tp.prog), "W1", "0611081230", rec, found), StoreStatus::Ok);
  EXPECT_EQ(rec.crank_block_wt, 2100);
  EXPECT_EQ(rec.act_stroke, 2900);
  EXPECT_EQ(trim_blanks(rec.cyj_model), "CYJ10-3-37HB");

  // What the balance window shows of it.
  const BalanceWellBaseView v = Get_Dat_From_WellBase(tp.prog, "W1", "0611081230");
  ASSERT_TRUE(v.found);
  EXPECT_EQ(v.cyj_model, "CYJ10-3-37HB");
  EXPECT_EQ(v.boxes[0], "3");
  EXPECT_EQ(v.boxes[1], "2.1");
  EXPECT_EQ(v.boxes[2], "1.25");
  EXPECT_EQ(v.boxes[4], "37");
  EXPECT_EQ(v.boxes[8], "-5");
  EXPECT_EQ(v.boxes[14], "2");
  EXPECT_EQ(v.boxes[13], "2.2");
  EXPECT_EQ(v.boxes[12], "1.3");
  EXPECT_EQ(v.boxes[17], "");  // group 2: count 0, weight 0
  EXPECT_EQ(v.boxes[24], "0");
  EXPECT_EQ(v.boxes[26], "6.5");
  ASSERT_TRUE(v.box27.has_value());
  EXPECT_EQ(*v.box27, "2.9");
  EXPECT_EQ(v.balance_mode, 2);
}

// A default record except for one crank group. The view shows the group because its weight is
// nonzero, even with a count of 0. A zero arm angle gives a blank box 8.
TEST(WellBaseLibrary, BalanceViewFillsOnlyWhatTheRecordGives) {
  WellBaseRecord rec;
  rec.crank_group[1] = {0, 2500, 1100};  // count 0 with a weight: shown, count box "0"
  rec.balance_arm_angle = 0;
  const BalanceWellBaseView v = balance_view_of(rec);
  EXPECT_EQ(v.boxes[17], "0");
  EXPECT_EQ(v.boxes[16], "2.5");
  EXPECT_EQ(v.boxes[15], "1.1");
  EXPECT_EQ(v.boxes[8], "");
  EXPECT_EQ(v.boxes[4], "");   // no torque stored
  // Box 0 is filled even when the record holds nothing.
  EXPECT_EQ(v.boxes[0], "0");  // always
  EXPECT_FALSE(v.box27.has_value());
}

// 2017 bytes is not a whole number of 2000-byte records, so the save stops as Damaged. It shows
// one message naming the library, leaves the size alone, and the reader finds nothing.
TEST(WellBaseLibrary, DamagedOrReadOnlyLibraryIsNotTouched) {
  TempProgram tp;
  ScriptedMessages msg;
  const Stroke s = smooth_stroke(200);
  put_bytes(well_base_path(tp.prog), std::vector<std::uint8_t>(2000 + 17, 0x20));
  EXPECT_EQ(Save_Well_Base(tp.prog, source_of(test::sample_effi_boxes(), s, 200, 200), msg).outcome,
            SaveOutcome::Damaged);
  ASSERT_EQ(msg.shown.size(), 1u);
  EXPECT_EQ(msg.shown[0].text, damaged_libraries_text({{well_base_path(tp.prog), kWellBaseRecordSize}}));
  EXPECT_EQ(file_bytes(well_base_path(tp.prog)).size(), 2017u);
  EXPECT_FALSE(Get_Well_Base(tp.prog, "W1", "0611081230").found);

  // A read-only library keeps its bytes and the failure is reported.
  std::filesystem::remove(well_base_path(tp.prog));
  ASSERT_EQ(Save_Well_Base(tp.prog, source_of(test::sample_effi_boxes(), s, 200, 200), msg).outcome, SaveOutcome::Saved);
  const auto before = file_bytes(well_base_path(tp.prog));
  // With owner write removed, the save of another well ends as IoError with one message and the
  // old bytes kept.
  std::filesystem::permissions(well_base_path(tp.prog), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  msg.shown.clear();
  EXPECT_EQ(Save_Well_Base(tp.prog, source_of(test::sample_effi_boxes("W2"), s, 200, 200), msg).outcome,
            SaveOutcome::IoError);
  EXPECT_EQ(msg.shown.size(), 1u);
  EXPECT_EQ(file_bytes(well_base_path(tp.prog)), before);
}

// A library that cannot be searched (not whole records, a FIFO, a folder, a link to
// /dev/zero) is said by both readers, naming it; a missing one is no record, said by neither.
TEST(WellBaseLibrary, BothReadersSayALibraryTheyCannotRead) {
  namespace fs = std::filesystem;
  // Each case makes the library path into one kind of file. said is the text both readers must
  // report, and when it is empty neither reports anything.
  struct Case {
    const char* what;
    void (*make)(const fs::path&);
    const char* said;  // empty: nothing
  } cases[] = {
      {"not whole records", [](const fs::path& p) { put_bytes(p, std::vector<std::uint8_t>(2000 + 17, 0x20)); },
       "不是整数个记录"},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "不能读取"},
      {"a folder", [](const fs::path& p) { fs::create_directories(p); }, "不能读取"},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "不能读取"},
      {"missing", [](const fs::path&) {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempProgram tp;
    const fs::path lib = well_base_path(tp.prog);
    c.make(lib);
    // Both readers are asked for the same key, and neither may find a record in any case.
    const WellBaseCurves curves = Get_Well_Base(tp.prog, "W1", "0611081230");
    const BalanceWellBaseView view = Get_Dat_From_WellBase(tp.prog, "W1", "0611081230");
    EXPECT_FALSE(curves.found);
    EXPECT_FALSE(view.found);
    if (!*c.said) {
      EXPECT_EQ(curves.damage, "");
      EXPECT_EQ(view.unread, "");
      continue;
    }
    // Each report must give both the reason and the library's path.
    for (const std::string& text : {curves.damage, view.unread}) {
      EXPECT_NE(text.find(c.said), std::string::npos) << text;
      EXPECT_NE(text.find(path_text(lib)), std::string::npos) << text;
    }
  }
}

// 300 card points beside 120 electric points: the record is found without curves. The count given
// back is 120, the stored point count, not the card's 300.
TEST(WellBaseLibrary, RecordWithoutElectricCurvesGivesCountsOnly) {
  TempProgram tp;
  ScriptedMessages msg;
  const Stroke s = smooth_stroke(300);
  ASSERT_EQ(Save_Well_Base(tp.prog, source_of(test::sample_effi_boxes(), s, 300, 120), msg).outcome,
            SaveOutcome::Saved);
  const WellBaseCurves c = Get_Well_Base(tp.prog, "W1", "0611081230");
  EXPECT_TRUE(c.found);
  EXPECT_FALSE(c.has_curves);
  EXPECT_EQ(c.gt_num, 120);
  EXPECT_TRUE(c.uus.empty());
  EXPECT_FALSE(Get_Well_Base(tp.prog, "W9", "0611081230").found);
}

// A record of the key whose count or curves are damaged gives no stroke and names the
// damage; the sound record beside it still reads.
TEST(WellBaseLibrary, DamagedCurvesOrCountGiveNoStrokeAndSaySo) {
  // Each case spoils one coefficient or the count of the stored record and writes it back as the
  // library's only record.
  struct Case {
    const char* what;
    void (*damage)(WellBaseRecord&);
    const char* named;
  } cases[] = {
      {"voltage NaN", [](WellBaseRecord& r) { r.uu_sin[4] = std::nanf(""); }, "电压曲线"},
      {"load 1e36", [](WellBaseRecord& r) { r.gg_cos[2] = 1e36f; }, "载荷曲线"},
      {"position inf", [](WellBaseRecord& r) { r.ss_sin[3] = INFINITY; }, "位移曲线"},
      {"count 30000", [](WellBaseRecord& r) { r.point_num = 30000; }, "每冲程点数为 30000"},
      {"mean voltage NaN", [](WellBaseRecord& r) { r.uu_cos[0] = std::nanf(""); }, "电压曲线"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempProgram tp;
    ScriptedMessages msg;
    const Stroke s = smooth_stroke(300);
    ASSERT_EQ(Save_Well_Base(tp.prog, source_of(test::sample_effi_boxes(), s, 300, 300), msg).outcome,
              SaveOutcome::Saved);
    WellBaseRecord rec;
    std::size_t found = 0;
    ASSERT_EQ(find_well_base(well_base_path(tp.prog), "W1", "0611081230", rec, found), StoreStatus::Ok);
    ASSERT_EQ(found, 1u);
    // The record gives curves before it is spoiled, so the later absence of curves comes from the
    // damage alone.
    ASSERT_TRUE(Get_Well_Base(tp.prog, "W1", "0611081230").has_curves);
    c.damage(rec);
    put_bytes(well_base_path(tp.prog), rec.encode());
    const WellBaseCurves w = Get_Well_Base(tp.prog, "W1", "0611081230");
    EXPECT_TRUE(w.found);
    EXPECT_FALSE(w.has_curves);
    // A damaged record gives a count of 0 and empty curves, with the damaged part named in
    // w.damage.
    EXPECT_EQ(w.gt_num, 0);
    EXPECT_TRUE(w.uus.empty());
    EXPECT_NE(w.damage.find(c.named), std::string::npos) << w.damage;
  }
}

TEST(WellBaseLibrary, BalanceViewLeavesADamagedCrankAngleAlone) {
  // A NaN, a huge and an infinite crank angle each leave box 26 blank. The ordinary 6.5 below is
  // shown.
  for (float angle : {std::nanf(""), 1.2e36f, -INFINITY}) {
    WellBaseRecord rec;
    rec.crank_angle0 = angle;
    BalanceWellBaseView v = balance_view_of(rec);
    EXPECT_EQ(v.boxes[26], "");
  }
  WellBaseRecord rec;
  rec.crank_angle0 = 6.5f;
  EXPECT_EQ(balance_view_of(rec).boxes[26], "6.5");
}

}  // namespace
}  // namespace wb
