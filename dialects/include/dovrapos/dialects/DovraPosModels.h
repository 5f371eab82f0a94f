// The printer models, one row each: the value Pdv.ini stores, the names people see, the dialect
// that speaks the model's language and what its printers answer. The CLI, the configurator, the
// virtual printer and the tests take their lists of models from here.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include <dovrapos/dialects/DovraPosPrinterClass.h>
#include <dovrapos/dialects/PictureCommands.h>

namespace dovra {

struct TDovraPosModel {
  TDovraPosPrinterModelo modelo;
  // As logs, the CLI, the window and the virtual printer name the model ("ppEscVox").
  const char* name;
  // The dialect's model name in the activation log ("EscElgin").
  const char* dialectName;
  std::unique_ptr<TDovraPosPrinterClass> (*createDialect)(TDovraPosPrinter& printer);
  // Whether the dialect asks the printer for its status and for its identification.
  bool readsStatus;
  bool readsIdentification;
  // Pictures: printed with the text (<imagem>) and stored as the logo (dovrapos logo).
  TDovraPosPictureCommands pictures;
};

// Every model, in the order of the enumeration.
std::span<const TDovraPosModel> Models();
// The row of a model; nullptr for a value outside the enumeration.
const TDovraPosModel* FindModel(TDovraPosPrinterModelo modelo);
// The row named `name` in any letter case ("ppescvox"); nullptr when there is none.
const TDovraPosModel* FindModel(std::string_view name);

}  // namespace dovra
