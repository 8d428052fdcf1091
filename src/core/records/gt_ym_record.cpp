/*
 * Converts GtYmRecord to and from its fixed-width bytes through one layout object, and reads whole
 * libraries of such records. kGtYmCodec pairs each member with its row of kGtYmFields, and
 * kGtYmLayout, built from it once, serves encode, decode and layout(). gt_ym_field_text reaches
 * any field by one index, the text members first and then the vals. read_gt_ym_records reads the
 * file and passes its bytes to decode_gt_ym_library, which cuts them into slices of
 * kGtYmRecordSize and decodes each.
 */
#include "core/records/gt_ym_record.h"

#include <tuple>

#include "core/common/record_layout.h"
#include "core/common/trim.h"
#include "core/records/gt_ym_fields.h"
#include "core/storage/file_read.h"

namespace wb {

namespace {

// A text record: fields padded with blanks, a line of its own; where each lies is its row of
// kGtYmFields (the vals one after the other, which the table asserts).
template <auto M>
constexpr FieldCodec<GtYmRecord> text_at(std::size_t row) {
  // The member and the row are given separately, so each call below must name the row of that same
  // member, or the member is coded at another field's offset and width.
  return text<M>(kGtYmFields[row].name, kGtYmFields[row].offset, kGtYmFields[row].width);
}
// All of vals is one entry of 12-byte texts that starts at the offset of val row 0.
constexpr FieldCodec<GtYmRecord> kGtYmCodec[] = {
    text_at<&GtYmRecord::well_name>(0),
    text_at<&GtYmRecord::block_unit>(1),
    text_at<&GtYmRecord::cyj_model>(2),
    text_at<&GtYmRecord::motor_model>(3),
    text<&GtYmRecord::vals>("vals", gt_ym_val_field(0).offset, kGtYmValWidth),
    field<&GtYmRecord::crlf>("crlf", kGtYmLineEndOffset),
};
// The ' ' passed here is the padding byte, in keeping with the blank-padded fields.
constexpr RecordLayout<GtYmRecord> kGtYmLayout = record_layout<kGtYmCodec>(kGtYmRecordSize, ' ');

// The members of rows 0 … 3.
constexpr std::string GtYmRecord::* kTextMembers[kGtYmFirstVal] = {&GtYmRecord::well_name, &GtYmRecord::block_unit,
                                                                   &GtYmRecord::cyj_model, &GtYmRecord::motor_model};

}  // namespace

const RecordLayout<GtYmRecord>& GtYmRecord::layout() { return kGtYmLayout; }
Bytes GtYmRecord::encode() const { return kGtYmLayout.encode(*this); }
bool GtYmRecord::decode(const Bytes& b) { return kGtYmLayout.decode(b, *this); }

// An index below kGtYmFirstVal selects a text member; higher ones select a val, so with the four
// text members index 24 is vals[20], the test date. The caller keeps i below kGtYmFirstVal +
// kGtYmValCount.
std::string& gt_ym_field_text(GtYmRecord& r, std::size_t i) {
  return i < kGtYmFirstVal ? r.*kTextMembers[i] : r.vals[i - kGtYmFirstVal];
}
const std::string& gt_ym_field_text(const GtYmRecord& r, std::size_t i) {
  return i < kGtYmFirstVal ? r.*kTextMembers[i] : r.vals[i - kGtYmFirstVal];
}

std::string GtYmRecord::key_well() const { return trim_blanks(well_name); }
std::string GtYmRecord::key_test() const { return trim_blanks(vals[kValTestDate]); }

std::filesystem::path gt_ym_path(const ProgramFolder& prog) { return prog.sys() / kGtYmFileName; }

// out is cleared first, so it is empty whenever false is returned. Empty content gives true and no
// records; 1212 bytes give two records, and 1213 give false.
bool decode_gt_ym_library(const std::vector<std::uint8_t>& content, std::vector<GtYmRecord>& out) {
  out.clear();
  if (content.size() % kGtYmRecordSize != 0) return false;
  out.reserve(content.size() / kGtYmRecordSize);
  for (std::size_t off = 0; off < content.size(); off += kGtYmRecordSize) {
    Bytes rec(content.begin() + static_cast<std::ptrdiff_t>(off),
              content.begin() + static_cast<std::ptrdiff_t>(off + kGtYmRecordSize));
    std::ignore = out.emplace_back().decode(rec);  // rec is one whole record
  }
  return true;
}

StoreStatus read_gt_ym_records(const std::filesystem::path& lib, std::vector<GtYmRecord>& out) {
  out.clear();
  const ReadableFile file(lib);  // a library of the held folder is read in it
  // A missing library counts as empty: Ok, with out already cleared. Other open faults are left
  // for read_all to report.
  if (file.fault() == ReadFault::Missing) return StoreStatus::Ok;
  std::vector<std::uint8_t> content;
  if (!file.read_all(content)) return StoreStatus::IoError;
  return decode_gt_ym_library(content, out) ? StoreStatus::Ok : StoreStatus::Damaged;
}

}  // namespace wb
