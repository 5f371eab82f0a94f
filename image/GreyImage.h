// A picture of grey levels, 0 = black to 255 = white, one byte per dot, row after row.
#pragma once

#include <cstdint>
#include <vector>

namespace dovra::image {

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> dots;

  GreyImage() = default;
  GreyImage(int w, int h)
      : width(w), height(h), dots(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 255) {}
  std::uint8_t* Row(int y) { return dots.data() + static_cast<std::size_t>(y) * width; }
  const std::uint8_t* Row(int y) const { return dots.data() + static_cast<std::size_t>(y) * width; }
};

}  // namespace dovra::image
