// A decoded picture handed over one row at a time, as grey levels laid over white.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace dovra::image {

class GreyRowSource {
 public:
  virtual ~GreyRowSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Fills row[0, Width()) with the next row, 0 = black to 255 = white, transparency already
  // laid over white. Raises EDovraImageException when the data is damaged or cut short.
  virtual void ReadRow(std::uint8_t* row) = 0;
  // How the rows are to be turned to be seen the right way up (Exif orientation, 1 = as read).
  virtual int Orientation() const { return 1; }
};

// Decoders of the two formats, reading from `file` (positioned at its start; it stays the
// caller's). `name` is the file's name for error messages. `wantedWidth` (the width the picture
// is wanted at, the right way up) lets a decoder that can scale for free while decoding (JPEG)
// come closer to it, never below it.
std::unique_ptr<GreyRowSource> OpenPng(std::FILE* file, const std::string& name);
std::unique_ptr<GreyRowSource> OpenJpeg(std::FILE* file, const std::string& name, int wantedWidth);

// Grey level of a colour (ITU-R BT.601 weights); pure black and pure white stay 0 and 255.
inline std::uint8_t Luminance(unsigned r, unsigned g, unsigned b) {
  return static_cast<std::uint8_t>((77 * r + 150 * g + 29 * b + 128) >> 8);
}

// Grey level g with opacity a (0 transparent .. 255 opaque) laid over white.
inline std::uint8_t OverWhite(unsigned g, unsigned a) {
  return static_cast<std::uint8_t>((g * a + 255 * (255 - a) + 127) / 255);
}

}  // namespace dovra::image
