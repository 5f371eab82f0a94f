// A printer of the print spooler (CUPS) fed with raw data: "RAW:name", "RAW:*", "*" or the
// name of a queue. Nothing stays open: every write is one raw document.
#pragma once

#include <memory>

#include <dovrapos/device/Transport.h>

namespace dovra {

class TSpoolerTransport : public TTransport {
 public:
  using TTransport::TTransport;
  // Proves that the printer exists (GetPrinterRawIndex); opens nothing.
  void Open() override;
  // One raw document named NomeDocumento, to the printer found in the spooler's list.
  void Write(std::string_view data) override;
};

std::unique_ptr<TTransport> MakeSpoolerTransport(TDovraDevice& device);

}  // namespace dovra
