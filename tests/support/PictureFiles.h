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

// A 16 x 8 black-and-white picture with a different pattern in every row, so bit order,
// polarity and row order all show: bit 7 of the first byte of a row is its leftmost dot,
// 1 = black.
extern const std::uint8_t kPattern16x8[8][2];
bool Pattern16x8Black(int x, int y);
// The pattern as PNG dots: black opaque; white, or transparent black with transparentWhite
// (which must come out white all the same).
GreyDot Pattern16x8Dot(int x, int y, bool transparentWhite = false);

// How a PNG stores its dots. Grey1 keeps only pure black and white; the palette layouts hold
// at most 256 different dots.
enum class PngLayout { Grey1, Grey8, Grey16, GreyAlpha8, Rgb8, Rgba8, Rgba16, Palette8, PaletteAlpha8 };
const char* NameOf(PngLayout layout);

std::string EncodePng(int width, int height, PngLayout layout, const DotAt& dot,
                      bool interlaced = false);

// A 1 x 1 PNG whose header declares width x height (a picture too large to decode).
std::string PngDeclaringSize(int width, int height);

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
