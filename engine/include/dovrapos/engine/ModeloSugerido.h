// The model a printer's maker suggests, for the printers that tell who made them (USB printers
// through their IEEE 1284 device ID).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <dovrapos/device/UsbPrinters.h>
#include <dovrapos/engine/DovraPosTypes.h>

namespace dovra {

// EPSON: ppEscPosEpson, BEMATECH: ppEscBematech, DARUMA: ppEscDaruma, ELGIN: ppEscVox, DIEBOLD
// or PROCOMP: ppEscDiebold; the maker's name is looked for in the text without regard to case
// ("Seiko Epson Corp." is EPSON). None for any other maker.
std::optional<TDovraPosPrinterModelo> ModeloDoFabricante(std::string_view fabricante);

struct TModeloSugerido {
  TUsbPrinter impressora;  // the printer the port reaches, with its maker and model
  TDovraPosPrinterModelo modelo;
};

// The model suggested for the printer a port reaches (a /dev/usb/lpN path or a link to one),
// when the port is a connected USB printer whose maker is one of the above.
std::optional<TModeloSugerido> ModeloSugeridoDaPorta(const std::string& porta,
                                                      const TSystemRoots& roots = {});

}  // namespace dovra
