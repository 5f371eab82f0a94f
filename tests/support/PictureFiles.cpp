/*
 * Builds PNG and JPEG files in memory from a callback that gives each dot's grey level and
 * opacity. EncodePng turns those dots into rows in the layout asked for, collecting a palette
 * along the way for the palette layouts, and hands the rows to libpng, whose output PngWriter
 * appends to a string. PngDeclaringSize encodes a one-dot PNG and then rewrites the header's size
 * and CRC by hand. EncodePng1Bit skips the dot callback and streams packed rows. EncodeJpeg does
 * the same work through libjpeg, optionally adding an Exif orientation marker.
 */
#include "tests/support/PictureFiles.h"

#include <stdio.h>

#include <jpeglib.h>
#include <png.h>

#include <map>
#include <stdexcept>
#include <vector>

namespace dovra::testing {

namespace {

// Owns a libpng write struct and its info struct. The write function Append adds every byte libpng
// emits to `out`, so `out` is the whole encoded file once writing ends. Compression level 1
// favours speed, and the output is still a valid PNG.
struct PngWriter {
  PngWriter() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    info = png_create_info_struct(png);
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_compression_level(png, 1);
  }
  ~PngWriter() { png_destroy_write_struct(&png, &info); }
  static void Append(png_structp p, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), size);
  }
  png_structp png;
  png_infop info;
  std::string out;
};

// Writes an 8-bit value as a 16-bit sample by repeating the byte, so 0x80 becomes 0x8080 and 255
// becomes 65535, the top of the 16-bit range.
void Put16(std::vector<png_byte>& row, unsigned v) {
  row.push_back(static_cast<png_byte>(v));  // the high byte: 8-bit value spread to 16 bits
  row.push_back(static_cast<png_byte>(v));
}

}  // namespace

const std::uint8_t kPattern16x8[8][2] = {
    {0x80, 0x01}, {0xFF, 0x00}, {0x00, 0xFF}, {0xAA, 0x55},
    {0x0F, 0xF0}, {0x12, 0x34}, {0xC3, 0x3C}, {0xFE, 0x7F},
};

// x / 8 picks the byte and 7 - x % 8 picks the bit within it, so x = 10 reads byte 1, bit 5.
bool Pattern16x8Black(int x, int y) { return (kPattern16x8[y][x / 8] >> (7 - x % 8)) & 1; }

GreyDot Pattern16x8Dot(int x, int y, bool transparentWhite) {
  if (Pattern16x8Black(x, y)) return {0, 255};
  return transparentWhite ? GreyDot{0, 0} : GreyDot{255, 255};
}

// A value outside the enum falls through the switch and gets "?".
const char* NameOf(PngLayout layout) {
  switch (layout) {
    case PngLayout::Grey1: return "Grey1";
    case PngLayout::Grey8: return "Grey8";
    case PngLayout::Grey16: return "Grey16";
    case PngLayout::GreyAlpha8: return "GreyAlpha8";
    case PngLayout::Rgb8: return "Rgb8";
    case PngLayout::Rgba8: return "Rgba8";
    case PngLayout::Rgba16: return "Rgba16";
    case PngLayout::Palette8: return "Palette8";
    case PngLayout::PaletteAlpha8: return "PaletteAlpha8";
  }
  return "?";
}

