// Scales a picture down while its rows arrive: every dot of the result is the average of the
// area of the source it covers, so thin lines turn grey instead of vanishing.
#pragma once

#include <cstdint>
#include <vector>

#include "GreyImage.h"

namespace dovra::image {

class AreaScaler {
 public:
  // Scales a sourceWidth x sourceHeight picture into `target` (whose size is the result's and
  // must be no larger than the source's in either direction).
  AreaScaler(int sourceWidth, int sourceHeight, GreyImage& target);

  // Takes the next source row (sourceWidth grey levels).
  void AddRow(const std::uint8_t* row);

 private:
  void SumRow(const std::uint8_t* row);
  void AddWeighted(std::vector<std::uint64_t>& into, std::uint64_t weight);
  void EmitRow();

  // The source columns a target column covers: [begin, end) wholly, `head` (just before begin)
  // and `tail` (at end) in part, by their weights (0 when the column has no such part).
  struct Span {
    int head, begin, end, tail;
    std::uint32_t headWeight, tailWeight;
  };

  int sourceWidth_, sourceHeight_;
  GreyImage& target_;
  std::vector<Span> spans_;                         // one per target column
  std::vector<std::uint32_t> rowSums_;              // one source row, summed per target column
  std::vector<std::uint64_t> current_, next_;       // target rows being filled
  long long rowStart_ = 0;                          // where the next source row starts, in
                                                    // units of 1 / (sourceHeight) target rows
  int targetRow_ = 0;
};

}  // namespace dovra::image
