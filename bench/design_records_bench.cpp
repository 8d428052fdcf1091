// The design record library at its largest expected size: listing the wells (the window's
// load step and every save) and one well's dates (every well choice) of a 10 000-record
// library of 1000 wells. Only the keys are read.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "bench_libraries.h"
#include "core/design/workbench/design_records.h"

namespace {

namespace fs = std::filesystem;
using namespace wb::design;

// A program folder whose design library holds n records over 1000 wells, each record's design_pre
// filled with 1234.5; the folder is removed with the object.
struct BenchLibrary {
  wbbench::BenchFolder folder{"wb_design_bench_"};
  const wb::ProgramFolder& prog = folder.prog;
  explicit BenchLibrary(int n) {
    {
      std::ofstream out(design_record_path(prog), std::ios::binary);
      for (int i = 0; i < n; ++i) {
        RodDesignRecord r;
        // Well i % 1000: with n = 10000 each well holds ten records, e.g. "井999" holds i = 999,
        // 1999, …, 9999.
        set_field_text(r.well_name, "井" + std::to_string(i % 1000));
        set_field_text(r.design_date, std::to_string(20060000 + i));
        r.design_pre.fill(1234.5f);
        const wb::Bytes b = r.encode();
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
      }
    }
    wbbench::sync_written(design_record_path(prog));
  }
};

// Answers Ok to every message, so a listing never waits on a dialog.
struct Quiet : wb::MessageService {
  wb::MsgAnswer show(const std::string&, const std::string&, wb::MsgButtons, wb::MsgIcon) override {
    return wb::MsgAnswer::Ok;
  }
};
// Controls that do nothing but keep Text6 texts in the state; design_mode reports 1.
struct NoControls : DesignControls {
  void set_Text6(DesignState& st, int i, const std::string& t) override { st.Text6.at(static_cast<std::size_t>(i)) = t; }
  void Text6_Change(DesignState&, int) override {}
  std::int16_t design_mode(const DesignState&) const override { return 1; }
  void select_design_mode(DesignState&, std::int16_t) override {}
  std::string rod_grade(const DesignState&) const override { return {}; }
  void select_rod_grade(DesignState&, const std::string&) override {}
  void beep() override {}
};

// Each iteration refills rec.JName_list from the file at rec.path; the "wells" counter is 1000 for
// the 10 000-record library.
void BM_DesignWellList(benchmark::State& state) {
  BenchLibrary lib(static_cast<int>(state.range(0)));
  Quiet q;
  NoControls c;
  DesignRecordIo io{q, c};
  DesignState st;
  DesignRecords rec;
  rec.path = design_record_path(lib.prog);
  for (auto _ : state) {
    JNname_Add(st, rec, io);
    benchmark::DoNotOptimize(rec.JName_list.data());
  }
  state.counters["wells"] = static_cast<double>(rec.JName_list.size());
}
BENCHMARK(BM_DesignWellList)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DesignDateList(benchmark::State& state) {
  BenchLibrary lib(static_cast<int>(state.range(0)));
  Quiet q;
  NoControls c;
  DesignRecordIo io{q, c};
  DesignState st;
  DesignRecords rec;
  rec.path = design_record_path(lib.prog);
  for (auto _ : state) {
    // Set before each call: "井999" is the last well, holding ten of the library's dates.
    st.JName_Comb = "井999";
    com2_find(st, rec, io);
    benchmark::DoNotOptimize(rec.Date_list.data());
  }
  // Ten for the 10 000-record library: i = 999, 1999, …, 9999.
  state.counters["dates"] = static_cast<double>(rec.Date_list.size());
}
BENCHMARK(BM_DesignDateList)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
