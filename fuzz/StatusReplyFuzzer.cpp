// Arbitrary printer replies to the status and identification queries of every model, through a
// hook port whose read procedure hands out the input piece by piece. Status reading never
// raises; identification raises only the library's own errors.
// Input: byte 0 picks the model (modulo seven); then pieces, each a length byte (1 + value
// modulo 16) and that many reply bytes. A read past the end of the input fails like a broken
// line.
#include <cstddef>
#include <cstdint>
#include <string>

#include <dovrapos/dialects/DovraPosModels.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/util/DovraErrors.h>

namespace {

class Replies {
 public:
  Replies(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::string Next() {
    if (at_ >= size_)
      throw dovra::EDovraError("EHookReadError", "linha sem resposta", dovra::ErrorCategory::kTimeout);
    const std::size_t length = 1 + data_[at_++] % 16;
    const std::size_t take = std::min(length, size_ - at_);
    std::string piece(reinterpret_cast<const char*>(data_ + at_), take);
    at_ += take;
    return piece;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto models = dovra::Models();
  dovra::TDovraPosPrinter printer;
  printer.SetModelo(models[data[0] % models.size()].modelo);
  Replies replies(data + 1, size - 1);
  dovra::TDovraDevice& device = printer.Device();
  device.SetSleepFunction([](int) {});
  device.HookEnviaString = [](const std::string&) {};
  device.HookLeString = [&replies](int, int, std::string& retorno) { retorno = replies.Next(); };
  printer.SetPorta("DLL");

  printer.LerStatusImpressora(2);  // never raises
  try {
    printer.LerInfoImpressora();
  } catch (const dovra::EDovraError&) {
    // A reply the dialect cannot read is reported with the library's own error.
  }
  return 0;
}
