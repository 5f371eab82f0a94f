// Receipt-like tagged texts for the benchmarks: a header, numbered item lines with bold item
// numbers, a style here and there and right-aligned prices, and a footer with a total, a barcode,
// a QR code and the cut.
#pragma once

#include <cstddef>
#include <string>

namespace dovra::bench {

// A receipt with `items` item lines; `accented` puts Portuguese accents in the texts.
std::string ReceiptText(std::size_t items, bool accented = false);

// A receipt with as many items as make it at least `bytes` long.
std::string ReceiptTextOfSize(std::size_t bytes, bool accented = false);

}  // namespace dovra::bench
