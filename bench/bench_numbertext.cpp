// Number text next to the standard library's locale-free conversions, on the
// same inputs.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "numeric/numbertext.h"

namespace {

// Parse inputs, taken in turn by every iteration as index modulo 8, so both parsers see the same
// eight texts in the same order, from short decimals to a 17-significant-digit one.
constexpr std::array<std::string_view, 8> kTexts = {
    "7.1", "3.68", "1.4", "50", "14.35", "0.912", "39.297059459459454", "123456.789"};
// Format inputs spanning 1e-3 to 3792.2, several with long binary expansions, so rounding work
// differs between iterations.
constexpr std::array<double, 8> kValues = {39.297059459459454,
                                           76.12987587138957,
                                           1.0108695652173914,
                                           178.83807374405637,
                                           0.321,
                                           3792.2,
                                           7.1,
                                           1e-3};

void BM_ParseNumber(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    // DoNotOptimize keeps the parsed result alive so the call is not dropped as dead code.
    benchmark::DoNotOptimize(korvane::ParseNumber(kTexts[i++ % kTexts.size()]));
  }
}
BENCHMARK(BM_ParseNumber);

void BM_FromChars(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string_view t = kTexts[i++ % kTexts.size()];
    double v = 0.0;
    // The result code is ignored; every text in kTexts is a plain decimal that parses whole.
    std::from_chars(t.data(), t.data() + t.size(), v);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_FromChars);

void BM_FormatFixed(benchmark::State& state) {
  // The decimal count comes from the Arg values registered below: 1, 3 and 8.
  const auto decimals = static_cast<int>(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(korvane::FormatFixed(kValues[i++ % kValues.size()], decimals));
  }
}
BENCHMARK(BM_FormatFixed)->Arg(1)->Arg(3)->Arg(8);

// The standard counterpart returns a std::string too, so both pay for one.
void BM_ToCharsFixed(benchmark::State& state) {
  const auto decimals = static_cast<int>(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    // 64 characters hold any of kValues in fixed form with 8 decimals, e.g. 3792.2 gives 13
    // characters.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, kValues[i++ % kValues.size()],
                                 std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_ToCharsFixed)->Arg(1)->Arg(3)->Arg(8);

void BM_FormatGeneral(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(korvane::FormatGeneral(kValues[i++ % kValues.size()]));
  }
}
BENCHMARK(BM_FormatGeneral);

void BM_ToCharsGeneral(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    char buf[64];
    // Precision 15 in general form, the count of significant digits to_chars keeps.
    const auto r = std::to_chars(buf, buf + sizeof buf, kValues[i++ % kValues.size()],
                                 std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_ToCharsGeneral);

}  // namespace

// Supplies main, which reads the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
