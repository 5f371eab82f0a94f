/*
 * Finds the orientation tag in an Exif block by walking its first TIFF directory in the block's
 * own byte order, then turns and mirrors a grey image to match. Every read past the fixed 8-byte
 * TIFF header goes through Has, so a damaged offset or entry count returns 1 instead of reading
 * beyond the block.
 */
#include "Orientation.h"

#include <cstring>

namespace dovra::image {

namespace {

// Reads the TIFF structure inside the block in its own byte order, never past its end.
class TiffReader {
 public:
  TiffReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool BigEndian() const { return data_[0] == 'M'; }
  // Written as a subtraction, so a huge offset taken from the file cannot wrap at + bytes around
  // and pass the check.
  bool Has(std::size_t at, std::size_t bytes) const { return at <= size_ && bytes <= size_ - at; }
  unsigned U16(std::size_t at) const {
    return BigEndian() ? (data_[at] << 8) | data_[at + 1] : data_[at] | (data_[at + 1] << 8);
  }
  std::uint32_t U32(std::size_t at) const {
    return BigEndian() ? (std::uint32_t(U16(at)) << 16) | U16(at + 2)
                       : U16(at) | (std::uint32_t(U16(at + 2)) << 16);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace

int ExifOrientation(const std::uint8_t* block, std::size_t size) {
  constexpr std::size_t kHeader = 6;  // "Exif\0\0"
  // This length check also covers the unchecked reads of the byte order, the 42 and the directory
  // offset.
  if (size < kHeader + 8 || std::memcmp(block, "Exif\0\0", kHeader) != 0) return 1;
  const TiffReader tiff(block + kHeader, size - kHeader);
  const std::uint8_t* order = block + kHeader;
  if (!((order[0] == 'I' && order[1] == 'I') || (order[0] == 'M' && order[1] == 'M')) ||
      tiff.U16(2) != 42)
    return 1;
  // The offset counts from the start of the TIFF header, just past "Exif\0\0".
  const std::size_t directory = tiff.U32(4);
  if (!tiff.Has(directory, 2)) return 1;
  const unsigned entries = tiff.U16(directory);
  for (unsigned i = 0; i < entries; ++i) {
    // Each entry is 12 bytes: tag, type, count, then a 4-byte value field. A SHORT value sits in
    // its first two bytes in either byte order.
    const std::size_t entry = directory + 2 + std::size_t{i} * 12;
    if (!tiff.Has(entry, 12)) return 1;
    constexpr unsigned kOrientationTag = 0x0112, kShort = 3;
    if (tiff.U16(entry) != kOrientationTag) continue;
    const unsigned value = tiff.U16(entry + 8);
    // The first orientation entry decides the result. A type other than SHORT, or a value outside
    // 1..8, gives 1.
    return tiff.U16(entry + 2) == kShort && value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

GreyImage Orient(const GreyImage& stored, int orientation) {
  // Orientation 1 and unknown values return a copy as stored.
  if (orientation < 2 || orientation > 8) return stored;
  const int w = stored.width, h = stored.height;
  GreyImage seen = SwapsSides(orientation) ? GreyImage(h, w) : GreyImage(w, h);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = stored.Row(y);
    for (int x = 0; x < w; ++x) {
      int sx = x, sy = y;  // where the stored dot (x, y) is seen
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x; sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y; sy = x; break;
        // Orientation 6, with w = 4 and h = 3: the stored dot (0, 0) is seen at (2, 0), in a
        // picture 3 wide and 4 tall.
        case 6: sx = h - 1 - y; sy = x; break;
        case 7: sx = h - 1 - y; sy = w - 1 - x; break;
        case 8: sx = y; sy = w - 1 - x; break;
      }
      seen.Row(sy)[sx] = row[x];
    }
  }
  return seen;
}

}  // namespace dovra::image
