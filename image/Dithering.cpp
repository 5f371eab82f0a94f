#include "Dithering.h"

#include <algorithm>
#include <vector>

namespace dovra::image {

MonoBitmap Threshold(const GreyImage& grey) {
  MonoBitmap mono(grey.width, grey.height);
  for (int y = 0; y < grey.height; ++y) {
    const std::uint8_t* in = grey.Row(y);
    std::uint8_t* out = mono.Row(y);
    for (int x = 0; x < grey.width; ++x)
      if (in[x] < 128) out[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
  }
  return mono;
}

namespace {

// One row of Floyd-Steinberg walked in the direction of Step (+1 or -1). `above` holds the
// error this row got from the one before it, in sixteenths of a grey level; `below` receives
// what goes on to the next row. A dot's error goes 7/16 to the next dot of the row and 3/16,
// 5/16, 1/16 to the dots below behind it, under it and ahead of it; what would fall off the
// picture's edges is dropped. black[x] gets 1 for a black dot, 0 for a white one. Written for speed (a photograph has millions of dots): the
// carried errors live in variables, each entry of `below` is written once, no branch depends
// on the picture.
template <int Step>
void DiffuseRow(const std::uint8_t* in, const int* above, int* below, std::uint8_t* black, int width) {
  int carried = 0;  // 7/16 of the previous dot's error, in sixteenths
  int behind = 0;   // what the dot below the previous one has got so far
  int ahead = 0;    // what the dot below this one has got so far
  const int first = Step > 0 ? 0 : width - 1;
  for (int i = 0; i < width; ++i) {
    const int x = first + Step * i;
    // The grey level with the errors it got, rounded; the part not depending on the previous
    // dot is summed first, off the chain of dependent steps that sets the speed.
    const int own = 16 * in[x] + above[x] + 8;
    const int wanted = (own + carried) >> 4;
    const int dot = wanted < 128;
    const int error = dot ? wanted : wanted - 255;
    black[x] = static_cast<std::uint8_t>(dot);
    if (i > 0) below[x - Step] = behind + 3 * error;
    behind = ahead + 5 * error;
    ahead = error;
    carried = 7 * error;
  }
  below[first + Step * (width - 1)] = behind;
}

// One byte per dot (1 = black) to eight dots per byte, leftmost in the top bit.
void PackRow(const std::uint8_t* black, int width, std::uint8_t* out) {
  for (int x = 0; x < width; x += 8) {
    unsigned byte = 0;
    for (int bit = 0; bit < 8; ++bit) byte = (byte << 1) | (x + bit < width ? black[x + bit] : 0u);
    out[x >> 3] = static_cast<std::uint8_t>(byte);
  }
}

}  // namespace

MonoBitmap FloydSteinberg(const GreyImage& grey) {
  MonoBitmap mono(grey.width, grey.height);
  if (grey.width == 0) return mono;
  std::vector<int> above(static_cast<std::size_t>(grey.width), 0), below(above.size(), 0);
  std::vector<std::uint8_t> black(above.size());
  for (int y = 0; y < grey.height; ++y) {
    // Rows are walked alternately left to right and right to left, so no drift builds up
    // towards one side.
    if (y % 2 == 0)
      DiffuseRow<1>(grey.Row(y), above.data(), below.data(), black.data(), grey.width);
    else
      DiffuseRow<-1>(grey.Row(y), above.data(), below.data(), black.data(), grey.width);
    above.swap(below);
    PackRow(black.data(), grey.width, mono.Row(y));
  }
  return mono;
}

}  // namespace dovra::image
