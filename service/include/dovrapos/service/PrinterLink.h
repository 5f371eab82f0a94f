// What the service needs of a printer: print a job, read the status and the identification,
// list the tags. The service holds one and calls it from one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <dovrapos/engine/DovraPosTypes.h>

namespace dovra::service {

// A tag of the document language with its help text.
struct TTagHelp {
  std::string tag;  // "<n>", "</corte_total>"
  bool bloco = false;
  std::string ajuda;
};

class TPrinterLink {
 public:
  virtual ~TPrinterLink() = default;

  // Opens the port, sends the tagged text `copias` times and closes the port; returns once the
  // port took every byte. Errors of the printer and the port are raised as they come.
  virtual void Print(const std::string& texto, int copias) = 0;
  // One status read ({stNaoSerial} when the port cannot answer); raises when the port does not
  // open.
  virtual TDovraPosStatusSet ReadStatus() = 0;
  // The identification lines ("Fabricante=...", CR LF after each); raises when the port cannot
  // answer or does not open.
  virtual std::string ReadInfo() = 0;
  // Every tag the printer translates, in the order `dovrapos tags` lists them.
  virtual std::vector<TTagHelp> Tags() = 0;
  // The printer's port, for messages.
  virtual std::string Porta() const = 0;
};

// The real printer: a TDovraPosPrinter with every setting of the Pdv.ini file at `pdvIni`.
// Raises EFileError when the file is missing or unreadable, and the printer's errors for
// settings it refuses.
std::unique_ptr<TPrinterLink> OpenEnginePrinter(const std::string& pdvIni);

}  // namespace dovra::service
