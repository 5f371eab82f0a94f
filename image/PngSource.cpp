// PNG pictures through libpng, read row by row.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include <dovrapos/image/PictureLoader.h>

#include "GreyRowSource.h"
#include "PictureErrors.h"

namespace dovra::image {

namespace {

// libpng reports errors by a jump back into the frame that called it. The jump lands only in
// the small functions below, which hold nothing that needs destroying; the C++ side turns a
// failed call into an exception.
struct PngError {
  char message[200] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(error->message, sizeof error->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

bool ReadInfo(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  return true;
}

// Asks libpng for 8-bit grey, grey + alpha, RGB or RGBA, whatever the file holds.
bool SetUpTransforms(png_structp png, png_infop info, bool interlaced) {
  if (setjmp(png_jmpbuf(png))) return false;
  const png_byte colour = png_get_color_type(png, info);
  if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (interlaced) png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool ReadOneRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

bool ReadWholeImage(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

// libpng's reader and its picture information, destroyed together.
struct PngReader {
  explicit PngReader(PngError* error)
      : png(png_create_read_struct(PNG_LIBPNG_VER_STRING, error, OnPngError, OnPngWarning)),
        info(png != nullptr ? png_create_info_struct(png) : nullptr) {}
  ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  png_structp png;
  png_infop info;
};

class PngSource : public GreyRowSource {
 public:
  PngSource(std::FILE* file, const std::string& name) : name_(name), reader_(&error_) {
    if (png_ == nullptr || info_ == nullptr)
      RaisePictureError(TImageErrorKind::TooLarge, name_, "sem memória para o decodificador");
    // The size is checked below with a message of our own, so libpng's limit on it is lifted;
    // text and other side chunks are skipped, and this bounds what libpng keeps of them.
    png_set_user_limits(png_, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_malloc_max(png_, 8 << 20);
    png_init_io(png_, file);
    if (!ReadInfo(png_, info_)) Fail();

    const long long width = png_get_image_width(png_, info_);
    const long long height = png_get_image_height(png_, info_);
    CheckDeclaredSize(name_, width, height);
    const bool interlaced = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
    if (!SetUpTransforms(png_, info_, interlaced)) Fail();
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    channels_ = png_get_channels(png_, info_);
    rowBytes_ = png_get_rowbytes(png_, info_);
    const std::size_t rowBytes = rowBytes_;

    if (!interlaced) {
      row_.resize(rowBytes);
      return;
    }
    // The passes of an interlaced picture fill every row several times: it is read whole.
    if (static_cast<long long>(rowBytes) * height > kMaxInterlacedBytes)
      RaisePictureError(TImageErrorKind::TooLarge, name_,
                        "PNG entrelaçado de " + std::to_string(width) + " x " +
                            std::to_string(height) + " pontos (salve-o sem entrelaçamento)");
    whole_.resize(rowBytes * static_cast<std::size_t>(height));
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = whole_.data() + y * rowBytes;
    if (!ReadWholeImage(png_, rows.data())) Fail();
  }

  int Width() const override { return width_; }
  int Height() const override { return height_; }

  void ReadRow(std::uint8_t* out) override {
    const png_byte* in;
    if (whole_.empty()) {
      if (!ReadOneRow(png_, row_.data())) Fail();
      in = row_.data();
    } else {
      in = whole_.data() + static_cast<std::size_t>(nextRow_++) * rowBytes_;
    }
    ToGrey(in, out);
  }

 private:
  void ToGrey(const png_byte* in, std::uint8_t* out) const {
    const int w = width_;
    switch (channels_) {
      case 1:
        std::memcpy(out, in, static_cast<std::size_t>(w));
        break;
      case 2:
        for (int x = 0; x < w; ++x, in += 2) out[x] = OverWhite(in[0], in[1]);
        break;
      case 3:
        for (int x = 0; x < w; ++x, in += 3) out[x] = Luminance(in[0], in[1], in[2]);
        break;
      default:
        for (int x = 0; x < w; ++x, in += 4) out[x] = OverWhite(Luminance(in[0], in[1], in[2]), in[3]);
        break;
    }
  }

  [[noreturn]] void Fail() const {
    const bool memory = std::strstr(error_.message, "memory") != nullptr;
    RaisePictureError(memory ? TImageErrorKind::TooLarge : TImageErrorKind::Corrupt, name_,
                      error_.message);
  }

  std::string name_;
  PngError error_;
  PngReader reader_;
  png_structp png_ = reader_.png;
  png_infop info_ = reader_.info;
  int width_ = 0;
  int height_ = 0;
  int channels_ = 1;
  std::size_t rowBytes_ = 0;
  std::vector<png_byte> row_;
  std::vector<png_byte> whole_;
  int nextRow_ = 0;
};

}  // namespace

std::unique_ptr<GreyRowSource> OpenPng(std::FILE* file, const std::string& name) {
  return std::make_unique<PngSource>(file, name);
}

}  // namespace dovra::image
