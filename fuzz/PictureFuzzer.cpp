// Picture decoding on arbitrary file contents: either a picture no wider than asked for, with
// as many bytes as its size needs, or the picture error; never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <dovrapos/image/ImageErrors.h>
#include <dovrapos/image/PictureLoader.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const dovra::image::MonoBitmap m = dovra::image::DecodePicture(bytes, "fuzz", 64);
    if (m.width < 1 || m.width > 64 || m.height < 1 ||
        m.bits.size() != static_cast<std::size_t>(m.BytesPerRow()) * static_cast<std::size_t>(m.height))
      std::abort();
  } catch (const dovra::image::EDovraImageException&) {
  }
  return 0;
}
