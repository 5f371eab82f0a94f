#include "AreaScaler.h"

#include <algorithm>
#include <cstring>

namespace dovra::image {

// Distances are counted in units that divide both pictures evenly: a source column is
// targetWidth units wide and a target column sourceWidth units (the same for rows), so every
// overlap is a whole number and each target dot's weights add up to sourceWidth x sourceHeight.

AreaScaler::AreaScaler(int sourceWidth, int sourceHeight, GreyImage& target)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), target_(target) {
  const std::uint64_t tw = static_cast<std::uint64_t>(target.width);
  const std::uint64_t sw = static_cast<std::uint64_t>(sourceWidth);
  spans_.resize(static_cast<std::size_t>(target.width));
  for (std::uint64_t column = 0; column < tw; ++column) {
    const std::uint64_t from = column * sw, to = from + sw;  // the target column, in units
    Span& span = spans_[column];
    span.begin = static_cast<int>((from + tw - 1) / tw);      // first source column wholly inside
    span.end = static_cast<int>(to / tw);                      // one past the last
    span.head = std::max(span.begin - 1, 0);
    span.headWeight = static_cast<std::uint32_t>(std::uint64_t(span.begin) * tw - from);
    span.tail = std::min(span.end, sourceWidth - 1);
    span.tailWeight = static_cast<std::uint32_t>(to - std::uint64_t(span.end) * tw);
  }
  rowSums_.assign(static_cast<std::size_t>(target.width), 0);
  current_.assign(static_cast<std::size_t>(target.width), 0);
  next_.assign(static_cast<std::size_t>(target.width), 0);
}

// Runs hundreds of millions of times for a large picture: plain pointers, and the columns wholly
// inside a target column summed before they are weighed.
void AreaScaler::SumRow(const std::uint8_t* row) {
  const std::uint32_t tw = static_cast<std::uint32_t>(target_.width);
  std::uint32_t* sums = rowSums_.data();
  const Span* span = spans_.data();
  for (int column = 0; column < target_.width; ++column, ++span) {
    std::uint32_t whole = 0;
    for (const std::uint8_t *p = row + span->begin, *end = row + span->end; p < end; ++p) whole += *p;
    sums[column] = whole * tw + row[span->head] * span->headWeight + row[span->tail] * span->tailWeight;
  }
}

void AreaScaler::AddWeighted(std::vector<std::uint64_t>& into, std::uint64_t weight) {
  if (weight == 0) return;
  std::uint64_t* out = into.data();
  const std::uint32_t* sums = rowSums_.data();
  for (std::size_t i = 0; i < into.size(); ++i) out[i] += sums[i] * weight;
}

void AreaScaler::EmitRow() {
  if (targetRow_ >= target_.height) return;
  const std::uint64_t total = std::uint64_t(sourceWidth_) * std::uint64_t(sourceHeight_);
  std::uint8_t* out = target_.Row(targetRow_++);
  for (int x = 0; x < target_.width; ++x)
    out[x] = static_cast<std::uint8_t>((current_[static_cast<std::size_t>(x)] + total / 2) / total);
  current_.swap(next_);
  std::fill(next_.begin(), next_.end(), 0);
}

void AreaScaler::AddRow(const std::uint8_t* row) {
  if (target_.width == sourceWidth_ && target_.height == sourceHeight_) {
    if (targetRow_ < target_.height) std::memcpy(target_.Row(targetRow_++), row, sourceWidth_);
    return;
  }
  SumRow(row);
  const long long th = target_.height;
  const long long sh = sourceHeight_;
  const long long start = rowStart_;
  const long long end = start + th;
  const long long boundary = (start / sh + 1) * sh;
  rowStart_ = end;
  if (end < boundary) {
    AddWeighted(current_, static_cast<std::uint64_t>(th));
    return;
  }
  AddWeighted(current_, static_cast<std::uint64_t>(boundary - start));
  AddWeighted(next_, static_cast<std::uint64_t>(end - boundary));
  EmitRow();
}

}  // namespace dovra::image
