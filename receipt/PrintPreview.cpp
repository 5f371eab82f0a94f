/*
 * Decodes the bytes sent to one model into the receipts it would print, without any printer. The
 * decoder drives a TReceiptBuilder, whose handler numbers each finished receipt from 1 and
 * collects it.
 */
#include <dovrapos/receipt/PrintPreview.h>

#include <algorithm>
#include <utility>

#include <dovrapos/receipt/Decoders.h>
#include <dovrapos/receipt/ReceiptBuilder.h>

namespace dovra::receipt {

std::vector<TReceipt> DecodeReceipts(TDovraPosPrinterModelo modelo, std::string_view bytes,
                                     int columns) {
  std::vector<TReceipt> receipts;
  // Columns are clamped, so 300 becomes 255 and 0 becomes 8.
  TReceiptBuilder builder(std::clamp(columns, 8, 255), [&receipts](TReceipt r) {
    r.number = static_cast<int>(receipts.size()) + 1;
    receipts.push_back(std::move(r));
  });
  // Queries from the decoder get no answer.
  const std::unique_ptr<TDecoder> decoder = MakeDecoder(modelo, builder, [](const TQuery&) {});
  decoder->Feed(bytes);
  decoder->Finish();
  return receipts;
}

}  // namespace dovra::receipt
