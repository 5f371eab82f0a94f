#include <dovrapos/receipt/Decoders.h>

#include <utility>

namespace dovra::receipt {

namespace {

// What a printer of each model understands and the code page it starts with: 437 for ESC/POS
// printers (table 0), 850 for the others. A model without a row prints plain text.
struct TModelDecoding {
  TDovraPosPrinterModelo modelo;
  TCommandTable (*commands)();
  int powerOnCodePage;
};

constexpr TModelDecoding kDecodings[] = {
    {ppTexto, TextoCommands, 850},
    {ppEscPosEpson, EscPosEpsonCommands, 437},
    {ppEscBematech, BematechCommands, 850},
    {ppEscDaruma, DarumaCommands, 850},
    {ppEscVox, ElginCommands, 850},
    {ppEscDiebold, DieboldCommands, 437},
    {ppEscEpsonP2, EscP2Commands, 850},
};

const TModelDecoding& DecodingOf(TDovraPosPrinterModelo modelo) {
  for (const TModelDecoding& d : kDecodings)
    if (d.modelo == modelo) return d;
  return kDecodings[0];
}

}  // namespace

TCommandTable CommandsFor(TDovraPosPrinterModelo modelo) { return DecodingOf(modelo).commands(); }

int PowerOnCodePage(TDovraPosPrinterModelo modelo) { return DecodingOf(modelo).powerOnCodePage; }

std::unique_ptr<TDecoder> MakeDecoder(TDovraPosPrinterModelo modelo, TReceiptBuilder& out,
                                      TDecoder::TQueryHandler onQuery, int codePage) {
  return std::make_unique<TDecoder>(CommandsFor(modelo),
                                    codePage ? codePage : PowerOnCodePage(modelo), out,
                                    std::move(onQuery));
}

}  // namespace dovra::receipt
