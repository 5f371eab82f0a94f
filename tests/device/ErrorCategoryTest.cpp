// Device errors carry a category that callers test instead of reading messages or class names.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <memory>

#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/util/FileDescriptor.h>
#include "tests/device/DeviceTestUtil.h"

namespace dovra {
namespace {

using testing::TFakeSpooler;
using testing::TScriptedLine;
using testing::TempFolder;

// One failure to provoke: a label, an action run on a fresh device, and the category the raised
// error must carry.
struct CategoryCase {
  const char* what;
  std::function<void(TDovraDevice&)> action;
  ErrorCategory category;
};

TEST(ErrorCategoryTest, EachFailureSaysWhatKindItIs) {
  TempFolder dir;
  // A loopback port that is bound but not listening: connecting to it is refused.
  const FileDescriptor bound(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // The zeroed port asks bind for any free loopback port; getsockname then reads back the port it
  // got. The socket never listens, so a connection to it is refused, and holding it open keeps the
  // port taken until the test ends.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(bound.Get(), reinterpret_cast<sockaddr*>(&addr), len), 0);
  ASSERT_EQ(::getsockname(bound.Get(), reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string refusedPort = "TCP:127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

  // Builds an action that sets the given port and then activates the device.
  const auto open = [](const std::string& porta) {
    return [porta](TDovraDevice& d) {
      d.SetPorta(porta);
      d.Ativar();
    };
  };
  // RAW:Gaveta is not in the spooler's list, which holds only "Caixa". The baud of 10 is below the
  // accepted range. The scripted line reports zero bytes taken for ten writes in a row.
  const std::vector<CategoryCase> cases = {
      {"no port", [](TDovraDevice& d) { d.Ativar(); }, ErrorCategory::kFatal},
      {"baud out of range", [](TDovraDevice& d) { d.SetBaud(10); }, ErrorCategory::kFatal},
      {"file in a missing folder", open("FILE:" + dir.File("nada/cupom.prn")),
       ErrorCategory::kNotFound},
      {"missing parallel port", open("LPT9"), ErrorCategory::kNotFound},
      {"missing serial line", open("COM200"), ErrorCategory::kNotFound},
      {"refused connection", open(refusedPort), ErrorCategory::kRefusedOrUnreachable},
      {"unknown spooler printer", open("RAW:Gaveta"), ErrorCategory::kNotFound},
      {"serial line that takes nothing",
       [](TDovraDevice& d) {
         d.SetSerialLine(std::make_unique<TScriptedLine>(std::deque<std::size_t>(10, 0)));
         d.SetPorta("COM1");
         d.EnviaString("cupom");
       },
       ErrorCategory::kNotAcceptingData},
  };
  for (const CategoryCase& c : cases) {
    TDovraDevice device;
    // Every case gets a fake spooler listing only "Caixa", so RAW lookups never reach a real
    // spooler.
    device.SetSpooler(std::make_shared<TFakeSpooler>(std::vector<std::string>{"Caixa"}));
    try {
      c.action(device);
      ADD_FAILURE() << c.what << ": nenhum erro";
    } catch (const EDovraError& e) {
      // Compares the category names so that a mismatch prints readable text, along with the
      // error's class and message.
      EXPECT_EQ(NameOf(e.Category()), std::string(NameOf(c.category)))
          << c.what << ": " << e.ClassName() << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace dovra
