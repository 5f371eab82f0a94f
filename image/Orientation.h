// Which way up a picture is meant to be seen: cameras store photographs as the sensor read
// them and write the turn in the file's Exif data (orientation 1 to 8, 1 = as stored).
#pragma once

#include <cstddef>
#include <cstdint>

#include "GreyImage.h"

namespace dovra::image {

// The orientation written in an Exif block (the contents of a JPEG APP1 segment, starting with
// "Exif\0\0"); 1 when there is none or the block is damaged.
int ExifOrientation(const std::uint8_t* block, std::size_t size);

// True for the orientations that turn the picture a quarter, so its width is its stored height.
constexpr bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// The stored picture turned and mirrored as `orientation` says.
GreyImage Orient(const GreyImage& stored, int orientation);

}  // namespace dovra::image
