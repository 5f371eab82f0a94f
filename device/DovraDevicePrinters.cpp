// The spooler side of the device: the document name, and finding the printer a port names in
// the spooler's list.
#include <dovrapos/device/DovraDevice.h>

#include <optional>

#include "DovraDeviceInternal.h"
#include <dovrapos/device/PrintSpooler.h>

namespace dovra {

using namespace device_detail;

std::string TDovraDevice::NomeDocumento() {
  if (nomeDocumento_.empty()) nomeDocumento_ = "TDovraDevice";
  return nomeDocumento_;
}

void TDovraDevice::SetNomeDocumento(const std::string& value) {
  if (log_.On()) log_.Line("SetNomeDocumento(" + value + ")");
  nomeDocumento_ = TrimBlanks(value);
}

std::string TDovraDevice::ShareNameOf(const std::string& printerName) {
  if (printerName.size() <= 2) return {};
  const std::string rest = printerName.substr(2);
  const std::size_t slash = rest.find('\\');
  return slash == std::string::npos ? rest : rest.substr(slash + 1);
}

namespace {

// The index in `printers` of the printer `name` stands for: its exact name first, then a
// network printer's share name, without regard to case; -1 when neither.
int IndexOfPrinter(const std::vector<std::string>& printers, const std::string& name) {
  for (std::size_t i = 0; i < printers.size(); ++i)
    if (EqualsNoCase(printers[i], name)) return static_cast<int>(i);
  for (std::size_t i = 0; i < printers.size(); ++i)
    if (printers[i].starts_with("\\\\") &&
        EqualsNoCase(TDovraDevice::ShareNameOf(printers[i]), name))
      return static_cast<int>(i);
  return -1;
}

}  // namespace

int TDovraDevice::FindPrinterIndex(const std::string& name) {
  return IndexOfPrinter(Spooler().PrinterNames(), name);
}

int TDovraDevice::GetPrinterRawIndex() { return FindRawPrinter(nullptr); }

std::string TDovraDevice::GetPrinterRawName() {
  std::string printer;
  FindRawPrinter(&printer);
  return printer;
}

int TDovraDevice::FindRawPrinter(std::string* printer) {
  if (log_.On()) log_.Line("GetPrinterRawIndex");
  std::string name = porta_;
  if (StartsWithNoCase(name, "RAW:")) name.erase(0, 4);
  // A list that could not be read says nothing about the printer: the reason is reported.
  const auto raiseUnlessListRead = [&] {
    if (const std::optional<EDovraDeviceException> failure = Spooler().ListFailure())
      log_.Raise(EDovraDeviceException("Impressora " + name + ": " + failure->what(),
                                       failure->Category(), failure->SystemError()));
  };
  // The name is taken from the very list the index was found in.
  std::optional<std::vector<std::string>> printers;
  const auto list = [&]() -> const std::vector<std::string>& {
    if (!printers) printers = Spooler().PrinterNames();
    return *printers;
  };
  int index;
  if (name == "*") {
    index = Spooler().DefaultPrinterIndex();
    if (index < 0) {
      if (list().empty()) {
        raiseUnlessListRead();
        log_.Raise(EDovraDeviceException("Erro Nenhuma impressora Padrão foi detectada",
                                         ErrorCategory::kNotFound));
      }
      index = 0;
    }
  } else {
    index = IndexOfPrinter(list(), name);
    if (index < 0) {
      raiseUnlessListRead();
      log_.Raise(EDovraDeviceException("Impressora não encontrada [" + name + "]",
                                       ErrorCategory::kNotFound));
    }
  }
  if (log_.On()) log_.Line("  " + std::to_string(index));
  if (printer) {
    if (static_cast<std::size_t>(index) >= list().size())
      log_.Raise(EDovraDeviceException("Impressora não encontrada [" + porta_ + "]",
                                       ErrorCategory::kNotFound));
    *printer = list()[static_cast<std::size_t>(index)];
  }
  return index;
}

}  // namespace dovra
