/*
 * Maps paper codes to sheet sizes and paper-box texts to codes, holds the one program-wide
 * PrinterSettings, and runs the print dialog's load, OK and Cancel steps on plain PrintDlgState
 * data. print_dlg_load fills the lists and preset texts; print_dlg_ok then matches each edited
 * text back against those lists, so the lists must be filled before OK runs. The remaining
 * functions parse and clamp the copies box, choose the printer box text and word the refusal
 * messages.
 */
#include "core/printing/print_state.h"

#include <cmath>
#include <limits>

#include "core/common/number_text.h"

namespace wb {

// Sizes are kept portrait (width below height); fan-fold returns before the swap, so orientation
// never changes it.
std::optional<PaperSize> paper_size_mm(std::int16_t code, std::int16_t orientation) {
  PaperSize s;
  switch (code) {
    case kPaperA3: s = {297.0, 420.0}; break;
    case kPaperA4: s = {210.0, 297.0}; break;
    case kPaperB4: s = {250.0, 354.0}; break;
    case kPaperB5: s = {182.0, 257.0}; break;
    // Continuous paper, 14 7/8 in across the tractor and 11 in from fold to fold: 377.825 x
    // 279.4 mm. It goes through the printer one way only, so its sheet is that wide one in
    // either orientation (the level report sets landscape, the card sheet portrait, and both
    // are laid out for that sheet).
    case kPaperFanfoldUS: return PaperSize{14.875 * 25.4, 11.0 * 25.4};
    default: return std::nullopt;
  }
  // For example A4 landscape comes out 297 x 210 mm.
  if (orientation == kLandscape) std::swap(s.width_mm, s.height_mm);
  return s;
}

// Exact text match only, so the fan-fold text or an edited text yields empty.
std::optional<std::int16_t> paper_code_for_text(std::string_view text) {
  if (text == kPaperTextA3) return kPaperA3;
  if (text == kPaperTextA4) return kPaperA4;
  if (text == kPaperTextB4) return kPaperB4;
  if (text == kPaperTextB5) return kPaperB5;
  return std::nullopt;
}

// A function-local static, made on first call, so every caller shares one object.
PrinterSettings& current_printer() {
  static PrinterSettings settings;
  return settings;
}

void PrintDlgState::set_standard_papers() {
  combo3_items = {kPaperTextA3, kPaperTextA4, kPaperTextB4, kPaperTextB5};
}

std::optional<std::string> PrintDlgState::combo3_item(std::size_t i) const {
  if (i >= combo3_items.size()) return std::nullopt;
  return combo3_items[i];
}

void print_dlg_load(PrintDlgState& dlg, const std::vector<std::string>& printers,
                    const std::string& default_printer_text) {
  dlg.combo1_items = printers;
  // The item order fixes the quality codes at OK: index minus 4, so "高" is -4 and "草稿" is -1.
  dlg.combo2_items = {"高", "中", "低", "草稿"};
  dlg.set_standard_papers();
  dlg.combo3_text = kPaperTextA4;
  dlg.combo2_text = "高";
  dlg.combo1_text = default_printer_text;
}

void print_dlg_ok(const PrintDlgState& dlg, PrinterSettings& printer, std::int16_t& copies) {
  // With no printers the loop below cannot run, so the cleared device stands.
  if (dlg.combo1_items.empty()) {
    printer.device_index = -1;
    printer.device_name.clear();
  }
  // The first item equal to the text wins; no match keeps the earlier device.
  for (std::size_t i = 0; i < dlg.combo1_items.size(); ++i) {
    if (dlg.combo1_items[i] == dlg.combo1_text) {
      printer.device_index = static_cast<int>(i);
      printer.device_name = dlg.combo1_items[i];
      break;
    }
  }
  // The i < 4 bound keeps the code within -4..-1 even if the list grew.
  for (std::size_t i = 0; i < dlg.combo2_items.size() && i < 4; ++i) {
    if (dlg.combo2_items[i] == dlg.combo2_text) {
      printer.quality = static_cast<std::int16_t>(static_cast<int>(i) - 4);
      break;
    }
  }
  // The paper text is compared once per item of the list: an empty list sets nothing.
  if (!dlg.combo3_items.empty()) {
    if (auto code = paper_code_for_text(dlg.combo3_text)) printer.paper_code = *code;
  }
  // The range check comes before the cast because casting a NaN, infinity or out-of-range double
  // to int32 is undefined; for example "99.6" gives zoom 100.
  double zoom = std::nearbyint(num_val(dlg.text1));
  if (std::isfinite(zoom) && zoom >= std::numeric_limits<std::int32_t>::min() &&
      zoom <= std::numeric_limits<std::int32_t>::max())
    printer.zoom = static_cast<std::int32_t>(zoom);
  printer.orientation = dlg.option1 ? kLandscape : kPortrait;
  if (auto n = to_i16(num_val(dlg.text2))) copies = *n;
}

void print_dlg_cancel(std::int16_t& print_state) { print_state = kPrintCancelled; }

int copies_spin_for_text(std::string_view text) {
  // A negative or non-finite value gives 0 and anything above 32767 gives 32767.
  double v = std::nearbyint(num_val(text));
  if (!std::isfinite(v) || v < 0) return 0;
  if (v > kCopiesSpinMax) return kCopiesSpinMax;
  return static_cast<int>(v);
}

std::string copies_text_for_spin(int position) { return std::to_string(position); }

std::optional<int> copies_from_text(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // At most five digits keep n below 100000, so the accumulation cannot overflow int; for example
  // " 012 " gives 12, while "0" or "40000" are refused below.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kCopiesSpinMax) return std::nullopt;
  return n;
}

std::string printer_box_text(const std::vector<std::string>& printers, const std::string& default_printer) {
  if (printers.empty()) return kNoPrinterText;
  // An empty default name falls back to the first installed printer.
  return default_printer.empty() ? printers.front() : default_printer;
}

std::string printer_box_text_again(const std::vector<std::string>& printers, const std::string& shown,
                                   const std::string& default_printer) {
  for (const std::string& p : printers)
    if (p == shown) return shown;
  return printer_box_text(printers, default_printer);
}

std::string printer_gone_message(const std::string& printer) {
  return "打印机“" + printer + "”已不存在，未打印。请重新选择打印机。";
}

std::string printer_refuses_message(const std::string& printer) {
  return "打印机“" + printer + "”不接受打印任务，未打印。";
}

std::string printer_paused_message(const std::string& printer) {
  return "打印机“" + printer + "”已暂停：打印任务已送到它的队列，在打印机恢复后才会打印。";
}

std::string print_service_silent_message(const std::string& printer) {
  return "打印服务没有应答，打印机“" + printer + "”无法使用，未打印。请检查打印服务后再打印。";
}

std::string printer_lacks_paper_message(const std::string& printer, std::int16_t paper_code) {
  std::string paper;
  switch (paper_code) {
    case kPaperA3: paper = kPaperTextA3; break;
    case kPaperA4: paper = kPaperTextA4; break;
    case kPaperB4: paper = kPaperTextB4; break;
    case kPaperB5: paper = kPaperTextB5; break;
    case kPaperFanfoldUS: paper = kPaperTextFanfold; break;
    // A code with no text is shown as its number.
    default: paper = std::to_string(paper_code); break;
  }
  return "打印机“" + printer + "”没有“" + paper + "”纸张，未打印（页面会被截断）。请另选纸张或打印机。";
}

}  // namespace wb