std::string EncodePng(int width, int height, PngLayout layout, const DotAt& dot, bool interlaced) {
  PngWriter w;
  int colour = PNG_COLOR_TYPE_GRAY;
  int depth = 8;
  switch (layout) {
    case PngLayout::Grey1: depth = 1; break;
    case PngLayout::Grey8: break;
    case PngLayout::Grey16: depth = 16; break;
    case PngLayout::GreyAlpha8: colour = PNG_COLOR_TYPE_GRAY_ALPHA; break;
    case PngLayout::Rgb8: colour = PNG_COLOR_TYPE_RGB; break;
    case PngLayout::Rgba8: colour = PNG_COLOR_TYPE_RGB_ALPHA; break;
    case PngLayout::Rgba16: colour = PNG_COLOR_TYPE_RGB_ALPHA; depth = 16; break;
    case PngLayout::Palette8:
    case PngLayout::PaletteAlpha8: colour = PNG_COLOR_TYPE_PALETTE; break;
  }
  // The palette layouts: one entry per different dot, in the order they are met.
  std::map<std::pair<int, int>, int> index;
  std::vector<png_color> palette;
  std::vector<png_byte> alphas;
  // Every row must outlive png_write_png, because png_set_rows only stores pointers to them.
  std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::vector<png_byte>& row = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      const GreyDot d = dot(x, y);
      const unsigned g = d.grey;
      const unsigned a = d.alpha;
      switch (layout) {
        case PngLayout::Grey1:
          // One bit per dot, packed from the most significant bit. A fresh zero byte starts at
          // every eighth dot, and a grey of 128 or more sets the bit (white), so x = 9 sets 0x40
          // in the row's second byte. Opacity is dropped.
          if (x % 8 == 0) row.push_back(0);
          if (g >= 128) row.back() |= static_cast<png_byte>(0x80 >> (x % 8));
          break;
        case PngLayout::Grey8: row.push_back(static_cast<png_byte>(g)); break;
        case PngLayout::Grey16: Put16(row, g); break;
        case PngLayout::GreyAlpha8: row.insert(row.end(), {png_byte(g), png_byte(a)}); break;
        case PngLayout::Rgb8: row.insert(row.end(), {png_byte(g), png_byte(g), png_byte(g)}); break;
        case PngLayout::Rgba8:
          row.insert(row.end(), {png_byte(g), png_byte(g), png_byte(g), png_byte(a)});
          break;
        case PngLayout::Rgba16:
          for (unsigned v : {g, g, g, a}) Put16(row, v);
          break;
        case PngLayout::Palette8:
        case PngLayout::PaletteAlpha8: {
          // Palette8 keys every dot as opaque, so dots that differ only in alpha share an entry. A
          // 257th distinct key throws before the palette can pass 256 entries.
          const auto key = std::make_pair(int(g), layout == PngLayout::Palette8 ? 255 : int(a));
          auto found = index.find(key);
          if (found == index.end()) {
            if (palette.size() == 256) throw std::invalid_argument("more than 256 colours");
            found = index.emplace(key, int(palette.size())).first;
            palette.push_back(png_color{png_byte(g), png_byte(g), png_byte(g)});
            alphas.push_back(png_byte(key.second));
          }
          row.push_back(static_cast<png_byte>(found->second));
          break;
        }
      }
    }
  }
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               depth, colour, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (colour == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(w.png, w.info, palette.data(), static_cast<int>(palette.size()));
    // The transparency chunk is added only for PaletteAlpha8. It holds one alpha per palette
    // entry, in the palette's order.
    if (layout == PngLayout::PaletteAlpha8)
      png_set_tRNS(w.png, w.info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_set_rows(w.png, w.info, pointers.data());
  png_write_png(w.png, w.info, PNG_TRANSFORM_IDENTITY, nullptr);
  return w.out;
}

std::string PngDeclaringSize(int width, int height) {
  // Starts from a valid 1 x 1 grey file, so after patching, the declared size no longer matches
  // the single row of data that follows.
  std::string png = EncodePng(1, 1, PngLayout::Grey8, [](int, int) { return GreyDot{}; });
  // IHDR's data starts at byte 16: width and height, 4 bytes each, big-endian; the chunk's CRC
  // (bytes 29 to 32) covers "IHDR" and the data, and is redone here.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>((width >> (24 - 8 * i)) & 0xFF);
    png[20 + i] = static_cast<char>((height >> (24 - 8 * i)) & 0xFF);
  }
  // Bitwise CRC-32 as PNG computes it, over bytes 12 to 28: the chunk type and its 13 data bytes.
  // 0u - (crc & 1u) is all ones when the low bit is set, so the polynomial is applied only then.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 12; i < 12 + 4 + 13; ++i) {
    crc ^= static_cast<std::uint8_t>(png[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
  return png;
}

std::string EncodePng1Bit(int width, int height,
                          const std::function<void(int y, std::uint8_t* row)>& fill) {
  // Rows are written one at a time, so memory holds a single row of (width + 7) / 8 bytes, which
  // is 2 for a width of 10. The buffer is reused without clearing, so fill must set every byte of
  // each row.
  PngWriter w;
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w.png, w.info);
  std::vector<std::uint8_t> row(static_cast<std::size_t>((width + 7) / 8));
  for (int y = 0; y < height; ++y) {
    fill(y, row.data());
    png_write_row(w.png, row.data());
  }
  png_write_end(w.png, nullptr);
  return w.out;
}

std::string EncodeJpeg(int width, int height, const DotAt& dot, int quality, int components,
                       int exifOrientation, bool exifBigEndian) {
  // Errors go through libjpeg's standard manager. jpeg_mem_dest lets libjpeg allocate `buffer` and
  // set `size` to the length once compression finishes.
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  // in_color_space must be set before jpeg_set_defaults, which picks the stored colour space from
  // it; with RGB input, libjpeg stores YCbCr.
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  // The marker is written after jpeg_start_compress and before any scanline, the point at which
  // libjpeg accepts extra markers.
  if (exifOrientation != 0) {
    // "Exif", the TIFF header, and one directory with one entry: orientation, a SHORT.
    const bool be = exifBigEndian;
    // u16 and u32 write values in the byte order the TIFF header names: "MM" for big-endian, "II"
    // for little-endian.
    auto u16 = [be](unsigned v) {
      return be ? std::string{char(v >> 8), char(v & 0xFF)} : std::string{char(v & 0xFF), char(v >> 8)};
    };
    auto u32 = [&](unsigned v) { return be ? u16(v >> 16) + u16(v & 0xFFFF) : u16(v & 0xFFFF) + u16(v >> 16); };
    // After 42 comes the first directory's offset, 8, counted from the TIFF header. Then one
    // entry: tag 0x0112, type 3, count 1, its value in the first two of four bytes with u16(0) as
    // padding. Last comes 0 as the next directory's offset.
    const std::string block = std::string("Exif\0\0", 6) + (be ? "MM" : "II") + u16(42) + u32(8) + u16(1) +
                              u16(0x0112) + u16(3) + u32(1) + u16(unsigned(exifOrientation)) + u16(0) + u32(0);
    jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(block.data()),
                      static_cast<unsigned>(block.size()));
  }
  // Each dot's grey level is repeated in every component, so a colour JPEG holds equal red, green
  // and blue.
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(components));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const JSAMPLE g = dot(x, y).grey;
      for (int k = 0; k < components; ++k)
        row[static_cast<std::size_t>(x * components + k)] = g;
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&c, &pointer, 1);
  }
  jpeg_finish_compress(&c);
  // The data is copied out before the compressor is destroyed and the libjpeg buffer freed.
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return out;
}

}  // namespace dovra::testing
