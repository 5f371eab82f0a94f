#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <dovrapos/image/EscPosGraphics.h>
#include <dovrapos/image/ImageErrors.h>
#include <dovrapos/image/PictureLoader.h>

#include "tests/support/PictureFiles.h"
#include "tests/support/TempFolder.h"

namespace dovra::image {
namespace {

using namespace std::string_literals;

using dovra::testing::DotAt;
using dovra::testing::EncodeJpeg;
using dovra::testing::EncodePng;
using dovra::testing::EncodePng1Bit;
using dovra::testing::GreyDot;
using dovra::testing::PngLayout;
using dovra::testing::TempFolderTest;
using dovra::testing::WriteFile;

using dovra::testing::kPattern16x8;
using dovra::testing::PngDeclaringSize;
using dovra::testing::Pattern16x8Black;
using dovra::testing::Pattern16x8Dot;

double BlackShare(const MonoBitmap& m, int x0, int x1, int y0, int y1) {
  int black = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) black += m.Black(x, y);
  return double(black) / double((x1 - x0) * (y1 - y0));
}

class PictureLoaderTest : public TempFolderTest {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder.File(name);
    WriteFile(path, bytes);
    return path;
  }
};

TEST_F(PictureLoaderTest, BlackAndWhitePngGivesExactRasterCommand) {
  const std::string path =
      Write("logo.png", EncodePng(16, 8, PngLayout::Grey1, [](int x, int y) { return Pattern16x8Dot(x, y, false); }));
  const MonoBitmap picture = LoadPicture(path, 576);
  std::string expected = "\x1D\x76\x30\x00\x02\x00\x08\x00"s;
  for (const auto& row : kPattern16x8) expected += {char(row[0]), char(row[1])};
  EXPECT_EQ(RasterImageCommand(picture), expected);
}

// Every way a PNG can hold the same black-and-white picture decodes to the same dots:
// transparency laid over white, 16-bit samples, palettes, interlacing.
TEST_F(PictureLoaderTest, EveryPngLayoutGivesTheSameDots) {
  struct Case {
    PngLayout layout;
    bool transparentWhite;
    bool interlaced;
  };
  const Case cases[] = {
      {PngLayout::Grey1, false, false},        {PngLayout::Grey8, false, false},
      {PngLayout::Grey16, false, false},       {PngLayout::GreyAlpha8, true, false},
      {PngLayout::Rgb8, false, false},         {PngLayout::Rgba8, true, false},
      {PngLayout::Rgba16, true, false},        {PngLayout::Palette8, false, false},
      {PngLayout::PaletteAlpha8, true, false}, {PngLayout::Grey8, false, true},
      {PngLayout::Rgba8, true, true},
  };
  MonoBitmap expected(16, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      if (Pattern16x8Black(x, y)) expected.SetBlack(x, y);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.layout)) + (c.interlaced ? " interlaced" : ""));
    const std::string png = EncodePng(
        16, 8, c.layout, [&](int x, int y) { return Pattern16x8Dot(x, y, c.transparentWhite); }, c.interlaced);
    EXPECT_EQ(DecodePicture(png, "logo.png", 576), expected);
  }
}

// A grey ramp, left (black) to right (white): each band of columns gets black dots in
// proportion to its darkness, from a PNG and from a JPEG alike.
TEST_F(PictureLoaderTest, GreyRampIsDitheredToItsDensity) {
  const DotAt ramp = [](int x, int) { return GreyDot{std::uint8_t(x), 255}; };
  const std::string files[] = {EncodePng(256, 64, PngLayout::Grey8, ramp),
                               EncodeJpeg(256, 64, ramp, 95, 3)};
  for (const std::string& file : files) {
    const MonoBitmap m = DecodePicture(file, "rampa", 576);
    ASSERT_EQ(m.width, 256);
    ASSERT_EQ(m.height, 64);
    for (int band = 0; band < 8; ++band) {
      SCOPED_TRACE("colunas " + std::to_string(band * 32));
      const double expected = 1.0 - (band * 32 + 15.5) / 255.0;
      EXPECT_NEAR(BlackShare(m, band * 32, band * 32 + 32, 0, 64), expected, 0.03);
    }
  }
}

// Uniform grey is dithered, not cut: a threshold would make it all white or all black.
TEST_F(PictureLoaderTest, UniformGreyIsDitheredNotThresholded) {
  const DotAt grey = [](int, int) { return GreyDot{96, 255}; };
  const MonoBitmap m = DecodePicture(EncodePng(64, 64, PngLayout::Grey8, grey), "cinza", 576);
  EXPECT_NEAR(BlackShare(m, 0, 64, 0, 64), 1.0 - 96 / 255.0, 0.02);
}

