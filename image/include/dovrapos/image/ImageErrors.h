// Pictures for receipt printers. This header: the error raised when a picture cannot be used.
#pragma once

#include <string>

#include <dovrapos/util/DovraErrors.h>

namespace dovra::image {

// Why a picture was refused; the message, in Portuguese, names the file.
enum class TImageErrorKind {
  NotFound,    // no file by that name
  Unreadable,  // the file exists but could not be read (permissions, a folder, an I/O error)
  Corrupt,     // not a PNG or JPEG, or its data is damaged or cut short
  TooLarge,    // its size is beyond what the toolkit decodes or the printer command holds
  BadKeyCode,  // a key code of stored graphics outside "space" (32) to "~" (126)
};

class EDovraImageException : public EDovraError {
 public:
  EDovraImageException(TImageErrorKind kind, const std::string& message)
      : EDovraError("EDovraImageException", message), kind_(kind) {}
  TImageErrorKind Kind() const noexcept { return kind_; }

 private:
  TImageErrorKind kind_;
};

}  // namespace dovra::image
