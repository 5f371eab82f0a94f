// What a printer language offers for pictures: printing one sent with the text, and keeping one
// in the printer's non-volatile memory under the key codes that `</logo>` prints. A model row
// (DovraPosModels.cpp) says which of these its printers have; a null builder means none.
#pragma once

#include <string>

#include <dovrapos/image/MonoBitmap.h>

namespace dovra {

struct TDovraPosPictureCommands {
  // Prints `picture`, already as wide as the line, where the text stands.
  std::string (*print)(const image::MonoBitmap& picture) = nullptr;
  // Stores `picture` under the key codes kc1 kc2 (32 to 126), and deletes what is stored there.
  std::string (*storeLogo)(const image::MonoBitmap& picture, int kc1, int kc2) = nullptr;
  std::string (*deleteLogo)(int kc1, int kc2) = nullptr;
};

// ESC/POS: GS v 0 in bands, and GS ( L define / delete NV graphics (raster, monochrome).
std::string EscPosPrintPicture(const image::MonoBitmap& picture);
std::string EscPosStoreLogo(const image::MonoBitmap& picture, int kc1, int kc2);
std::string EscPosDeleteLogo(int kc1, int kc2);

}  // namespace dovra