// A black-and-white picture scaled down is cut by threshold: bars stay solid and a hairline
// that averages to grey does not turn into scattered dots. Every row comes out the same.
TEST_F(PictureLoaderTest, BlackAndWhitePictureStaysSharpWhenScaled) {
  // 1152 wide -> 576: black bars 16 source dots wide every 64, and a 1-dot hairline at 40.
  const DotAt bars = [](int x, int) {
    const bool black = x % 64 < 16 || x % 64 == 40;
    return GreyDot{std::uint8_t(black ? 0 : 255), 255};
  };
  const MonoBitmap m = DecodePicture(EncodePng(1152, 40, PngLayout::Grey1, bars), "barras", 576);
  ASSERT_EQ(m.width, 576);
  ASSERT_EQ(m.height, 20);
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x)
      ASSERT_EQ(m.Black(x, y), x % 32 < 8) << x << "," << y;
}

// Pictures wider than the line are scaled down to it keeping their proportions; narrower ones
// keep their size. The content scales with them: a dark square in the middle stays there.
TEST_F(PictureLoaderTest, ScalingKeepsTheAspectRatio) {
  struct Case {
    int width, height, line;
    bool jpeg;
    int expectedWidth, expectedHeight;
    int exifOrientation = 0;  // 6: a quarter turn, so the stored height is the width
  };
  const Case cases[] = {
      {1152, 600, 576, false, 576, 300}, {2000, 1000, 384, false, 384, 192},
      {577, 577, 576, false, 576, 576},  {100, 50, 576, false, 100, 50},
      {3000, 2, 576, false, 576, 1},     {1200, 900, 576, true, 576, 432},
      {4800, 200, 576, true, 576, 24},   {1200, 700, 576, true, 576, 987, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.jpeg ? " jpeg" : " png"));
    // Black in the middle third both ways, white around it.
    const DotAt square = [&](int x, int y) {
      const bool inside = x >= c.width / 3 && x < 2 * c.width / 3 && y >= c.height / 3 && y < 2 * c.height / 3;
      return GreyDot{std::uint8_t(inside ? 0 : 255), 255};
    };
    const std::string file = c.jpeg ? EncodeJpeg(c.width, c.height, square, 95, 1, c.exifOrientation)
                                    : EncodePng(c.width, c.height, PngLayout::Grey8, square);
    const MonoBitmap m = DecodePicture(file, "foto", c.line);
    EXPECT_EQ(m.width, c.expectedWidth);
    EXPECT_EQ(m.height, c.expectedHeight);
    if (m.height < 6) continue;
    const int w = m.width, h = m.height;
    EXPECT_GT(BlackShare(m, w / 3 + 2, 2 * w / 3 - 2, h / 3 + 2, 2 * h / 3 - 2), 0.97);
    EXPECT_LT(BlackShare(m, 0, w / 3 - 2, 0, h), 0.03);
    EXPECT_LT(BlackShare(m, 2 * w / 3 + 2, w, 0, h), 0.03);
    EXPECT_LT(BlackShare(m, 0, w, 0, h / 3 - 2), 0.03);
  }
}

