/*
 * Thin wrappers that forward to the ESC/POS graphics builders. They give the model table plain
 * function pointers for printing, storing and deleting pictures.
 */
#include <dovrapos/dialects/PictureCommands.h>

#include <dovrapos/image/EscPosGraphics.h>

namespace dovra {

std::string EscPosPrintPicture(const image::MonoBitmap& picture) {
  return image::RasterImageCommand(picture);
}

std::string EscPosStoreLogo(const image::MonoBitmap& picture, int kc1, int kc2) {
  return image::DefineNvGraphicsCommand(picture, kc1, kc2);
}

std::string EscPosDeleteLogo(int kc1, int kc2) { return image::DeleteNvGraphicsCommand(kc1, kc2); }

}  // namespace dovra
