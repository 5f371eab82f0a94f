/*
 * Decodes ESC/POS picture commands: GS v 0 raster images and the GS ( L and GS 8 L graphics
 * functions. Measure functions tell the decoder how many bytes a command takes, so handlers can
 * read the bytes by position. Defined graphics live in the decoder's StoredGraphics map under the
 * key kc1 × 256 + kc2. Define, delete and print share this map, and its total size stays within
 * kStoredGraphicsCapacity. A function that is not understood is reported as unknown with its full
 * head.
 */
#include "EscPosPictures.h"

#include <string>

#include <dovrapos/image/EscPosGraphics.h>

#include "Handlers.h"
#include "Heads.h"

namespace dovra::receipt::handlers {

using namespace heads;

namespace {

// m 0 or 48 normal, 1/49 double width, 2/50 double height, 3/51 both.
bool ScaleOf(unsigned char m, int& scaleX, int& scaleY) {
  // Example: m = 50 has bit 0 clear and bit 1 set, giving scaleX 1 and scaleY 2.
  if (m > 3 && (m < 48 || m > 51)) return false;
  scaleX = (m & 1) ? 2 : 1;
  scaleY = (m & 2) ? 2 : 1;
  return true;
}

// Example: kc1 1 and kc2 2 give key 258.
int Key(int kc1, int kc2) { return kc1 * 256 + kc2; }

std::size_t StoredBytes(const TStoredGraphics& stored) {
  std::size_t total = 0;
  for (const auto& [key, picture] : stored) total += picture.bits.size();
  return total;
}

// Define NV graphics, raster format: a kc1 kc2 b xL xH yL yH c d1...dk, monochrome only.
bool DefineGraphics(TDecoder& d, std::string_view p) {
  // After fn come a = 48, then kc1 kc2, b = 1 (one colour), the two size words and c = 49, which
  // makes 9 header bytes and at least one data byte.
  if (p.size() < 10 || Byte(p, 0) != 48 || Byte(p, 3) != 1 || Byte(p, 8) != 49) return false;
  const int width = Word(p, 4), height = Word(p, 6);
  if (width < 1 || width > image::kNvGraphicsMaxWidth || height < 1 ||
      height > image::kNvGraphicsMaxHeight)
    return false;
  image::MonoBitmap picture(width, height);
  // The data must fill the bitmap exactly; any other length is rejected.
  if (p.size() - 9 != picture.bits.size()) return false;
  picture.bits.assign(p.begin() + 9, p.end());
  TStoredGraphics& stored = d.StoredGraphics();
  const int key = Key(Byte(p, 1), Byte(p, 2));
  const auto old = stored.find(key);
  // A replaced picture's bytes count as freed. A definition that would pass capacity is dropped,
  // but the command is still treated as understood.
  const std::size_t freed = old == stored.end() ? 0 : old->second.bits.size();
  if (StoredBytes(stored) - freed + picture.bits.size() <= kStoredGraphicsCapacity)
    stored[key] = std::move(picture);
  return true;
}

// The functions of GS ( L and GS 8 L after their length: m fn parameters.
bool GraphicsFunction(TDecoder& d, std::string_view body) {
  // The body starts with m and fn; m must be 48.
  if (body.size() < 2 || Byte(body, 0) != 48) return false;
  const std::string_view p = body.substr(2);
  switch (Byte(body, 1)) {
    case 65:  // delete all: "CLR"
      if (p != "CLR") return false;
      d.StoredGraphics().clear();
      return true;
    case 66:  // delete kc1 kc2
      if (p.size() != 2) return false;
      d.StoredGraphics().erase(Key(Byte(p, 0), Byte(p, 1)));
      return true;
    case 67:
      return DefineGraphics(d, p);
    case 69: {  // print kc1 kc2 x y
      if (p.size() != 4) return false;
      TLogo logo;
      logo.select = TLogo::TSelect::kKeyCodes;
      logo.keyCode1 = Byte(p, 0);
      logo.keyCode2 = Byte(p, 1);
      logo.scaleX = Byte(p, 2);
      logo.scaleY = Byte(p, 3);
      logo.alignment = d.Out().Alignment();
      const auto found = d.StoredGraphics().find(Key(logo.keyCode1, logo.keyCode2));
      // A key that is not stored still yields a logo block, only without the stored picture.
      if (found != d.StoredGraphics().end()) logo.stored = found->second;
      d.Out().Block(logo);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

std::size_t MeasureRasterImage(std::string_view p) {
  if (p.size() < 5) return TParamLayout::kNeedMore;
  int scaleX, scaleY;
  if (!ScaleOf(Byte(p, 0), scaleX, scaleY)) return TParamLayout::kInvalid;
  // The total is the row byte count times the row count. Example: 2 bytes per row and 3 rows take
  // 5 + 6 = 11 bytes.
  const std::size_t total =
      5 + static_cast<std::size_t>(Word(p, 1)) * static_cast<std::size_t>(Word(p, 3));
  return p.size() >= total ? total : TParamLayout::kNeedMore;
}

void RasterImage(TDecoder& d, std::string_view p) {
  const int rowBytes = Word(p, 1), rows = Word(p, 3);
  // A zero width or height prints nothing, and the command is still consumed.
  if (rowBytes == 0 || rows == 0) return;
  TPicture picture;
  ScaleOf(Byte(p, 0), picture.scaleX, picture.scaleY);
  // Each row byte holds 8 dots, so 2 row bytes make 16 dots across.
  picture.dots = image::MonoBitmap(rowBytes * 8, rows);
  picture.dots.bits.assign(p.begin() + 5, p.end());
  picture.alignment = d.Out().Alignment();
  d.Out().Picture(std::move(picture));
}

void Graphics(TDecoder& d, std::string_view p) {
  // p begins with the two length bytes pL pH, so the function starts at offset 2.
  if (!GraphicsFunction(d, p.substr(2))) d.Unknown(Gs("(L") + std::string(p));
}

std::size_t MeasureLongGraphics(std::string_view p) {
  if (p.size() < 4) return TParamLayout::kNeedMore;
  const std::size_t total = 4 + static_cast<std::size_t>(Word(p, 0)) +
                            (static_cast<std::size_t>(Word(p, 2)) << 16);
  return p.size() >= total ? total : TParamLayout::kNeedMore;
}

void LongGraphics(TDecoder& d, std::string_view p) {
  // The four length bytes come first, so the function starts at offset 4.
  if (!GraphicsFunction(d, p.substr(4))) d.Unknown(Gs("8L") + std::string(p));
}

}  // namespace dovra::receipt::handlers
