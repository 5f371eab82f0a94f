/*
 * Turns a picture-reading failure into an EDovraImageException whose Portuguese message names the
 * file in quotes, chosen by error kind. A detail, when given, follows after a colon.
 * CheckDeclaredSize applies the size limits through the same path.
 */
#include "PictureErrors.h"

#include <dovrapos/image/PictureLoader.h>

namespace dovra::image {

void RaisePictureError(TImageErrorKind kind, const std::string& name, const std::string& detail) {
  const std::string file = "\"" + name + "\"";
  std::string message;
  switch (kind) {
    case TImageErrorKind::NotFound:
      message = "Arquivo de imagem não encontrado: " + file;
      break;
    case TImageErrorKind::Unreadable:
      message = "Não foi possível ler o arquivo de imagem " + file;
      break;
    case TImageErrorKind::Corrupt:
      message = "Arquivo de imagem " + file + " inválido ou corrompido";
      break;
    case TImageErrorKind::TooLarge:
      message = "Imagem " + file + " grande demais";
      break;
    case TImageErrorKind::BadKeyCode:
      message = "Imagem " + file;
      break;
  }
  // An empty detail leaves the message without a colon, as with NotFound, which passes "".
  if (!detail.empty()) message += ": " + detail;
  throw EDovraImageException(kind, message);
}

void CheckDeclaredSize(const std::string& name, long long width, long long height) {
  // An empty size is reported as Corrupt before the upper limit is tried. Taking long long lets
  // unsigned 32-bit sizes arrive without wrapping.
  if (width < 1 || height < 1)
    RaisePictureError(TImageErrorKind::Corrupt, name, "tamanho declarado vazio");
  if (width > kMaxSourceSide || height > kMaxSourceSide)
    RaisePictureError(TImageErrorKind::TooLarge, name,
                      std::to_string(width) + " x " + std::to_string(height) +
                          " pontos (o máximo é " + std::to_string(kMaxSourceSide) + " por lado)");
}

}  // namespace dovra::image
