// Pictures for receipt printers: PNG and JPEG files turned into one bit per dot, and the
// printer commands that print or store them.
// This header: the one-bit picture every printer command is built from.
#pragma once

#include <cstdint>
#include <vector>

namespace dovra::image {

// A picture of Width x Height dots, one bit per dot. Rows are BytesPerRow() bytes, the leftmost
// dot in the most significant bit of the first byte, 1 = black (printed); the bits past Width
// in a row's last byte are 0.
struct MonoBitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bits;

  MonoBitmap() = default;
  MonoBitmap(int w, int h)
      : width(w), height(h), bits(static_cast<std::size_t>(BytesPerRow(w)) * static_cast<std::size_t>(h)) {}

  static int BytesPerRow(int w) { return (w + 7) / 8; }
  int BytesPerRow() const { return BytesPerRow(width); }

  const std::uint8_t* Row(int y) const { return bits.data() + static_cast<std::size_t>(y) * BytesPerRow(); }
  std::uint8_t* Row(int y) { return bits.data() + static_cast<std::size_t>(y) * BytesPerRow(); }

  bool Black(int x, int y) const { return (Row(y)[x / 8] >> (7 - x % 8)) & 1; }
  void SetBlack(int x, int y) { Row(y)[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8)); }

  bool operator==(const MonoBitmap&) const = default;
};

}  // namespace dovra::image
