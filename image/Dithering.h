// Grey pictures to one bit per dot.
#pragma once

#include <dovrapos/image/MonoBitmap.h>

#include "GreyImage.h"

namespace dovra::image {

// Black where the grey level is below the middle (128), white elsewhere.
MonoBitmap Threshold(const GreyImage& grey);

// Floyd-Steinberg error diffusion, rows walked alternately left to right and right to left so
// no drift builds up towards one side: a grey area gets black dots in proportion to its
// darkness.
MonoBitmap FloydSteinberg(const GreyImage& grey);

}  // namespace dovra::image
