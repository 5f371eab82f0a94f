/*
 * Suggests a printer model from the maker of the USB printer on a port. The port is first resolved
 * to a USB printer, and then its maker string is matched case-insensitively against a short maker
 * table. If either step fails, there is no suggestion.
 */
#include <dovrapos/engine/ModeloSugerido.h>

#include <dovrapos/util/TextFit.h>

namespace dovra {

namespace {

struct TMakerRow {
  std::string_view maker;
  TDovraPosPrinterModelo modelo;
};

// The first row whose maker appears in the string wins, and two makers map to the same model.
constexpr TMakerRow kMakers[] = {
    {"EPSON", ppEscPosEpson},    {"BEMATECH", ppEscBematech}, {"DARUMA", ppEscDaruma},
    {"ELGIN", ppEscVox},         {"DIEBOLD", ppEscDiebold},   {"PROCOMP", ppEscDiebold},
};

}  // namespace

std::optional<TDovraPosPrinterModelo> ModeloDoFabricante(std::string_view fabricante) {
  for (const TMakerRow& row : kMakers)
    if (ContainsIgnoringCase(fabricante, row.maker)) return row.modelo;
  return std::nullopt;
}

std::optional<TModeloSugerido> ModeloSugeridoDaPorta(const std::string& porta,
                                                      const TSystemRoots& roots) {
  std::optional<TUsbPrinter> printer = UsbPrinterOfPort(porta, roots);
  if (!printer) return std::nullopt;
  const std::optional<TDovraPosPrinterModelo> modelo = ModeloDoFabricante(printer->identity.maker);
  if (!modelo) return std::nullopt;
  return TModeloSugerido{std::move(*printer), *modelo};
}

}  // namespace dovra
