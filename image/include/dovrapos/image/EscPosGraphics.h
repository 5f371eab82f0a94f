// Pictures for receipt printers. This header: the ESC/POS commands that print a one-bit
// picture (GS v 0) and that store it in the printer's non-volatile memory (GS ( L / GS 8 L).
#pragma once

#include <string>

#include <dovrapos/image/MonoBitmap.h>

namespace dovra::image {

enum class TPicturePlacement { Left, Centre, Right };

// The picture on a line lineDots wide: white dots are added on its left and right so that it
// sits where `placement` says. Padding to the whole line, rather than relying on the printer's
// justification (ESC a), puts the picture in the same place whatever justification the printer
// is in, and on printers that do not justify pictures at all. A picture as wide as the line or
// wider comes back unchanged.
MonoBitmap PlaceOnLine(const MonoBitmap& picture, int lineDots, TPicturePlacement placement);

// Rows per GS v 0 command. A printer must hold a whole command's rows before printing them;
// 255 rows (18 KB for an 80 mm line) is the smallest limit among ESC/POS printers short of
// the 24-row one, and fewer, taller bands keep the paper moving smoothly.
constexpr int kRasterBandRows = 255;

// GS v 0 in normal size (m = 0), one command per band of at most bandRows rows (the last band
// takes what is left). An empty picture gives no bytes.
std::string RasterImageCommand(const MonoBitmap& picture, int bandRows = kRasterBandRows);

// What the printer's non-volatile graphics hold at most.
constexpr int kNvGraphicsMaxWidth = 8192;
constexpr int kNvGraphicsMaxHeight = 2304;

// Key codes of stored graphics are printable ASCII: " " (32) to "~" (126).
constexpr int kNvKeyCodeMin = 0x20;
constexpr int kNvKeyCodeMax = 0x7E;

// Define NV graphics, raster format (GS ( L function 67): stores the picture under the key codes
// kc1 kc2, monochrome. When the command's parameter count passes 65,535 bytes the long form
// GS 8 L is used. Raises EDovraImageException for a key code outside 32..126 (BadKeyCode) and for
// a picture wider or taller than the printer holds (TooLarge).
std::string DefineNvGraphicsCommand(const MonoBitmap& picture, int kc1, int kc2);

// Delete the NV graphics stored under kc1 kc2 (GS ( L function 66). Same key-code check.
std::string DeleteNvGraphicsCommand(int kc1, int kc2);

}  // namespace dovra::image
