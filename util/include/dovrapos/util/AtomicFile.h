// Files that readers see whole: the old contents or the new, never a part.
#pragma once

#include <string>
#include <string_view>

namespace dovra {

// Replaces the file at `path` with `data`. The data goes to a new temporary file beside it
// (".<name>.<unique>.tmp"), created exclusively and never through a symbolic link
// (O_CREAT | O_EXCL | O_NOFOLLOW), which is then renamed over `path`: a link planted at `path`
// is replaced, never written through. False, with errno set, when it fails; the temporary file
// is removed then.
bool ReplaceFileAtomically(const std::string& path, std::string_view data);

}  // namespace dovra
