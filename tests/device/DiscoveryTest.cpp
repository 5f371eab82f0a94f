// Serial-port discovery on a fake /dev and /sys tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <stdexcept>

#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/device/SerialLine.h>
#include "tests/device/DeviceTestUtil.h"

namespace dovra {
namespace {

using testing::TempFolder;
using testing::WriteFile;

class DiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.Path() / "dev");
    // Nodes with valid names are mixed with others (ttyUSBx, ttyACM with no number, ttyAMA0,
    // tty0); none of the others shows up in the results below.
    for (const char* node : {"ttyS0", "ttyS1", "ttyS2", "ttyS3", "ttyS4", "ttyUSB10", "ttyUSB2",
                             "ttyACM0", "ttyUSBx", "ttyAMA0", "tty0", "ttyACM"})
      WriteFile(dir.File("dev/" + std::string(node)), "");
    // ttyS2 has no device in sysfs (no UART); ttyS1 has one the driver calls unknown.
    for (const char* node : {"ttyS0", "ttyS1", "ttyS3", "ttyS4"})
      std::filesystem::create_directories(dir.Path() / "sys/class/tty" / node / "device");
  }
  std::string Dev() const { return dir.File("dev"); }
  std::string Sys() const { return dir.File("sys"); }

  TempFolder dir;
  std::vector<std::string> probed;
  // Records each probed path. The probe throws for ttyS3, reports no hardware for ttyS1 and
  // reports hardware for the rest.
  TSerialHardwareProbe probe = [this](const std::string& path) {
    probed.push_back(path);
    if (path.ends_with("ttyS3")) throw std::runtime_error("probe failed");
    return !path.ends_with("ttyS1");
  };
};

TEST_F(DiscoveryTest, ListsHardwareBackedComPortsThenAdaptersInNumericOrder) {
  // ttyS0 becomes COM1 and ttyS4 becomes COM5 (node index plus one). ttyS1 was refused by the
  // probe, ttyS2 has no sysfs device and ttyS3's probe threw. Adapters follow in numeric order, so
  // ttyUSB2 comes before ttyUSB10, with USB before ACM.
  const std::vector<std::string> expected = {"COM1", "COM5", Dev() + "/ttyUSB2",
                                             Dev() + "/ttyUSB10", Dev() + "/ttyACM0"};
  EXPECT_EQ(FindSerialPorts(64, Dev(), Sys(), probe), expected);
  // Only nodes with a device in sysfs are probed; a failing probe skips just that port.
  const std::vector<std::string> probedExpected = {Dev() + "/ttyS0", Dev() + "/ttyS1",
                                                   Dev() + "/ttyS3", Dev() + "/ttyS4"};
  EXPECT_EQ(probed, probedExpected);
}

TEST_F(DiscoveryTest, HighestLimitsTheComNumbersOnly) {
  const std::vector<std::string> expected = {"COM1", Dev() + "/ttyUSB2", Dev() + "/ttyUSB10",
                                             Dev() + "/ttyACM0"};
  // With 4 as the highest number, COM5 is left out while COM1 stays; the adapters do not depend on
  // the limit.
  EXPECT_EQ(FindSerialPorts(4, Dev(), Sys(), probe), expected);
  const std::vector<std::string> adaptersOnly = {Dev() + "/ttyUSB2", Dev() + "/ttyUSB10",
                                                 Dev() + "/ttyACM0"};
  // A limit of 0 leaves no COM names at all, only the adapters.
  EXPECT_EQ(FindSerialPorts(0, Dev(), Sys(), probe), adaptersOnly);
}

TEST(DiscoveryDeviceTest, RealScanReplacesTheListWithPortNames) {
  // A path that does not exist reports no hardware instead of throwing.
  EXPECT_FALSE(SerialPortHasHardware("/dev/no-such-serial-port"));
  TDovraDevice device;
  std::vector<std::string> list = {"stale entry"};
  // Scans the real machine, so the exact ports are unknown. The stale entry must be gone, and
  // every name must match the pattern below.
  device.AcharPortasSeriais(list, 64);
  // Accepts COM1 to COM64 (1-9, 10-59, 60-64) or a /dev/ttyUSB or /dev/ttyACM node with a number.
  const std::regex name(R"(COM([1-9]|[1-5][0-9]|6[0-4])|/dev/tty(USB|ACM)[0-9]+)");
  for (const std::string& port : list) EXPECT_TRUE(std::regex_match(port, name)) << port;
}

}  // namespace
}  // namespace dovra
