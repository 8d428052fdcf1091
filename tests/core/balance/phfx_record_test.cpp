#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "../storage/box_record.h"
#include "../storage/journal_folder.h"
#include "core/balance/phfx_browser.h"
#include "core/balance/phfx_record.h"
#include "core/common/bytes.h"
#include "core/common/messages.h"
#include "core/records/dlph_record.h"
#include "core/common/gbk.h"
#include "core/storage/layout_keys.h"
#include "core/storage/record_store.h"
#include "core/storage/save_journal.h"
#include "phfx_test_library.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path root;
  TempDir() {
    root = fs::temp_directory_path() / ("phfx_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "sys");
  }
  ~TempDir() { fs::remove_all(root); }
};

float f32_at(const Bytes& b, std::size_t off) {
  float v;
  std::memcpy(&v, b.data() + off, 4);
  return v;
}
std::int16_t i16_at(const Bytes& b, std::size_t off) { return static_cast<std::int16_t>(b[off] | (b[off + 1] << 8)); }

HeldStroke held(int n) {
  std::vector<float> u(n), i(n), p(n), q(n), s(n), g(n);
  for (int k = 0; k < n; ++k) {
    const double t = 2 * 3.14159265358979 * k / n;
    p[k] = static_cast<float>(8 + 5 * std::sin(t));
    u[k] = 380;
    q[k] = 4;
    i[k] = static_cast<float>(20 + 3 * std::cos(t));
    s[k] = static_cast<float>(1.5 * (1 - std::cos(t)));
    g[k] = static_cast<float>(40 + 10 * std::sin(t));
  }
  HeldStroke h;
  take_stroke(h, u.data(), i.data(), p.data(), q.data(), s.data(), g.data(), n, 4, 3);
  h.Cur_Well = "井A";
  h.Cur_Test = "200601011200";
  h.Rms_I = 20.5f;
  h.Rms_P = 9.25f;
  return h;
}

ParameterBoxes boxes() {
  ParameterBoxes t = default_parameter_boxes();
  t[1] = "12.5";
  t[2] = "1.25";
  t[8] = "7.5";
  t[9] = "4";
  t[10] = "3";
  t[13] = "6";
  t[12] = "1.1";
  return t;
}

TEST(PhfxRecord, FieldsAtTheirOffsets) {
  PhfxRecord rec;
  rec.reserved_100.fill(0x5A);
  rec.reserved_1688.fill(0xA5);
  rec.pp_sin[31] = 7.0f;  // a last slot the save does not compute stays
  ASSERT_FALSE(fill_phfx(rec, held(500), boxes(), BalanceMode::Combined, " CYJ10-3-37 "));
  const Bytes b = rec.encode();
  ASSERT_EQ(b.size(), 2148u);
  EXPECT_EQ(gbk_to_utf8(std::string(b.begin(), b.begin() + 16)), "井A" + std::string(13, ' '));  // 3 GBK bytes
  EXPECT_EQ(i16_at(b, 28), 500);
  EXPECT_EQ(i16_at(b, 30), 2);      // crank blocks
  EXPECT_EQ(i16_at(b, 32), 12500);  // 12.5 kN ×1000
  EXPECT_EQ(i16_at(b, 34), 1250);
  EXPECT_EQ(i16_at(b, 36), 4);
  EXPECT_FLOAT_EQ(f32_at(b, 38), 20.5f);
  EXPECT_FLOAT_EQ(f32_at(b, 42), 9.25f);
  EXPECT_EQ(i16_at(b, 46), 2100);
  EXPECT_FLOAT_EQ(f32_at(b, 52), 6.0f);
  EXPECT_EQ(i16_at(b, 56), 2);     // group 1: count, weight, position
  EXPECT_EQ(i16_at(b, 58), 6000);
  EXPECT_EQ(i16_at(b, 60), 1100);
  EXPECT_EQ(i16_at(b, 80), 2);
  EXPECT_EQ(i16_at(b, 82), 4000);
  EXPECT_FLOAT_EQ(f32_at(b, 90), 7.5f);
  EXPECT_EQ(i16_at(b, 94), 4000);
  EXPECT_EQ(i16_at(b, 96), 3);
  EXPECT_EQ(i16_at(b, 98), 10);
  EXPECT_EQ(b[100], 0x5A);
  // Coefficients from the single-precision codec over 500 points: a few 1e-3 of the mean.
  EXPECT_NEAR(f32_at(b, 246 + 4), 5.0, 1e-2);       // active power: sine block first, term 1
  EXPECT_NEAR(f32_at(b, 374), 16.0, 1e-2);          // cosine term 0: twice the mean
  EXPECT_FLOAT_EQ(f32_at(b, 246 + 31 * 4), 7.0f);   // term 31 kept
  EXPECT_NEAR(f32_at(b, 886 + 4), 3.0, 1e-2);       // current cosine term 1
  EXPECT_NEAR(f32_at(b, 1334 + 4), -1.5, 1e-2);     // displacement cosine term 1
  EXPECT_NEAR(f32_at(b, 1398 + 4), 10.0, 3e-2);     // load sine term 1
  EXPECT_EQ(std::string(b.begin() + 1654, b.begin() + 1664), "CYJ10-3-37");
  EXPECT_FLOAT_EQ(f32_at(b, 1684), 37.0f);
  EXPECT_EQ(b[2147], 0xA5);

  PhfxRecord back;
  ASSERT_TRUE(back.decode(b));
  EXPECT_EQ(back.encode(), b);
}

