/*
 * Translates the text on a throwaway printer and decodes the bytes it produced into receipts.
 */
#include "app/core/Preview.h"

#include <algorithm>

#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/engine/TraduzirTexto.h>
#include <dovrapos/receipt/PrintPreview.h>

namespace dovra {

TPreview ComposePreview(const PdvSettings& settings, const std::string& text,
                        std::shared_ptr<IPrintSpooler> spooler) {
  PdvSettings s = settings;
  // A copy of the settings is changed so the caller's settings keep their real port, log file and
  // serial parameters.
  s.Porta = "DLL";
  s.ArqLog.clear();
  s.SerialParams.clear();
  TDovraPosPrinter printer;
  if (spooler) printer.Device().SetSpooler(std::move(spooler));
  // The defaults go first so the values applied from s override them.
  ApplyConfiguratorStartupDefaults(printer);
  ApplyToPrinter(s, printer);

  const std::string bytes = TraduzirTexto(printer, text);
  TPreview preview;
  // Only the reported width is clamped; DecodeReceipts gets the unclamped column count.
  preview.columns = std::clamp(printer.ColunasFonteNormal(), 8, 255);
  preview.receipts = receipt::DecodeReceipts(printer.Modelo(), bytes, printer.ColunasFonteNormal());
  return preview;
}

}  // namespace dovra
