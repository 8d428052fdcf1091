// The texts of a list's key fields made afresh, as the main window's grid makes them after
// its library changed (grid_listing): each record's well and test texts added to one block.
// Argument 1 is the number of records, over a tenth as many wells ("北N-井", GBK, blank-padded
// to 16 bytes) with ASCII test times; argument 2 is how the texts are found: 0 KeyTexts (its
// open table and blocks), 1 a std::unordered_map of decoded texts, the plain way it is
// measured against.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/common/gbk.h"
#include "core/common/key_texts.h"
#include "core/common/listing_texts.h"

namespace {

constexpr std::size_t kWellWidth = 16, kTestWidth = 12;

// The key fields of `n` records back to back: well, then test time.
std::vector<std::uint8_t> key_fields(std::size_t n) {
  std::vector<std::uint8_t> keys;
  keys.reserve(n * (kWellWidth + kTestWidth));
  for (std::size_t i = 0; i < n; ++i) {
    const std::string well = wb::gbk_field("北" + std::to_string(i % ((n + 9) / 10)) + "-井", kWellWidth);
    const std::string test = wb::gbk_field("2006" + std::to_string(10000000 + i), kTestWidth);
    keys.insert(keys.end(), well.begin(), well.end());
    keys.insert(keys.end(), test.begin(), test.end());
  }
  return keys;
}

// The plain way: every field not ASCII decoded once into a map by its bytes.
class MapTexts {
 public:
  std::string_view text(std::span<const std::uint8_t> field) {
    const std::string_view bytes(reinterpret_cast<const char*>(field.data()), field.size());
    if (std::all_of(field.begin(), field.end(), [](std::uint8_t b) { return b < 0x80; })) return bytes;
    auto it = decoded_.find(bytes);
    if (it == decoded_.end()) it = decoded_.emplace(bytes, wb::gbk_to_utf8(bytes)).first;
    return it->second;
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> decoded_;
};

template <class Texts>
void make_listing(const std::vector<std::uint8_t>& keys, std::size_t n, wb::ListingTexts& out) {
  constexpr std::size_t key_length = kWellWidth + kTestWidth;
  out.clear();
  out.reserve(n, keys.size());
  Texts texts;
  for (std::size_t i = 0; i < n; ++i) {
    const std::span<const std::uint8_t> key(keys.data() + i * key_length, key_length);
    out.add(texts.text(key.first(kWellWidth)));
    out.add(texts.text(key.last(kTestWidth)));
  }
}

void BM_KeyListingTexts(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const bool plain = state.range(1) != 0;
  const std::vector<std::uint8_t> keys = key_fields(n);
  wb::ListingTexts listing(2);
  for (auto _ : state) {
    if (plain) make_listing<MapTexts>(keys, n, listing);
    else make_listing<wb::KeyTexts>(keys, n, listing);
    benchmark::DoNotOptimize(listing.cell(n - 1, 0).data());
  }
}
BENCHMARK(BM_KeyListingTexts)
    ->ArgsProduct({{10000, 32767}, {0, 1}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
