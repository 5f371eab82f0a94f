// PNG and JPEG files made in memory, for the tests and benchmarks of picture reading.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace dovra::testing {

// A dot of a test picture: its grey level (0 black .. 255 white) and opacity (255 opaque).
struct GreyDot {
  std::uint8_t grey = 255;
  std::uint8_t alpha = 255;
};
using DotAt = std::function<GreyDot(int x, int y)>;

// How a PNG stores its dots. Grey1 keeps only pure black and white; the palette layouts hold
// at most 256 different dots.
enum class PngLayout { Grey1, Grey8, Grey16, GreyAlpha8, Rgb8, Rgba8, Rgba16, Palette8, PaletteAlpha8 };
const char* NameOf(PngLayout layout);

std::string EncodePng(int width, int height, PngLayout layout, const DotAt& dot,
                      bool interlaced = false);

// A one-bit grey PNG whose rows are written straight from fill(y, row): ceil(width / 8) bytes,
// most significant bit first, 1 = white. For pictures too big to describe dot by dot.
std::string EncodePng1Bit(int width, int height,
                          const std::function<void(int y, std::uint8_t* row)>& fill);

// A baseline JPEG, grey (components 1) or colour (3: each dot's grey level in red, green and
// blue alike, stored as YCbCr like a photograph). Opacity is ignored. An exifOrientation of 1
// to 8 adds the Exif block a camera writes, in Motorola or Intel byte order.
std::string EncodeJpeg(int width, int height, const DotAt& dot, int quality = 90,
                       int components = 1, int exifOrientation = 0, bool exifBigEndian = true);

}  // namespace dovra::testing
