// A photograph to printer bytes: a 576 x 2,000 colour JPEG decoded, dithered and packed into
// GS v 0 bands for an 80 mm line. Beside it, for scale: libjpeg's decoding alone (what no
// pipeline can avoid) and a floor that only passes once over the JPEG's bytes and writes as
// many bytes as the printer gets.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <dovrapos/image/EscPosGraphics.h>
#include <dovrapos/image/PictureLoader.h>

#include "tests/support/PictureFiles.h"

namespace {

using namespace dovra::image;

constexpr int kWidth = 576;
constexpr int kHeight = 2000;

// A smooth diagonal gradient with noise on it, as a photograph of a shop front might be.
const std::string& Photograph() {
  static const std::string jpeg = [] {
    std::mt19937 random(15);
    std::vector<std::uint8_t> noise(std::size_t(kWidth) * kHeight);
    for (auto& n : noise) n = static_cast<std::uint8_t>(random() % 41);
    return dovra::testing::EncodeJpeg(
        kWidth, kHeight,
        [&](int x, int y) {
          const int base = (x * 255 / kWidth + y * 255 / kHeight) / 2;
          const int v = base + noise[std::size_t(y) * kWidth + x] - 20;
          return dovra::testing::GreyDot{std::uint8_t(std::clamp(v, 0, 255)), 255};
        },
        85, 3);
  }();
  return jpeg;
}

std::string PrinterBytes(const std::string& jpeg) {
  const MonoBitmap picture = DecodePicture(jpeg, "foto.jpg", PaperWidthDots(48));
  return RasterImageCommand(PlaceOnLine(picture, PaperWidthDots(48), TPicturePlacement::Centre));
}

void BM_PhotographToPrinterBytes(benchmark::State& state) {
  const std::string& jpeg = Photograph();
  std::size_t out = 0;
  for (auto _ : state) {
    const std::string bytes = PrinterBytes(jpeg);
    benchmark::DoNotOptimize(bytes.data());
    out = bytes.size();
  }
  state.counters["jpeg_bytes"] = double(jpeg.size());
  state.counters["printer_bytes"] = double(out);
}
BENCHMARK(BM_PhotographToPrinterBytes)->Unit(benchmark::kMillisecond);

void BM_JpegDecodeOnly(benchmark::State& state) {
  const std::string& jpeg = Photograph();
  std::vector<JSAMPLE> row(kWidth);
  for (auto _ : state) {
    jpeg_decompress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    jpeg_read_header(&c, TRUE);
    c.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&c);
    while (c.output_scanline < c.output_height) {
      JSAMPROW pointer = row.data();
      jpeg_read_scanlines(&c, &pointer, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    benchmark::DoNotOptimize(row.data());
  }
}
BENCHMARK(BM_JpegDecodeOnly)->Unit(benchmark::kMillisecond);

void BM_Floor(benchmark::State& state) {
  const std::string& jpeg = Photograph();
  const std::size_t outSize = PrinterBytes(jpeg).size();
  for (auto _ : state) {
    const unsigned sum = std::accumulate(jpeg.begin(), jpeg.end(), 0u,
                                         [](unsigned a, char b) { return a + std::uint8_t(b); });
    std::string out(outSize, static_cast<char>(sum));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

}  // namespace
