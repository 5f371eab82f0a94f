/*
 * Builds ESC/POS byte strings for one-bit pictures: a picture padded to a full printer line,
 * raster print commands cut into bands, and the commands that store or delete a picture in the
 * printer's non-volatile memory. The helpers write counts low byte first and copy packed rows
 * straight out of the bitmap, so the bytes sent keep the bitmap's BytesPerRow layout. Key codes
 * are checked before any bytes are built.
 */
#include <dovrapos/image/EscPosGraphics.h>

#include <algorithm>

#include <dovrapos/image/ImageErrors.h>

namespace dovra::image {

namespace {

// Low byte first, for `bytes` bytes; for example, 600 in two bytes gives 0x58 then 0x02.
void AppendLittleEndian(std::string& out, unsigned long long value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads rows * BytesPerRow bytes in one run starting at Row(firstRow), so the rows must lie back
// to back and firstRow + rows must not pass the picture's height.
void AppendRows(std::string& out, const MonoBitmap& picture, int firstRow, int rows) {
  const std::size_t rowBytes = static_cast<std::size_t>(picture.BytesPerRow());
  out.append(reinterpret_cast<const char*>(picture.Row(firstRow)), rowBytes * static_cast<std::size_t>(rows));
}

// kc1 is checked before kc2, and the first code out of range raises the error.
void CheckKeyCodes(int kc1, int kc2) {
  for (const int kc : {kc1, kc2}) {
    if (kc < kNvKeyCodeMin || kc > kNvKeyCodeMax)
      throw EDovraImageException(TImageErrorKind::BadKeyCode,
                                 "Código de chave do logotipo inválido: " + std::to_string(kc) +
                                     " (use de 32 a 126)");
  }
}

}  // namespace

MonoBitmap PlaceOnLine(const MonoBitmap& picture, int lineDots, TPicturePlacement placement) {
  // A wider picture is returned whole and is never cropped.
  if (picture.width >= lineDots) return picture;
  const int spare = lineDots - picture.width;
  // Centre rounds down. For a 500-dot picture on a 576-dot line, spare is 76 and left is 38, which
  // gives byteShift 4 and bitShift 6.
  const int left = placement == TPicturePlacement::Left     ? 0
                   : placement == TPicturePlacement::Centre ? spare / 2
                                                            : spare;
  // The source bits are ORed in, so the placed rows depend on a new bitmap starting with every bit
  // clear.
  MonoBitmap placed(lineDots, picture.height);
  const int byteShift = left / 8;
  const int bitShift = left % 8;
  const int inBytes = picture.BytesPerRow();
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* in = picture.Row(y);
    std::uint8_t* out = placed.Row(y) + byteShift;
    for (int i = 0; i < inBytes; ++i) {
      // Shifting right moves dots towards the line's right end. With bitShift 6, a byte's top two
      // bits land in out[i] and its low six bits land in the high end of out[i + 1].
      out[i] |= static_cast<std::uint8_t>(in[i] >> bitShift);
      // The bits pushed past this byte go to the next one; past the row's end they are the
      // source's zero padding.
      if (bitShift != 0 && byteShift + i + 1 < placed.BytesPerRow())
        out[i + 1] |= static_cast<std::uint8_t>(in[i] << (8 - bitShift));
    }
  }
  return placed;
}

std::string RasterImageCommand(const MonoBitmap& picture, int bandRows) {
  std::string out;
  if (picture.width <= 0 || picture.height <= 0) return out;
  // A bandRows of zero or less is raised to 1, so the loop always advances and the band count
  // never divides by zero.
  bandRows = std::max(1, bandRows);
  const int rowBytes = picture.BytesPerRow();
  // This is a rounded-up division: a height of 600 with 255-row bands gives 3 bands of 255, 255
  // and 90 rows.
  const int bands = (picture.height + bandRows - 1) / bandRows;
  // Each band's header is 8 bytes: 3 bytes of command, then m, xL xH and yL yH.
  out.reserve(picture.bits.size() + static_cast<std::size_t>(bands) * 8);
  for (int first = 0; first < picture.height; first += bandRows) {
    const int rows = std::min(bandRows, picture.height - first);
    out += "\x1D\x76\x30";
    // m = 0 is appended as a char, because a NUL inside the literal would end the appended text.
    out += '\0';
    AppendLittleEndian(out, static_cast<unsigned>(rowBytes), 2);
    AppendLittleEndian(out, static_cast<unsigned>(rows), 2);
    AppendRows(out, picture, first, rows);
  }
  return out;
}

std::string DefineNvGraphicsCommand(const MonoBitmap& picture, int kc1, int kc2) {
  CheckKeyCodes(kc1, kc2);
  if (picture.width < 1 || picture.height < 1 || picture.width > kNvGraphicsMaxWidth ||
      picture.height > kNvGraphicsMaxHeight)
    throw EDovraImageException(
        TImageErrorKind::TooLarge,
        "Imagem de " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
            " pontos não cabe na memória de logotipos da impressora (máximo " +
            std::to_string(kNvGraphicsMaxWidth) + " x " + std::to_string(kNvGraphicsMaxHeight) + ")");
  // Parameters after the count: m fn a kc1 kc2 b xL xH yL yH c, then the rows.
  const unsigned long long count = 11 + picture.bits.size();
  std::string out;
  out.reserve(picture.bits.size() + 20);
  // For example, 14,400 bytes of bits give a count of 14,411, which uses the short GS ( L form.
  // 100,000 bytes give 100,011, which needs GS 8 L with a four-byte count.
  if (count <= 0xFFFF) {
    out += "\x1D\x28\x4C";
    AppendLittleEndian(out, count, 2);
  } else {
    out += "\x1D\x38\x4C";
    AppendLittleEndian(out, count, 4);
  }
  // m = 0x30, fn = 67 (define), a = 0x30.
  out += "\x30\x43\x30";
  out += static_cast<char>(kc1);
  out += static_cast<char>(kc2);
  // b = 1: the picture has one colour.
  out += '\x01';
  AppendLittleEndian(out, static_cast<unsigned>(picture.width), 2);
  AppendLittleEndian(out, static_cast<unsigned>(picture.height), 2);
  // c = 0x31, the first colour, comes just before the row data.
  out += '\x31';
  AppendRows(out, picture, 0, picture.height);
  return out;
}

std::string DeleteNvGraphicsCommand(int kc1, int kc2) {
  CheckKeyCodes(kc1, kc2);
  // pL = 4, pH = 0. The zero is appended separately because a NUL inside the literal would cut it
  // short.
  std::string out = "\x1D\x28\x4C\x04";
  out += '\0';
  out += "\x30\x42";
  out += static_cast<char>(kc1);
  out += static_cast<char>(kc2);
  return out;
}

}  // namespace dovra::image
