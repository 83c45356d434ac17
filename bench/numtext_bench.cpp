#include "numtext/NumberText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace vendrel {
namespace {

// A learnset pointer's three bytes to a file offset.
void BM_BaseConvertHexPointerToDecimal(benchmark::State& state) {
  const std::string pointer = "201E3C";
  for (auto _ : state) {
    benchmark::DoNotOptimize(BaseConvert(pointer, 16, 10));
  }
}
BENCHMARK(BM_BaseConvertHexPointerToDecimal);

// A level text to the binary field of a learnset word.
void BM_BaseConvertLevelToBinary(benchmark::State& state) {
  const std::string level = "100";
  for (auto _ : state) {
    benchmark::DoNotOptimize(BaseConvert(level, 10, 2));
  }
}
BENCHMARK(BM_BaseConvertLevelToBinary);

// The learnset word window: four hexadecimal digits to sixteen binary digits.
void BM_HexInBinWord(benchmark::State& state) {
  const std::string word = "0221";
  for (auto _ : state) {
    benchmark::DoNotOptimize(HexInBin(word));
  }
}
BENCHMARK(BM_HexInBinWord);

// A field's text turned into a byte when the ROM is saved: a decimal text that needs rounding,
// and a hexadecimal one.
void BM_TextToByteDecimal(benchmark::State& state) {
  const std::string text = "254.5";
  for (auto _ : state) {
    benchmark::DoNotOptimize(textToByte(text));
  }
}
BENCHMARK(BM_TextToByteDecimal);

void BM_TextToByteHex(benchmark::State& state) {
  const std::string text = "&HFF";
  for (auto _ : state) {
    benchmark::DoNotOptimize(textToByte(text));
  }
}
BENCHMARK(BM_TextToByteHex);

} // namespace
} // namespace vendrel
