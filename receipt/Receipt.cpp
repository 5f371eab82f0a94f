/*
 * Any element that is not a configuration counts as content, so a receipt of only configurations
 * counts as empty.
 */
#include <dovrapos/receipt/Receipt.h>

namespace dovra::receipt {

bool TReceipt::HasContent() const {
  for (const TElement& e : elements) {
    if (!std::holds_alternative<TConfiguration>(e)) return true;
  }
  return false;
}

}  // namespace dovra::receipt