// The largest block of memory taken while `work` runs, where the sanitizer lets us watch (0
// elsewhere).
std::atomic<bool> watching{false};
std::atomic<std::size_t> largestBlock{0};
#if defined(__SANITIZE_ADDRESS__)
}  // namespace
}  // namespace dovra::image
// The sanitizer's allocation hooks (its header is not shipped with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*onAllocate)(const volatile void*, std::size_t), void (*onRelease)(const volatile void*));
namespace dovra::image {
namespace {
void OnAllocate(const volatile void*, std::size_t size) {
  if (!watching) return;
  std::size_t seen = largestBlock;
  while (size > seen && !largestBlock.compare_exchange_weak(seen, size)) {
  }
}
void OnRelease(const volatile void*) {}
const bool hooked = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnRelease) != 0;
#endif

std::size_t LargestAllocationDuring(const std::function<void()>& work) {
  largestBlock = 0;
  watching = true;
  work();
  watching = false;
  return largestBlock;
}

// Photographs are turned the right way up as their Exif orientation says. The stored picture
// (64 x 40) has a black block at its top-left corner; each orientation puts that corner
// somewhere else and the quarter turns swap the sides.
TEST_F(PictureLoaderTest, JpegIsTurnedAsItsExifOrientationSays) {
  enum Corner { TopLeft, TopRight, BottomRight, BottomLeft };
  const Corner cornerOf[9] = {TopLeft, TopLeft, TopRight, BottomRight, BottomLeft,
                              TopLeft, TopRight, BottomRight, BottomLeft};
  const DotAt block = [](int x, int y) { return GreyDot{std::uint8_t(x < 24 && y < 16 ? 0 : 255), 255}; };
  for (int orientation = 1; orientation <= 8; ++orientation) {
    for (const bool bigEndian : {true, false}) {
      SCOPED_TRACE("orientation " + std::to_string(orientation) + (bigEndian ? " MM" : " II"));
      const MonoBitmap m =
          DecodePicture(EncodeJpeg(64, 40, block, 95, 1, orientation, bigEndian), "foto.jpg", 576);
      const bool swapped = orientation >= 5;
      ASSERT_EQ(m.width, swapped ? 40 : 64);
      ASSERT_EQ(m.height, swapped ? 64 : 40);
      const int bw = swapped ? 16 : 24, bh = swapped ? 24 : 16;  // the block as seen
      const Corner corner = cornerOf[orientation];
      const int x0 = corner == TopRight || corner == BottomRight ? m.width - bw : 0;
      const int y0 = corner == BottomLeft || corner == BottomRight ? m.height - bh : 0;
      EXPECT_GT(BlackShare(m, x0 + 2, x0 + bw - 2, y0 + 2, y0 + bh - 2), 0.97);
      const int blackDots = static_cast<int>(BlackShare(m, 0, m.width, 0, m.height) * m.width * m.height + 0.5);
      EXPECT_NEAR(blackDots, bw * bh, 40);
    }
  }
}

// A picture far bigger than the paper is scaled while it is decoded: a 20,000 x 20,000 PNG
// with its top-left quarter black comes out as 576 x 576 with the same quarter black.
TEST_F(PictureLoaderTest, HugePictureIsScaledWhileDecoding) {
  const int side = 20000;
  const std::string path = Write("enorme.png", EncodePng1Bit(side, side, [&](int y, std::uint8_t* row) {
    const int bytes = side / 8;
    std::memset(row, 0xFF, bytes);
    if (y < side / 2) std::memset(row, 0x00, bytes / 2);
  }));
  const std::size_t largest = LargestAllocationDuring([&] { LoadPicture(path, 576); });
  const MonoBitmap m = LoadPicture(path, 576);
  ASSERT_EQ(m.width, 576);
  ASSERT_EQ(m.height, 576);
  EXPECT_EQ(BlackShare(m, 0, 288, 0, 288), 1.0);
  EXPECT_EQ(BlackShare(m, 288, 576, 0, 576), 0.0);
  EXPECT_EQ(BlackShare(m, 0, 576, 288, 576), 0.0);
  // The whole picture would take 400 MB; rows and the scaled result take well under 1 MB.
  EXPECT_LT(largest, 1u << 20);
}

struct FailureCase {
  const char* what;
  std::string bytes;  // written to the file; "missing" and "folder" write nothing
  TImageErrorKind kind;
  const char* inMessage;
};

std::string Cut(const std::string& bytes, std::size_t keep) { return bytes.substr(0, keep); }

std::string WithByteFlipped(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
  return bytes;
}

// Every refusal names the file and says why; none of them gives a picture.
TEST_F(PictureLoaderTest, BadFilesAreRefusedNamingTheFile) {
  const DotAt noise = [](int x, int y) { return GreyDot{std::uint8_t((x * 37 + y * 91) % 256), 255}; };
  const std::string png = EncodePng(64, 64, PngLayout::Grey8, noise);
  const std::string jpeg = EncodeJpeg(64, 64, noise, 90);
  const FailureCase cases[] = {
      {"missing", "", TImageErrorKind::NotFound, "não encontrado"},
      {"folder", "", TImageErrorKind::Unreadable, "é uma pasta"},
      {"fifo", "", TImageErrorKind::Unreadable, "não é um arquivo comum"},
      {"empty", "", TImageErrorKind::Corrupt, "arquivo vazio"},
      {"text", "isto não é uma imagem\n", TImageErrorKind::Corrupt, "não é uma imagem PNG nem JPEG"},
      {"png cut short", Cut(png, png.size() / 2), TImageErrorKind::Corrupt, "corrompido"},
      {"png damaged data", WithByteFlipped(png, png.size() / 2), TImageErrorKind::Corrupt, "corrompido"},
      {"png header only", Cut(png, 40), TImageErrorKind::Corrupt, "corrompido"},
      {"jpeg cut short", Cut(jpeg, jpeg.size() / 2), TImageErrorKind::Corrupt, "corrompido"},
      {"jpeg header only", Cut(jpeg, 3), TImageErrorKind::Corrupt, "corrompido"},
      {"declared 40000 x 40000", PngDeclaringSize(40000, 40000), TImageErrorKind::TooLarge,
       "40000 x 40000 pontos"},
      {"declared 5000000 wide", PngDeclaringSize(5000000, 10), TImageErrorKind::TooLarge, "grande demais"},
      {"too tall for the paper", EncodePng1Bit(100, 20000, [](int, std::uint8_t* row) { std::fill_n(row, 13, 0xFF); }),
       TImageErrorKind::TooLarge, "20000 pontos de altura"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.File(std::string(c.what) + ".png");
    const std::string what = c.what;
    if (what == "folder") std::filesystem::create_directory(path);
    else if (what == "fifo") ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);  // nobody writes to it
    else if (what != "missing") WriteFile(path, c.bytes);
    try {
      LoadPicture(path, 576);
      ADD_FAILURE() << "no error";
    } catch (const EDovraImageException& e) {
      EXPECT_EQ(e.Kind(), c.kind);
      EXPECT_NE(e.Message().find("\"" + path + "\""), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find(c.inMessage), std::string::npos) << e.Message();
      EXPECT_EQ(e.ClassName(), "EDovraImageException");
    }
  }
}

}  // namespace
}  // namespace dovra::image
