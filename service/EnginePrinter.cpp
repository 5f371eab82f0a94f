/*
 * Adapts TDovraPosPrinter to the TPrinterLink interface. The constructor configures the printer
 * from a PDV ini file, and each override forwards to one printer call. Print runs inside
 * WhileActive. OpenEnginePrinter is the only way to obtain one, since the class sits in an
 * anonymous namespace.
 */
#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/engine/PdvPlaces.h>
#include <dovrapos/service/PrinterLink.h>

namespace dovra::service {
namespace {

class TEnginePrinter : public TPrinterLink {
 public:
  explicit TEnginePrinter(const std::string& pdvIni) {
    ApplyPdvIniFile(pdvIni, printer_, FindPdvPlaces());
  }

  // Closing is part of the job: the port may report there that bytes did not arrive.
  void Print(const std::string& texto, int copias) override {
    WhileActive(printer_, [&] { printer_.Imprimir(texto, false, true, true, copias); });
  }

  TDovraPosStatusSet ReadStatus() override { return printer_.LerStatusImpressora(1); }

  std::string ReadInfo() override { return printer_.LerInfoImpressora(); }

  // Copies each tag's name, block flag and help text into a TTagHelp, keeping the tag processor's
  // order.
  std::vector<TTagHelp> Tags() override {
    const TDovraTags& tags = printer_.TagProcessor().Tags();
    std::vector<TTagHelp> list;
    for (std::size_t i = 0; i < tags.Count(); ++i) {
      list.push_back({tags[i].Name(), tags[i].IsBlock(), tags[i].HelpText()});
    }
    return list;
  }

  std::string Porta() const override { return printer_.Porta(); }

 private:
  TDovraPosPrinter printer_;
};

}  // namespace

std::unique_ptr<TPrinterLink> OpenEnginePrinter(const std::string& pdvIni) {
  return std::make_unique<TEnginePrinter>(pdvIni);
}

}  // namespace dovra::service
