// Pictures for receipt printers. This header: reading a PNG or JPEG file into a one-bit picture
// that fits the paper.
#pragma once

#include <string>
#include <string_view>

#include <dovrapos/image/MonoBitmap.h>

namespace dovra::image {

// The normal font is 12 dots wide: 48 columns (80 mm paper) make a 576-dot line, 32 columns
// (58 mm paper) a 384-dot one.
constexpr int kDotsPerNormalColumn = 12;
constexpr int PaperWidthDots(int normalColumns) { return normalColumns * kDotsPerNormalColumn; }

// What is decoded at all: a file whose picture is wider or taller than kMaxSourceSide is
// refused before any of its data is read, and so is one that would come out taller than
// kMaxPictureHeight dots (about 2 m of paper) once scaled to the line.
constexpr int kMaxSourceSide = 30000;
constexpr int kMaxPictureHeight = 16384;

// Reads a PNG or JPEG file (told apart by their contents, not by the name) and returns it as the
// printer prints it:
// - scaled down, keeping its proportions, to maxWidthDots when it is wider (never enlarged);
// - turned the right way up when a JPEG says so (the Exif orientation cameras write);
// - transparent parts laid over white;
// - one bit per dot: a picture made only of pure black and pure white is cut by threshold, so
//   lines and letters stay sharp; any other is Floyd-Steinberg dithered.
// Memory stays bounded whatever the file: the picture is scaled row by row as it is decoded,
// so only the scaled result and a few rows are held (an interlaced PNG, which cannot be read by
// rows, is held whole only up to kMaxInterlacedBytes).
// Raises EDovraImageException naming the file when it is missing, unreadable, not a PNG or
// JPEG, damaged, cut short or too large.
MonoBitmap LoadPicture(const std::string& path, int maxWidthDots);

// The same for the contents of a file held in memory; `name` is what the error messages call it.
MonoBitmap DecodePicture(std::string_view fileBytes, const std::string& name, int maxWidthDots);

constexpr long long kMaxInterlacedBytes = 64LL << 20;

}  // namespace dovra::image
