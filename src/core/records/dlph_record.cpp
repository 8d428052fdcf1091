/*
 * Maps the power/balance summary record to its 1264 bytes through one table of field codecs, which
 * encode, decode and the key matcher all use. Text fields are paired with their raw bytes so that
 * unchanged text is written back as it was read. The file also holds the program-wide DataType
 * buffer and builds key matches on the well and test fields.
 */
#include "core/records/dlph_record.h"

#include "core/storage/layout_keys.h"
#include "core/common/record_fields.h"
#include "core/common/record_layout.h"
#include "core/common/trim.h"

namespace wb {

namespace {

// Offsets must agree with those in the header; the text fields use kept_text so their raw arrays
// are filled on decode.
constexpr FieldCodec<DlPhRecord> kDlPhFields[] = {
    kept_text<&DlPhRecord::well_name, &DlPhRecord::well_name_raw>("well_name", 0),
    kept_text<&DlPhRecord::test_date, &DlPhRecord::test_date_raw>("test_date", 16),
    kept_text<&DlPhRecord::cyj_model, &DlPhRecord::cyj_model_raw>("cyj_model", 28),
    kept_text<&DlPhRecord::motor_model, &DlPhRecord::motor_model_raw>("motor_model", 58),
    field<&DlPhRecord::real_stroke>("real_stroke", 74),
    field<&DlPhRecord::real_spm>("real_spm", 78),
    field<&DlPhRecord::crank_blocks>("crank_blocks", 82),
    field<&DlPhRecord::crank_block_pos>("crank_block_pos", 84),
    field<&DlPhRecord::crank_block_wt>("crank_block_wt", 88),
    field<&DlPhRecord::reserved_92>("reserved_92", 92),
    kept_text<&DlPhRecord::balance_advice, &DlPhRecord::balance_advice_raw>("balance_advice", 96),
    field<&DlPhRecord::dn_cs>("dn_cs", 696),
    field<&DlPhRecord::sys_effi>("sys_effi", 760),
    field<&DlPhRecord::reserved_764>("reserved_764", 764),
};
constexpr RecordLayout<DlPhRecord> kDlPhLayout = record_layout<kDlPhFields>(kDlPhRecordSize, 0);

}  // namespace

const RecordLayout<DlPhRecord>& DlPhRecord::layout() { return kDlPhLayout; }
Bytes DlPhRecord::encode() const { return kDlPhLayout.encode(*this); }
bool DlPhRecord::decode(const Bytes& b) { return kDlPhLayout.decode(b, *this); }

DataType& data_type() {
  // A function-local static, built on first use and shared by every caller after that.
  static DataType instance;
  return instance;
}

KeyMatch dlph_key_match(const std::string& well, const std::string& test) {
  // The key field positions are taken once from the layout, so they follow any change to the field
  // table.
  static const RecordKeyFields kKeys = record_key_fields(DlPhRecord::layout());
  return KeyMatch({{kKeys.well(), well}, {kKeys.test(), test}}, KeyTrim::BlanksAndNuls);
}

}  // namespace wb
