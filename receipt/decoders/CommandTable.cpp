/*
 * Works out how many parameter bytes follow a command head, given only the bytes after that head.
 * It returns kNeedMore while they have not all arrived and kInvalid when the layout cannot be
 * read.
 */
#include <dovrapos/receipt/CommandTable.h>

namespace dovra::receipt {

std::size_t TParamLayout::Measure(std::string_view p) const {
  switch (kind) {
    case Kind::kNone:
      return 0;
    case Kind::kFixed:
      return p.size() >= count ? count : kNeedMore;
    case Kind::kLength16: {
      if (p.size() < offset + 2) return kNeedMore;
      const std::size_t n = static_cast<unsigned char>(p[offset]) +
                            256u * static_cast<unsigned char>(p[offset + 1]);
      // Example: offset 1, with p[1] = 3 and p[2] = 0, gives n = 3 and a total of 1 + 2 + 3 = 6
      // bytes.
      const std::size_t total = offset + 2 + n;
      return p.size() >= total ? total : kNeedMore;
    }
    case Kind::kUntil: {
      if (p.size() < offset) return kNeedMore;
      const std::size_t at = p.find(terminator, offset);
      // The terminator is counted in the parameters, and the search starts at offset, so
      // terminator bytes among the first offset bytes do not end the command.
      return at == std::string_view::npos ? kNeedMore : at + 1;
    }
    case Kind::kCustom:
      // A custom layout with no measure function cannot be read.
      return measure ? measure(p) : kInvalid;
  }
  return kInvalid;
}

}  // namespace dovra::receipt
