// The errors of picture reading, with their messages written once.
#pragma once

#include <string>

#include <dovrapos/image/ImageErrors.h>

namespace dovra::image {

// Raises EDovraImageException of `kind` for the file `name`; `detail` says what is wrong.
[[noreturn]] void RaisePictureError(TImageErrorKind kind, const std::string& name,
                                    const std::string& detail);

// Refuses a picture whose declared size is empty or beyond kMaxSourceSide, before anything
// is allocated for it.
void CheckDeclaredSize(const std::string& name, long long width, long long height);

}  // namespace dovra::image