TEST(PhfxRecord, ValuesBeyondTheirFieldsAreRefused) {
  struct Case {
    int box;
    const char* text;
    const char* caption;
  } cases[] = {{9, "40", "平衡块单重 kN"}, {1, "33", "平均块重kN"}, {10, "40000", "已装平衡块数"}, {16, "-33", "单块重 kN"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParameterBoxes t = boxes();
    t[static_cast<std::size_t>(c.box)] = c.text;
    PhfxRecord rec;
    const auto bad = fill_phfx(rec, held(300), t, BalanceMode::Beam, "");
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(*bad, c.caption);
  }
}

TEST(PhfxRecord, ViewAndStrokeComeBackFromTheRecord) {
  PhfxRecord rec;
  const HeldStroke h = held(400);
  ASSERT_FALSE(fill_phfx(rec, h, boxes(), BalanceMode::Beam, "M-2.5-26"));
  const PhfxView v = phfx_view(rec);
  EXPECT_EQ(v.boxes[1], "12.5");
  EXPECT_EQ(v.boxes[2], "1.25");
  EXPECT_EQ(v.boxes[4], "37");
  EXPECT_EQ(v.boxes[8], "7.5");
  EXPECT_EQ(v.boxes[12], "1.1");
  EXPECT_EQ(v.boxes[15], "");  // group 2 is empty
  EXPECT_FALSE(v.has_box27);
  EXPECT_EQ(v.balance_mode, 1);
  EXPECT_EQ(v.cyj_model, "M-2.5-26");

  HeldStroke back;
  back.DispCurveType = 3;
  stroke_from_phfx(rec, back);
  EXPECT_EQ(back.gt_num, 400);
  EXPECT_EQ(back.Cur_Well, "井A");
  EXPECT_EQ(back.cs_fs, 4);
  for (int k : {0, 100, 250}) {
    const std::size_t i = static_cast<std::size_t>(k);
    // The single-precision codec both ways: within 0.1 % of the curves' size.
    EXPECT_NEAR(back.pps[i], h.pps[i], 0.02);
    EXPECT_NEAR(back.ggs[i], h.ggs[i], 0.05);
    EXPECT_NEAR(back.sss[i], h.sss[i], 0.005);
    EXPECT_EQ(back.pps_org[i], back.pps[i]);
  }
}

// A library of records W1 … Wn, test "20060101120k".
void library(const fs::path& lib, int n) {
  std::vector<PhfxRecord> recs(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) {
    PhfxRecord& r = recs[static_cast<std::size_t>(k - 1)];
    r.well_name = "W" + std::to_string(k);
    r.test_date = "20060101120" + std::to_string(k % 10);
    r.point_num = static_cast<std::int16_t>(k);
  }
  test::write_phfx_library(lib, recs);
}

std::vector<int> point_nums(const fs::path& lib) { return test::phfx_point_nums(lib); }

// Rows first..last (either order, clipped to the library) as the print selection lists them:
// each number with the key its row listed (listed_records).
struct ListedRows {
  std::vector<ShownRecord> rows;
};
ListedRows listed_rows(const fs::path& lib, std::size_t first, std::size_t last) {
  ListedRows out;
  std::shared_ptr<const KeyListing> l;
  KeptKeys keys;
  EXPECT_EQ(phfx_listing(lib, l, &keys), StoreStatus::Ok);
  if (first > last) std::swap(first, last);
  std::vector<std::size_t> numbers;
  for (std::size_t r = std::max<std::size_t>(first, 1); r <= std::min(last, l->size()); ++r) numbers.push_back(r);
  out.rows = listed_records(keys, record_key_fields(PhfxRecord::layout()).fields, numbers);
  return out;
}
StoreStatus delete_listed(const fs::path& lib, const ListedRows& l, std::string* note = nullptr,
                          std::string* refusal = nullptr) {
  return delete_phfx_range(lib, l.rows, note, refusal);
}

TEST(PhfxLibrary, RangeDeletes) {
  TempDir d;
  const fs::path lib = d.root / "sys" / "phfx.dat";
  struct Case {
    std::size_t first, last;
    std::vector<int> left;
  } cases[] = {
      {2, 4, {1, 5, 6}},
      {4, 2, {1, 5, 6}},        // reversed: the same rows
      {5, 99, {1, 2, 3, 4}},    // beyond the count: clipped
      {3, 3, {1, 2, 4, 5, 6}},  // one record
      {0, 0, {1, 2, 3, 4, 5, 6}},
      {1, 6, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    library(lib, 6);
    ASSERT_EQ(delete_listed(lib, listed_rows(lib, c.first, c.last)), StoreStatus::Ok);
    EXPECT_EQ(point_nums(lib), c.left);
  }
  // A library of a wrong length is refused and left as it was.
  {
    std::ofstream(lib, std::ios::binary) << std::string(2148 + 7, 'x');
  }
  EXPECT_EQ(delete_phfx_range(lib, {{1, phfx_key_match("W1", "200601011201")}}), StoreStatus::Damaged);
  EXPECT_EQ(fs::file_size(lib), 2155u);
}

// A deletion of record 1 left committed but not completed (a failed rename) lands as the
// deletion's set opens: row 2 was listed before it, and the record at 2 is no longer the one it
// listed, so nothing is deleted, the landed deletion is kept whole and the refusal says why;
// listed again, the row deletes.
TEST(PhfxLibrary, RangeDeleteListedBeforeASaveLandedDeletesNothing) {
  TempDir d;
  const fs::path lib = d.root / "sys" / "phfx.dat";
  library(lib, 6);
  const ListedRows rows = listed_rows(lib, 2, 2);
  std::vector<std::uint8_t> content;
  ASSERT_TRUE(read_file(lib, content));
  content.erase(content.begin(), content.begin() + kPhfxRecordSize);  // W1 gone: W2 … W6
  test::plant_committed_save(d.root, "sys/phfx.dat", content);
  std::string note, refusal;
  EXPECT_EQ(delete_listed(lib, rows, &note, &refusal), StoreStatus::IoError);
  EXPECT_EQ(refusal, kNotAsListedText);
  EXPECT_EQ(point_nums(lib), (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_FALSE(save_pending(d.root / "sys" / kSaveJournalName));
  ASSERT_EQ(delete_listed(lib, listed_rows(lib, 2, 2), &note, &refusal), StoreStatus::Ok);
  EXPECT_EQ(point_nums(lib), (std::vector<int>{2, 4, 5, 6}));
}

// Rows whose records no longer stand at their numbers (another save moved them) delete
// nothing: each is checked by the key its row showed, inside the deletion's set.
TEST(PhfxLibrary, RangeDeleteOfRowsNoLongerAtTheirNumbersDeletesNothing) {
  TempDir d;
  const fs::path lib = d.root / "sys" / "phfx.dat";
  library(lib, 5);
  const ListedRows rows = listed_rows(lib, 2, 3);  // W2 W3
  // Record 1 goes by another way: W2 W3 are now records 1 and 2.
  ASSERT_EQ(delete_listed(lib, listed_rows(lib, 1, 1)), StoreStatus::Ok);
  std::string refusal;
  EXPECT_EQ(delete_listed(lib, rows, nullptr, &refusal), StoreStatus::IoError);
  EXPECT_EQ(refusal, kNotAsListedText);
  EXPECT_EQ(point_nums(lib), (std::vector<int>{2, 3, 4, 5}));
}

TEST(PhfxLibrary, FindListsAndKeys) {
  TempDir d;
  const fs::path lib = d.root / "sys" / "phfx.dat";
  library(lib, 3);
  std::vector<Bytes> all;
  RecordStore store(lib, kPhfxRecordSize);
  PhfxRecord extra;
  extra.well_name = "W2";
  extra.test_date = "200602021200";
  extra.point_num = 9;
  ASSERT_EQ(store.write(4, extra.encode()), StoreStatus::Ok);
  PhfxRecord r;
  std::size_t found = 0;
  ASSERT_EQ(find_phfx(lib, " W2 ", "200602021200", r, found), StoreStatus::Ok);
  EXPECT_EQ(found, 4u);
  EXPECT_EQ(r.point_num, 9);
  std::vector<std::string> wells, tests;
  ASSERT_EQ(phfx_wells(lib, wells), StoreStatus::Ok);
  EXPECT_EQ(wells, (std::vector<std::string>{"W1", "W2", "W3"}));
  ASSERT_EQ(phfx_tests(lib, "W2", tests), StoreStatus::Ok);
  EXPECT_EQ(tests, (std::vector<std::string>{"200601011202", "200602021200"}));
  EXPECT_EQ(find_phfx(lib, "W9", "x", r, found), StoreStatus::Ok);
  EXPECT_EQ(found, 0u);
}

struct ScriptedAnswers : MessageService {
  std::vector<std::string> shown;
  std::vector<MsgAnswer> answers;  // in order; Yes when exhausted
  MsgAnswer show(const std::string& text, const std::string&, MsgButtons buttons, MsgIcon) override {
    shown.push_back(text);
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    if (answers.empty()) return MsgAnswer::Yes;
    const MsgAnswer a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
};

// ←, → and × of the counterbalance window, on a library of three records.
TEST(PhfxLibrary, BrowseAndDeleteTheShownRecord) {
  TempDir d;
  const fs::path lib = d.root / "sys" / "phfx.dat";
  const ProgramFolder prog{d.root};
  library(lib, 3);
  EXPECT_EQ(phfx_review_target(lib, "2", 0), 1u);
  EXPECT_EQ(phfx_review_target(lib, "3", 1), 3u);
  EXPECT_EQ(phfx_review_target(d.root / "sys" / "none.dat", "1", 1), 0u);  // an empty library shows none

  struct Case {
    const char* what;
    const char* text7;
    MsgAnswer answer;
    bool deleted;
    std::size_t next;
    bool same_number;
    std::vector<int> left;
    std::string question;  // naming the record's key when the number names one
  } cases[] = {
      {"the middle one: the third takes its number", "2", MsgAnswer::Yes, true, 2, true, {1, 3},
       std::string(kDeleteRecordQuestion) + "\n井号：W2\n测试日期：200601011202"},
      {"the last one: the new last is shown", "3", MsgAnswer::Yes, true, 2, false, {1, 2},
       std::string(kDeleteRecordQuestion) + "\n井号：W3\n测试日期：200601011203"},
      {"No keeps it", "2", MsgAnswer::No, false, 0, false, {1, 2, 3},
       std::string(kDeleteRecordQuestion) + "\n井号：W2\n测试日期：200601011202"},
      {"no record shown: asked, nothing deleted", "7", MsgAnswer::Yes, false, 0, false, {1, 2, 3},
       kDeleteRecordQuestion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    library(lib, 3);
    ScriptedAnswers msg;
    msg.answers = {c.answer};
    const PhfxDeleteResult r = delete_phfx_record(lib, test::box_record(lib, kPhfxRecordSize, c.text7), msg);
    EXPECT_EQ(msg.shown, std::vector<std::string>{c.question});
    EXPECT_EQ(r.deleted, c.deleted);
    EXPECT_EQ(r.next, c.next);
    EXPECT_EQ(r.same_number, c.same_number);
    EXPECT_EQ(point_nums(lib), c.left);
  }
  // The only record is asked about and stays.
  library(lib, 1);
  ScriptedAnswers msg;
  const PhfxDeleteResult last = delete_phfx_record(lib, test::box_record(lib, kPhfxRecordSize, "1"), msg);
  EXPECT_EQ(msg.shown, std::vector<std::string>{std::string(kDeleteRecordQuestion) + "\n井号：W1\n测试日期：200601011201"});
  EXPECT_FALSE(last.deleted);
  EXPECT_EQ(point_nums(lib), std::vector<int>{1});
  // A library that is not whole records is not asked about.
  {
    std::ofstream(lib, std::ios::binary) << std::string(kPhfxRecordSize + 7, 'x');
  }
  ScriptedAnswers none;
  EXPECT_FALSE(delete_phfx_record(lib, test::box_record(lib, kPhfxRecordSize, "1"), none).deleted);
  EXPECT_TRUE(none.shown.empty());
  EXPECT_FALSE(phfx_review_target(lib, "1", 1));
}

TEST(BalanceSummary, UpdatesTheRecordOfTheKeyOrAppends) {
  TempDir d;
  ProgramFolder prog{d.root};
  RecordStore store(prog.sys() / "DlPh.dat", kDlPhRecordSize);
  for (int k = 1; k <= 3; ++k) {
    DlPhRecord r;
    r.well_name = k == 2 ? std::string("W2\0\0", 4) : "W" + std::to_string(k);  // trailing NULs still match
    r.test_date = "200601011200";
    r.sys_effi = 30.0f + k;
    r.cyj_model = "M";
    ASSERT_EQ(store.write(static_cast<std::size_t>(k), r.encode()), StoreStatus::Ok);
  }
  ParameterBoxes t = boxes();
  ASSERT_EQ(save_balance_summary(prog, "W2", "200601011200", t, "建议"), StoreStatus::Ok);
  std::size_t n = 0;
  ASSERT_EQ(store.count(n), StoreStatus::Ok);
  EXPECT_EQ(n, 3u);
  Bytes b;
  ASSERT_EQ(store.read(2, b), StoreStatus::Ok);
  DlPhRecord r;
  ASSERT_TRUE(r.decode(b));
  EXPECT_EQ(r.crank_blocks, 2);
  EXPECT_FLOAT_EQ(r.crank_block_wt, 12.5f);
  EXPECT_FLOAT_EQ(r.crank_block_pos, 1.25f);
  EXPECT_FLOAT_EQ(r.sys_effi, 32.0f);  // the efficiency window's field stays
  EXPECT_EQ(r.cyj_model.substr(0, 1), "M");
  EXPECT_EQ(r.balance_advice.substr(0, 6), "建议");

  ASSERT_EQ(save_balance_summary(prog, "W9", "200601011200", t, "x"), StoreStatus::Ok);
  ASSERT_EQ(store.count(n), StoreStatus::Ok);
  EXPECT_EQ(n, 4u);
  ASSERT_EQ(store.read(4, b), StoreStatus::Ok);
  ASSERT_TRUE(r.decode(b));
  EXPECT_EQ(r.well_name.substr(0, 2), "W9");
  EXPECT_FLOAT_EQ(r.sys_effi, 0.0f);
}

}  // namespace
}  // namespace wb
