// The model a USB printer's maker suggests.
#include <gtest/gtest.h>

#include <filesystem>

#include <dovrapos/engine/ModeloSugerido.h>
#include "tests/support/TempFolder.h"

namespace dovra {
namespace {

// Several spellings of a maker map to one model (Seiko Epson Corp., PROCOMP), and ELGIN maps to
// ppEscVox; an unknown or empty maker gives no suggestion.
TEST(ModeloSugeridoTest, TheMakersThatNameAModel) {
  const struct {
    const char* maker;
    std::optional<TDovraPosPrinterModelo> modelo;
  } cases[] = {
      {"EPSON", ppEscPosEpson},
      {"Seiko Epson Corp.", ppEscPosEpson},
      {"BEMATECH", ppEscBematech},
      {"Daruma Telecomunicacoes", ppEscDaruma},
      {"ELGIN", ppEscVox},
      {"DIEBOLD", ppEscDiebold},
      {"Diebold Procomp", ppEscDiebold},
      {"PROCOMP", ppEscDiebold},
      {"Hewlett-Packard", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ModeloDoFabricante(c.maker), c.modelo) << c.maker;
}

TEST(ModeloSugeridoTest, ThePortOfAConnectedPrinterSuggestsItsMakersModel) {
  namespace fs = std::filesystem;
  testing::TempFolder dir;
  // The roots point the /dev and /sys lookups into the temporary folder, so the test reads the
  // tree it builds here and not the machine's own.
  const TSystemRoots roots{dir.File("dev"), dir.File("sys")};
  for (const auto& [name, id] : {std::pair{"lp0", "MFG:ELGIN;MDL:i9;"},
                                 std::pair{"lp1", "MFG:Generic;MDL:Text Only;"}}) {
    // Each fake printer is a usbmisc entry named after the lpN device, holding an IEEE 1284 id
    // string with MFG and MDL fields.
    fs::create_directories(dir.Path() / "sys/class/usbmisc" / name / "device");
    testing::WriteFile(dir.Path() / "sys/class/usbmisc" / name / "device/ieee1284_id", id);
  }

  // The suggestion carries both the model and the maker and model identity taken from the MFG and
  // MDL fields.
  const std::optional<TModeloSugerido> elgin = ModeloSugeridoDaPorta("/dev/usb/lp0", roots);
  ASSERT_TRUE(elgin);
  EXPECT_EQ(elgin->modelo, ppEscVox);
  EXPECT_EQ(elgin->impressora.identity, (TPrinterIdentity{"ELGIN", "i9"}));
  EXPECT_FALSE(ModeloSugeridoDaPorta("/dev/usb/lp1", roots));  // a maker with no model
  EXPECT_FALSE(ModeloSugeridoDaPorta("/dev/usb/lp2", roots));  // not connected
  // A network port has no usbmisc entry to read, so nothing is suggested.
  EXPECT_FALSE(ModeloSugeridoDaPorta("TCP:10.0.0.5", roots));
}

}  // namespace
}  // namespace dovra
