// Elgin dialect: the Bematech command set with its own QR code and ENQ status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include <dovrapos/dialects/DovraEscElgin.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include "tests/dialects/DialectTestSupport.h"
#include <dovrapos/util/Bytes.h>

namespace dovra {
namespace {

using testing::AsHex;
using testing::H;

// Fixture on the ppEscVox model; VoxSelectsElginOnTopOfBematech shows that this model runs the
// EscElgin dialect.
class ElginTest : public testing::DialectTest {
 protected:
  ElginTest() : DialectTest(ppEscVox) {}
};

TEST_F(ElginTest, VoxSelectsElginOnTopOfBematech) {
  EXPECT_EQ(Dialect().ModelName(), "EscElgin");
  EXPECT_DOUBLE_EQ(Dialect().ColumnRatios().Condensada, 0.75);
  EXPECT_DOUBLE_EQ(Dialect().ColumnRatios().Expandida, 2.0);
}

// Every simple tag sends what it sends on a Bematech printer.
TEST_F(ElginTest, SimpleTagsAreBematechs) {
  // A separate Bematech printer receives the same tags in the same order, so any style state
  // builds up the same way on both sides.
  TDovraPosPrinter bematech;
  bematech.SetModelo(ppEscBematech);
  std::vector<std::string> tags;
  printer.ListTags(tags, false);
  for (const std::string& tag : tags) {
    // Only block tags are skipped, since they need content; unlike the Diebold comparison, the
    // logo tag must match here too.
    if (printer.TagProcessor().Tags().Find(tag)->IsBlock()) continue;
    EXPECT_EQ(AsHex(printer.TraduzirTag(tag)), AsHex(bematech.TraduzirTag(tag))) << tag;
  }
  // With no lines between receipts, the full cut is the cut command alone, with no feed in front
  // of it.
  printer.SetLinhasEntreCupons(0);
  EXPECT_EQ(AsHex(printer.TraduzirTag("</corte_total>")), H("1B 77"));
}

// Everything but the QR code and the status comes from Bematech.
TEST_F(ElginTest, InheritedBuilders) {
  // The Bematech initialisation puts 1D F9 20 00 ahead of the line-spacing and code-page commands,
  // and drawer 2 is the three-byte 1B 80 C8.
  EXPECT_EQ(AsHex(Dialect().InitCommand()), H("1D F9 20 00 1B 32 1B 74 02"));
  EXPECT_EQ(AsHex(Dialect().CodePageCommand(pcUTF8)), H("1B 74 08"));
  EXPECT_EQ(AsHex(Dialect().DrawerCommand(2)), H("1B 80 C8"));
  EXPECT_EQ(AsHex(Dialect().LogoCommand()), H("1C 70 01 00"));
  EXPECT_EQ(AsHex(Dialect().BarcodeCommand("<code128c>", "1234")),
            H("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04 31 32 33 34"));
  EXPECT_EQ(AsHex(Dialect().FontCommand(fkBold, true)), H("1B 45"));
  // There is no inverted font and no page-mode setup: both calls return empty strings.
  EXPECT_EQ(Dialect().FontCommand(fkInverted, true), "");
  EXPECT_EQ(Dialect().PageModeSetupCommand(), "");
}

// Each command is 1D 6F 00, the module width, 00 and the type, then 1D 6B 0B, a letter for the
// error level (L, M, Q, H for 0 to 3), "A,", the data and a closing 00. For example, type 1, width
// 16 and level 0 give 10 00 01 and 4C.
TEST_F(ElginTest, QRCode) {
  struct Case {
    int tipo, largura, error;
    const char* hex;
  };
  const Case cases[] = {
      {2, 4, 0, "1D 6F 00 04 00 02 1D 6B 0B 4C 41 2C 41 42 43 00"},
      {2, 4, 1, "1D 6F 00 04 00 02 1D 6B 0B 4D 41 2C 41 42 43 00"},
      {2, 4, 2, "1D 6F 00 04 00 02 1D 6B 0B 51 41 2C 41 42 43 00"},
      {2, 4, 3, "1D 6F 00 04 00 02 1D 6B 0B 48 41 2C 41 42 43 00"},
      {1, 16, 0, "1D 6F 00 10 00 01 1D 6B 0B 4C 41 2C 41 42 43 00"},
      {1, 1, 0, "1D 6F 00 01 00 01 1D 6B 0B 4C 41 2C 41 42 43 00"},
  };
  for (const Case& c : cases) {
    printer.ConfigQRCode().SetTipo(c.tipo);
    printer.ConfigQRCode().SetLarguraModulo(c.largura);
    printer.ConfigQRCode().SetErrorLevel(c.error);
    EXPECT_EQ(AsHex(Dialect().QRCodeCommand("ABC")), H(c.hex))
        << c.tipo << "/" << c.largura << "/" << c.error;
  }
  // No length field: long data goes out whole, ended by 00.
  const std::string big(400, 'z');
  // The settings are still those of the last case (type 1, width 1, level 0), which is why the
  // header reads 01 00 01 and 4C.
  EXPECT_EQ(Dialect().QRCodeCommand(big),
            Hex("1D 6F 00 01 00 01 1D 6B 0B 4C 41 2C") + big + Hex("00"));
}

using ElginSerialTest = testing::OnFakePrinter<ElginTest>;

// One ENQ byte is sent and one reply byte decoded. Bit 0 clear means off line, bit 3 clear means
// cover open and bit 1 set means no paper. Bits 2 and 4, set together in every case here, give
// drawer open and low paper. So 0x0B, with bits 0, 1 and 3, reads as no paper only.
TEST_F(ElginSerialTest, StatusBits) {
  struct Case {
    const char* reply;
    TDovraPosStatusSet expected;
  };
  const Case cases[] = {
      {"09", {}},                             // on line, cover closed
      {"00", {stOffLine, stTampaAberta}},
      {"1D", {stGavetaAberta, stPoucoPapel}},
      {"0B", {stSemPapel}},
      {"E9", {}},                             // bits 5 to 7 carry nothing
      {"16", {stPoucoPapel, stSemPapel, stGavetaAberta, stOffLine, stTampaAberta}},
  };
  for (const Case& c : cases) {
    // A new fake for each case, so each reading sees only its own reply.
    testing::TFakePrinter fake;
    fake.WhenEndsWith(Hex("05"), Hex(c.reply));
    Open(fake);
    EXPECT_EQ(StatusToString(ReadStatus()), StatusToString(c.expected)) << c.reply;
    EXPECT_EQ(AsHex(fake.Received()), H("05"));
  }
}

TEST_F(ElginSerialTest, NoStatusReply) {
  testing::TFakePrinter fake;
  // With no reply at all, the status holds only the read error.
  fake.SetMode(testing::TFakePrinter::Mode::kSilent);
  Open(fake);
  EXPECT_EQ(StatusToString(ReadStatus()), StatusToString({stErroLeitura}));
}

// Identification is Bematech's.
TEST_F(ElginSerialTest, Identification) {
  testing::TFakePrinter fake;
  // The model reply keeps its trailing blanks; five zero bytes in answer to 1D F8 31 give
  // Guilhotina=1.
  fake.WhenEndsWith(Hex("1D F9 27 00"), "I9 FULL   ");
  fake.WhenEndsWith(Hex("1D F9 27 01"), "ABC");
  fake.WhenEndsWith(Hex("1D F9 27 03"), "1.2");
  fake.WhenEndsWith(Hex("1D F8 31"), Hex("00 00 00 00 00"));
  Open(fake);
  EXPECT_EQ(Dialect().ReadInfo(),
            "Modelo=I9 FULL   \r\nSerial=ABC\r\nFirmware=1.2\r\nGuilhotina=1\r\n");
}

TEST_F(ElginTest, ReceiptEndToEnd) {
  const testing::TempFolder dir;
  const std::string file = dir.File("cupom.prn");
  std::string log;
  // The callback appends every log line and ignores its bool argument; the collected log is
  // searched for the model line at the end.
  printer.SetOnGravarLog([&](const std::string& line, bool&) { log += line; });
  printer.SetPorta("FILE:" + file);
  printer.SetLinhasEntreCupons(1);
  // Module width 6 shows up as the 06 of the QR header; the type stays at its default, seen as 02.
  printer.ConfigQRCode().SetLarguraModulo(6);
  printer.Ativar();
  printer.Imprimir(
      "</ad><s>Elgin</s>\n<code128>{BX1</code128><qrcode>ABC</qrcode></corte_parcial>");
  printer.Desativar();
  const std::string out = testing::ReadFile(file);

  // The expected bytes are the init command, 1B 61 02 for right alignment, and underline on and
  // off around "Elgin". Code 128 follows with its {B selector removed (length 02, "X1"). Then come
  // the QR code and one feed line before the partial cut 1B 6D.
  const std::string expected = Hex("1D F9 20 00 1B 32 1B 74 02") +
                               Hex("1B 61 02 1B 2D 01") + "Elgin" + Hex("1B 2D 00 0A") +
                               Hex("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 02") + "X1" +
                               Hex("1D 6F 00 06 00 02 1D 6B 0B 4C 41 2C") + "ABC" + Hex("00") +
                               Hex("20 0A 1B 6D");
  EXPECT_EQ(AsHex(out), AsHex(expected));
  EXPECT_NE(log.find("  - Modelo.: EscElgin\r\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace dovra
