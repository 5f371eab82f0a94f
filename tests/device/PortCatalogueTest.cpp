// The list of ports offered to the user.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include <dovrapos/device/PortCatalogue.h>
#include "tests/device/DeviceTestUtil.h"

namespace dovra {
namespace {

using testing::TFakeSpooler;

// The fixed entries, in order: ListarPortas puts them after the serial ports and before the
// spooler's printers, and FixedPorts returns them alone.
const std::vector<std::string> kFixed = {
    "LPT1",         "LPT2",         "/dev/ttyS0",   "/dev/ttyS1",           "/dev/ttyUSB0",
    "/dev/ttyUSB1", "/dev/usb/lp0", "/tmp/ecf.txt", "TCP:192.168.0.31:9100"};

// Appends b to a copy of a, so the nested calls below build the expected list in order: serial
// ports, then kFixed, then printers.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A spooler whose server does not answer.
class TFailingSpooler : public TFakeSpooler {
 public:
  // A spooler that cannot list its printers: the test expects ListarPortas to give the fixed
  // entries alone rather than let the exception through.
  std::vector<std::string> PrinterNames() override { throw std::runtime_error("sem resposta"); }
};

TEST(PortCatalogueTest, SerialPortsThenTheFixedEntriesThenTheSpoolersPrinters) {
  const auto serial = [] { return std::vector<std::string>{"COM1", "/dev/ttyUSB3"}; };
  const auto none = [] { return std::vector<std::string>{}; };
  const auto noUsb = [] { return std::vector<TUsbPrinter>{}; };
  auto printers = std::make_shared<TFakeSpooler>(std::vector<std::string>{"Caixa", "Cozinha"});

  // Serial names come back as the source gives them, each spooler printer gets the "RAW:" prefix,
  // and an empty USB source adds nothing.
  EXPECT_EQ(ListarPortas({serial, printers, noUsb}),
            Join(Join({"COM1", "/dev/ttyUSB3"}, kFixed), {"RAW:Caixa", "RAW:Cozinha"}));
  EXPECT_EQ(ListarPortas({none, std::make_shared<TFakeSpooler>(), noUsb}), kFixed);
  EXPECT_EQ(ListarPortas({none, std::make_shared<TFailingSpooler>(), noUsb}), kFixed);
  EXPECT_EQ(FixedPorts(), kFixed);
}

}  // namespace
}  // namespace dovra
