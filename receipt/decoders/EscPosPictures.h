// ESC/POS pictures: raster images printed at once (GS v 0) and graphics kept in the printer's
// non-volatile memory by key codes (GS ( L and its long form GS 8 L: define, delete, print).
#pragma once

#include <cstddef>
#include <string_view>

#include <dovrapos/receipt/Decoder.h>

namespace dovra::receipt::handlers {

// What the virtual printer's non-volatile memory holds, in bytes of dots; a definition that
// would pass it is not kept.
constexpr std::size_t kStoredGraphicsCapacity = 1 << 20;

// GS v 0 m xL xH yL yH d1...dk
std::size_t MeasureRasterImage(std::string_view p);
void RasterImage(TDecoder& d, std::string_view p);

// GS ( L pL pH m fn ...
void Graphics(TDecoder& d, std::string_view p);
// GS 8 L p1 p2 p3 p4 m fn ...
std::size_t MeasureLongGraphics(std::string_view p);
void LongGraphics(TDecoder& d, std::string_view p);

}  // namespace dovra::receipt::handlers
