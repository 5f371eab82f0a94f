// JPEG pictures through libjpeg(-turbo), read by scanlines and, for pictures much wider than
// the paper, scaled down by the decoder itself; the Exif orientation is passed on.
#include <stdio.h>  // jpeglib.h needs FILE and size_t declared first

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <vector>

#include "GreyRowSource.h"
#include "Orientation.h"
#include "PictureErrors.h"

namespace dovra::image {

namespace {

// libjpeg reports errors by a jump back into the frame that called it. The jump lands only in
// the small functions below, which hold nothing that needs destroying; the C++ side turns a
// failed call into an exception.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool tooLarge;
};

void OnJpegError(j_common_ptr c) {
  auto* error = reinterpret_cast<JpegError*>(c->err);
  c->err->format_message(c, error->message);
  error->tooLarge = c->err->msg_code == JERR_OUT_OF_MEMORY || c->err->msg_code == JERR_NO_BACKING_STORE;
  std::longjmp(error->jump, 1);
}

// libjpeg only warns about damaged data and goes on with grey or shifted rows; a picture cut
// short or garbled is refused instead.
void OnJpegMessage(j_common_ptr c, int level) {
  if (level >= 0) return;  // trace messages
  switch (c->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
      OnJpegError(c);
      break;
    default:
      break;
  }
}

bool ReadHeader(jpeg_decompress_struct* c, JpegError* error, int* result) {
  if (setjmp(error->jump)) return false;
  jpeg_save_markers(c, JPEG_APP0 + 1, 0xFFFF);  // Exif, for the orientation
  *result = jpeg_read_header(c, TRUE);
  return true;
}

bool Start(jpeg_decompress_struct* c, JpegError* error) {
  if (setjmp(error->jump)) return false;
  jpeg_calc_output_dimensions(c);
  jpeg_start_decompress(c);
  return true;
}

bool ReadScanline(jpeg_decompress_struct* c, JpegError* error, JSAMPROW row) {
  if (setjmp(error->jump)) return false;
  return jpeg_read_scanlines(c, &row, 1) == 1;
}

// The decoder's state, destroyed with it; libjpeg frees its own buffers then.
struct JpegReader {
  JpegReader() {
    c.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    error.manager.emit_message = OnJpegMessage;
    error.message[0] = '\0';
    error.tooLarge = false;
    // Creating the decoder can only fail for a library version mismatch, which cannot happen
    // with the headers we were built against; the jump target is set all the same.
    if (setjmp(error.jump) == 0) {
      jpeg_create_decompress(&c);
      created = true;
    }
  }
  ~JpegReader() {
    if (created) jpeg_destroy_decompress(&c);
  }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;

  jpeg_decompress_struct c{};
  JpegError error{};
  bool created = false;
};

// Libjpeg's memory cap: a progressive picture keeps all its coefficients, and past this
// libjpeg stops with an error instead of taking more.
constexpr long kMaxDecoderMemory = 64L << 20;

class JpegSource : public GreyRowSource {
 public:
  JpegSource(std::FILE* file, const std::string& name, int wantedWidth) : name_(name) {
    jpeg_decompress_struct& c = reader_.c;
    if (!reader_.created) Fail();
    c.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_stdio_src(&c, file);
    int header = 0;
    if (!ReadHeader(&c, &reader_.error, &header)) Fail();
    if (header != JPEG_HEADER_OK)
      RaisePictureError(TImageErrorKind::Corrupt, name_, "sem imagem");
    CheckDeclaredSize(name_, c.image_width, c.image_height);
    for (jpeg_saved_marker_ptr m = c.marker_list; m != nullptr; m = m->next) {
      if (m->marker == JPEG_APP0 + 1 && (orientation_ = ExifOrientation(m->data, m->data_length)) != 1)
        break;
    }

    cmyk_ = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    c.out_color_space = cmyk_ ? JCS_CMYK : JCS_GRAYSCALE;
    // The decoder scales by 1/2, 1/4 or 1/8 almost for free; it stays at least as wide as the
    // line so the final scaling still averages.
    const unsigned seenWidth = SwapsSides(orientation_) ? c.image_height : c.image_width;
    c.scale_num = 1;
    c.scale_denom = 1;
    for (unsigned denom = 8; denom > 1; denom /= 2) {
      if (wantedWidth > 0 && (seenWidth + denom - 1) / denom >= static_cast<unsigned>(wantedWidth)) {
        c.scale_denom = denom;
        break;
      }
    }
    if (!Start(&c, &reader_.error)) Fail();
    width_ = static_cast<int>(c.output_width);
    height_ = static_cast<int>(c.output_height);
    if (cmyk_) row_.resize(static_cast<std::size_t>(width_) * 4);
  }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  int Orientation() const override { return orientation_; }

  void ReadRow(std::uint8_t* out) override {
    if (!cmyk_) {
      if (!ReadScanline(&reader_.c, &reader_.error, out)) Fail();
      return;
    }
    if (!ReadScanline(&reader_.c, &reader_.error, row_.data())) Fail();
    // Adobe's CMYK files store every ink inverted (255 = no ink).
    const bool inverted = reader_.c.saw_Adobe_marker;
    const std::uint8_t* in = row_.data();
    for (int x = 0; x < width_; ++x, in += 4) {
      unsigned ink[4];
      for (int i = 0; i < 4; ++i) ink[i] = inverted ? 255u - in[i] : in[i];
      const unsigned paper = 255 - ink[3];
      out[x] = Luminance((255 - ink[0]) * paper / 255, (255 - ink[1]) * paper / 255,
                         (255 - ink[2]) * paper / 255);
    }
  }

 private:
  [[noreturn]] void Fail() const {
    const JpegError& e = reader_.error;
    const std::string detail = e.message[0] != '\0' ? e.message : "fim inesperado dos dados";
    RaisePictureError(e.tooLarge ? TImageErrorKind::TooLarge : TImageErrorKind::Corrupt, name_, detail);
  }

  std::string name_;
  JpegReader reader_;
  bool cmyk_ = false;
  int orientation_ = 1;
  int width_ = 0;
  int height_ = 0;
  std::vector<JSAMPLE> row_;
};

}  // namespace

std::unique_ptr<GreyRowSource> OpenJpeg(std::FILE* file, const std::string& name, int wantedWidth) {
  return std::make_unique<JpegSource>(file, name, wantedWidth);
}

}  // namespace dovra::image
