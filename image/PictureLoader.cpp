#include <dovrapos/image/PictureLoader.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <dovrapos/util/FileDescriptor.h>

#include "AreaScaler.h"
#include "Dithering.h"
#include "GreyRowSource.h"
#include "Orientation.h"
#include "PictureErrors.h"

namespace dovra::image {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

enum class Format { Png, Jpeg };

// Told apart by the first bytes: PNG's eight-byte signature, JPEG's start-of-image marker.
Format Sniff(std::FILE* file, const std::string& name) {
  unsigned char head[8] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  if (std::ferror(file))
    RaisePictureError(TImageErrorKind::Unreadable, name, SystemReason(errno));
  std::rewind(file);
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (got == 8 && std::equal(head, head + 8, kPng)) return Format::Png;
  if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return Format::Jpeg;
  RaisePictureError(TImageErrorKind::Corrupt, name,
                    got == 0 ? "arquivo vazio" : "não é uma imagem PNG nem JPEG");
}

// Eight dots at a time: a byte is 00 or FF exactly when it equals its top bit spread over all
// eight bits.
bool PureBlackAndWhite(const std::uint8_t* row, int width) {
  constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    std::uint64_t dots;
    std::memcpy(&dots, row + x, sizeof dots);
    if (dots != ((dots >> 7) & kLowBits) * 0xFF) return false;
  }
  for (; x < width; ++x)
    if (row[x] != 0 && row[x] != 255) return false;
  return true;
}

MonoBitmap Convert(std::FILE* file, const std::string& name, int maxWidthDots) {
  if (maxWidthDots < 1) throw std::invalid_argument("largura máxima da imagem deve ser positiva");
  const Format format = Sniff(file, name);
  const std::unique_ptr<GreyRowSource> source =
      format == Format::Png ? OpenPng(file, name) : OpenJpeg(file, name, maxWidthDots);

  // The size is chosen the right way up; the rows are scaled as stored and turned at the end.
  const int sourceWidth = source->Width();
  const int sourceHeight = source->Height();
  const int orientation = source->Orientation();
  const bool swaps = SwapsSides(orientation);
  const int seenWidth = swaps ? sourceHeight : sourceWidth;
  const int seenHeight = swaps ? sourceWidth : sourceHeight;
  const int width = std::min(seenWidth, maxWidthDots);
  const long long height =
      std::max(1LL, (static_cast<long long>(seenHeight) * width + seenWidth / 2) / seenWidth);
  if (height > kMaxPictureHeight)
    RaisePictureError(TImageErrorKind::TooLarge, name,
                      "ficaria com " + std::to_string(height) + " pontos de altura (o máximo é " +
                          std::to_string(kMaxPictureHeight) + ")");

  GreyImage grey = swaps ? GreyImage(static_cast<int>(height), width) : GreyImage(width, static_cast<int>(height));
  AreaScaler scaler(sourceWidth, sourceHeight, grey);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(sourceWidth));
  bool pure = true;
  for (int y = 0; y < sourceHeight; ++y) {
    source->ReadRow(row.data());
    pure = pure && PureBlackAndWhite(row.data(), sourceWidth);
    scaler.AddRow(row.data());
  }
  if (orientation != 1) grey = Orient(grey, orientation);
  return pure ? Threshold(grey) : FloydSteinberg(grey);
}

}  // namespace

MonoBitmap LoadPicture(const std::string& path, int maxWidthDots) {
  // Opened without waiting, and only a regular file is read: a FIFO or a terminal named by
  // mistake would otherwise hold the print up for as long as nobody writes to it.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.Valid()) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) RaisePictureError(TImageErrorKind::NotFound, path, "");
    RaisePictureError(TImageErrorKind::Unreadable, path, SystemReason(err));
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0)
    RaisePictureError(TImageErrorKind::Unreadable, path, SystemReason(errno));
  if (!S_ISREG(st.st_mode))
    RaisePictureError(TImageErrorKind::Unreadable, path,
                      S_ISDIR(st.st_mode) ? "é uma pasta" : "não é um arquivo comum");
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  const File file(::fdopen(fd.Get(), "rb"));
  if (!file) RaisePictureError(TImageErrorKind::Unreadable, path, SystemReason(errno));
  fd.Release();  // the FILE owns it now
  return Convert(file.get(), path, maxWidthDots);
}

MonoBitmap DecodePicture(std::string_view fileBytes, const std::string& name, int maxWidthDots) {
  if (fileBytes.empty()) RaisePictureError(TImageErrorKind::Corrupt, name, "arquivo vazio");
  const File file(fmemopen(const_cast<char*>(fileBytes.data()), fileBytes.size(), "rb"));
  if (!file) RaisePictureError(TImageErrorKind::Unreadable, name, SystemReason(errno));
  return Convert(file.get(), name, maxWidthDots);
}

}  // namespace dovra::image
