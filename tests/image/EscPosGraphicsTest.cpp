#include <gtest/gtest.h>

#include <string>

#include <dovrapos/image/EscPosGraphics.h>
#include <dovrapos/image/ImageErrors.h>

namespace dovra::image {
namespace {

using namespace std::string_literals;

// A picture whose every row differs from its neighbours, so a band that repeats, skips or
// reorders rows shows.
MonoBitmap Numbered(int width, int height) {
  MonoBitmap m(width, height);
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < m.BytesPerRow(); ++i) m.Row(y)[i] = static_cast<std::uint8_t>(y * 7 + i);
  // Keep the bits past the width clear, as every picture has them.
  if (width % 8 != 0)
    for (int y = 0; y < height; ++y) m.Row(y)[m.BytesPerRow() - 1] &= static_cast<std::uint8_t>(0xFF << (8 - width % 8));
  return m;
}

std::string Le16(int v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }

// GS v 0 splits a tall picture into bands, each with its own header, the rows in order.
TEST(RasterImageCommand, TallPicturesGoInBands) {
  struct Case {
    int height, band;
    std::vector<int> bands;
  };
  const Case cases[] = {
      {600, 255, {255, 255, 90}},
      {510, 255, {255, 255}},
      {24, 255, {24}},
      {50, 24, {24, 24, 2}},
  };
  const MonoBitmap all = Numbered(20, 600);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " rows in bands of " + std::to_string(c.band));
    MonoBitmap picture(20, c.height);
    picture.bits.assign(all.bits.begin(), all.bits.begin() + 3 * c.height);
    std::string expected;
    int row = 0;
    for (const int rows : c.bands) {
      expected += "\x1D\x76\x30\x00"s + Le16(3) + Le16(rows);
      expected.append(reinterpret_cast<const char*>(picture.Row(row)), std::size_t(3 * rows));
      row += rows;
    }
    EXPECT_EQ(RasterImageCommand(picture, c.band), expected);
  }
  EXPECT_EQ(RasterImageCommand(MonoBitmap()), "");
}

// Placed on a line, a picture gets white dots in front of it (and after it) so that its dots
// land at the left, in the middle or at the right of the line, whatever the bit offset.
TEST(PlaceOnLine, PadsThePictureToTheLine) {
  struct Case {
    int width, line;
    TPicturePlacement placement;
    int left;
  };
  const Case cases[] = {
      {16, 40, TPicturePlacement::Left, 0},    {16, 40, TPicturePlacement::Centre, 12},
      {16, 40, TPicturePlacement::Right, 24},  {13, 576, TPicturePlacement::Centre, 281},
      {13, 576, TPicturePlacement::Right, 563}, {570, 576, TPicturePlacement::Centre, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " on " + std::to_string(c.line) + " from " + std::to_string(c.left));
    const MonoBitmap picture = Numbered(c.width, 5);
    const MonoBitmap placed = PlaceOnLine(picture, c.line, c.placement);
    ASSERT_EQ(placed.width, c.line);
    ASSERT_EQ(placed.height, 5);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < c.line; ++x) {
        const bool inside = x >= c.left && x < c.left + c.width;
        ASSERT_EQ(placed.Black(x, y), inside && picture.Black(x - c.left, y)) << x << "," << y;
      }
  }
  const MonoBitmap full = Numbered(576, 3);
  EXPECT_EQ(PlaceOnLine(full, 576, TPicturePlacement::Centre), full);
  EXPECT_EQ(PlaceOnLine(full, 384, TPicturePlacement::Right), full);
}

TEST(NvGraphics, DefineInShortAndLongForm) {
  // 16 x 2: 4 bytes of dots, parameter count 11 + 4.
  MonoBitmap small(16, 2);
  small.bits = {0x80, 0x01, 0xF0, 0x0F};
  EXPECT_EQ(DefineNvGraphicsCommand(small, 0x20, 0x7E),
            "\x1D\x28\x4C\x0F\x00\x30\x43\x30\x20\x7E\x01\x10\x00\x02\x00\x31\x80\x01\xF0\x0F"s);

  // 8192 x 63 (64,512 bytes) still fits the two-byte count; 8192 x 64 (65,536) needs GS 8 L.
  const MonoBitmap fits = Numbered(8192, 63);
  const std::string shortForm = DefineNvGraphicsCommand(fits, '1', '2');
  EXPECT_EQ(shortForm.substr(0, 16), "\x1D\x28\x4C"s + Le16(64523) + "\x30\x43\x30\x31\x32\x01"s +
                                         Le16(8192) + Le16(63) + "\x31"s);
  EXPECT_EQ(shortForm.substr(16), std::string(fits.bits.begin(), fits.bits.end()));

  const MonoBitmap big = Numbered(8192, 64);
  const std::string longForm = DefineNvGraphicsCommand(big, '1', '2');
  EXPECT_EQ(longForm.substr(0, 18), "\x1D\x38\x4C\x0B\x00\x01\x00\x30\x43\x30\x31\x32\x01"s +
                                        Le16(8192) + Le16(64) + "\x31"s);
  EXPECT_EQ(longForm.size(), 18u + 65536u);
}

TEST(NvGraphics, DeleteByKeyCodes) {
  EXPECT_EQ(DeleteNvGraphicsCommand('A', '0'), "\x1D\x28\x4C\x04\x00\x30\x42\x41\x30"s);
}

TEST(NvGraphics, RefusesBadKeyCodesAndOversizedPictures) {
  const MonoBitmap small(8, 8);
  for (const auto& [kc1, kc2] : {std::pair{31, 32}, {32, 127}, {0, 0}, {48, 256}}) {
    SCOPED_TRACE(std::to_string(kc1) + " " + std::to_string(kc2));
    try {
      DefineNvGraphicsCommand(small, kc1, kc2);
      ADD_FAILURE() << "no error";
    } catch (const EDovraImageException& e) {
      EXPECT_EQ(e.Kind(), TImageErrorKind::BadKeyCode);
    }
    EXPECT_THROW(DeleteNvGraphicsCommand(kc1, kc2), EDovraImageException);
  }
  for (const MonoBitmap& tooBig : {MonoBitmap(8193, 1), MonoBitmap(8, 2305)}) {
    try {
      DefineNvGraphicsCommand(tooBig, 32, 32);
      ADD_FAILURE() << "no error";
    } catch (const EDovraImageException& e) {
      EXPECT_EQ(e.Kind(), TImageErrorKind::TooLarge);
      EXPECT_NE(e.Message().find("8192 x 2304"), std::string::npos) << e.Message();
    }
  }
}

}  // namespace
}  // namespace dovra::image
