/*
 * Checks that the Diebold dialect reuses the ESC/POS Epson command set, and pins the places where
 * it differs. Barcodes are built without a Code 128 selector. The QR code uses 1B 28 6B and an
 * alignment byte. The logo is a one-byte number read from the key codes. Identification is a fixed
 * answer that never touches the port. Most tests drive the fixture's printer, whose settings and
 * font state persist from call to call within a test, so each case sets every value it relies on.
 * The last test prints a whole receipt to a FILE: port and compares the file's bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <dovrapos/dialects/DovraEscDiebold.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include "tests/dialects/DialectTestSupport.h"

namespace dovra {
namespace {

using testing::AsHex;

// Fixture on the Diebold model; the test bodies reach its printer as printer and its dialect
// through Dialect().
class EscDieboldTest : public testing::DialectTest {
 protected:
  EscDieboldTest() : DialectTest(ppEscDiebold) {}
};

// Every simple tag but the logo sends what it sends on an ESC/POS Epson printer.
TEST_F(EscDieboldTest, KeepsTheEscPosCommands) {
  EXPECT_EQ(Dialect().ModelName(), "EscDiebold");
  // Two separate printers receive each tag once, in the same order, so any style state left by
  // earlier tags builds up alike on both sides and the fixture's own state plays no part.
  TDovraPosPrinter diebold, escPos;
  diebold.SetModelo(ppEscDiebold);
  escPos.SetModelo(ppEscPosEpson);
  std::vector<std::string> tags;
  diebold.ListTags(tags, false);
  for (const std::string& tag : tags) {
    // Block tags need content and go through TraduzirTagBloco, so they are skipped; the logo tag
    // is skipped because its bytes differ, as LogoNumberFromTheKeyCodes shows.
    if (tag == "</logo>" || diebold.TagProcessor().Tags().Find(tag)->IsBlock()) continue;
    EXPECT_EQ(AsHex(diebold.TraduzirTag(tag)), AsHex(escPos.TraduzirTag(tag))) << tag;
  }
  // A few absolute values keep the loop above from passing when both sides produce the same wrong
  // bytes.
  EXPECT_EQ(AsHex(printer.TraduzirTag("</ce>")), "1B 61 01");
  EXPECT_EQ(AsHex(Dialect().InitCommand()), "1B 32 1B 74 02");
  EXPECT_EQ(AsHex(Dialect().CodePageCommand(pc1252)), "1B 74 10");
  EXPECT_EQ(AsHex(Dialect().DrawerCommand(2)), "1B 70 01 32 C8");
  // The next three lines run in order on one printer: <e> sets the print-mode byte to 20, <in>
  // turns inversion on, and <n> then ORs in 08 to give 28 and repeats 1D 42 01 because inversion
  // is still on.
  EXPECT_EQ(AsHex(printer.TraduzirTag("<e>")), "1B 21 20");
  EXPECT_EQ(AsHex(printer.TraduzirTag("<in>")), "1D 42 01");
  EXPECT_EQ(AsHex(printer.TraduzirTag("<n>")), "1B 21 28 1D 42 01");
  EXPECT_EQ(AsHex(Dialect().PageModeSetupCommand()), "1B 54 00 1B 32 1B 57 00 00 00 00 00 00 00 00");
}

// Every Code 128 tag sends the data as it is, with no selector in front. A leading {B is removed
// ("{BAB" gives length 02 and "AB"), and Code 128 C digits go out as characters, not packed pairs.
// The EAN-13 case shows width 9 held at 04 and height 300 held at FF.
TEST_F(EscDieboldTest, BarcodesUseCode128WithoutSelector) {
  struct Case {
    const char* tag;
    std::string code;
    int width, height;
    const char* hex;
  };
  const std::vector<Case> cases = {
      {"<code128a>", "ABC", 0, 0, "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 03 41 42 43"},
      {"<code128>", "ABC", 0, 0, "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 03 41 42 43"},
      {"<code128b>", "{BAB", 0, 0, "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 02 41 42"},
      {"<code128c>", "1234", 0, 0, "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04 31 32 33 34"},
      {"<ean13>", "789123456789", 9, 300,
       "1D 77 04 1D 68 FF 1D 48 00 1D 6B 43 0C 37 38 39 31 32 33 34 35 36 37 38 39"},
      {"<std>", "12", 0, 0, "31 32"},
  };
  // The barcode settings stay on the fixture's printer between cases, so each case sets width and
  // height itself; text under the bars stays at its default, seen as 1D 48 00.
  for (const Case& c : cases) {
    printer.ConfigBarras().SetLarguraLinha(c.width);
    printer.ConfigBarras().SetAltura(c.height);
    EXPECT_EQ(AsHex(Dialect().BarcodeCommand(c.tag, c.code)), c.hex) << c.tag << " " << c.code;
  }
}

// Each QR function starts with 1B 28 6B instead of ESC/POS Epson's 1D 28 6B, and no model block is
// sent. The byte after 31 42 is 31 for centred and right-aligned text and 30 for left. Module 4 or
// 16 appears as 04 or 10, and error level 1 or 3 appears as the digit 31 or 33.
TEST_F(EscDieboldTest, QRCodeFollowsAlignment) {
  struct Case {
    const char* alignTag;
    int modulo, level;
    const char* hex;
  };
  const std::vector<Case> cases = {
      {"</ce>", 4, 1,
       "1B 28 6B 03 00 31 42 31 1B 28 6B 03 00 31 43 04 1B 28 6B 03 00 31 45 31 "
       "1B 28 6B 06 00 31 50 30 41 42 43 1B 28 6B 03 00 31 51 30"},
      {"</ad>", 16, 3,
       "1B 28 6B 03 00 31 42 31 1B 28 6B 03 00 31 43 10 1B 28 6B 03 00 31 45 33 "
       "1B 28 6B 06 00 31 50 30 41 42 43 1B 28 6B 03 00 31 51 30"},
      {"</ae>", 4, 1,
       "1B 28 6B 03 00 31 42 30 1B 28 6B 03 00 31 43 04 1B 28 6B 03 00 31 45 31 "
       "1B 28 6B 06 00 31 50 30 41 42 43 1B 28 6B 03 00 31 51 30"},
  };
  printer.ConfigQRCode().SetTipo(1);  // no model is selected: the type changes nothing
  for (const Case& c : cases) {
    // The tag is translated only for the alignment state it leaves behind; its own bytes are not
    // checked.
    printer.TraduzirTag(c.alignTag);
    printer.ConfigQRCode().SetLarguraModulo(c.modulo);
    printer.ConfigQRCode().SetErrorLevel(c.level);
    EXPECT_EQ(AsHex(Dialect().QRCodeCommand("ABC")), c.hex) << c.alignTag;
  }
  // 300 data bytes plus the three bytes 31 50 30 give 303 = 0x012F, sent low byte first as 2F 01.
  const std::string big = AsHex(Dialect().QRCodeCommand(std::string(300, 'q')));
  EXPECT_NE(big.find("1B 28 6B 2F 01 31 50 30 71"), std::string::npos);
}

// The logo number is the last byte. Two digit key codes are read as a decimal number held at 9
// ('1','2' gives 12, sent as 09). A blank first code with a digit second gives that digit. Any
// other character in either place gives 00.
TEST_F(EscDieboldTest, LogoNumberFromTheKeyCodes) {
  struct Case {
    char kc1, kc2;
    const char* hex;
  };
  const std::vector<Case> cases = {
      {' ', ' ', "1D 30 39 00"},  // the defaults are no number
      {'0', '3', "1D 30 39 03"}, {'0', '9', "1D 30 39 09"}, {'1', '2', "1D 30 39 09"},
      {'0', '0', "1D 30 39 00"}, {' ', '5', "1D 30 39 05"}, {'5', ' ', "1D 30 39 00"},
      {'A', '1', "1D 30 39 00"}, {'-', '1', "1D 30 39 00"}, {'\0', '4', "1D 30 39 00"},
  };
  // Scale factors above 1 are set so the cases show that they never reach the four bytes.
  printer.ConfigLogo().SetFatorX(3);
  printer.ConfigLogo().SetFatorY(2);
  for (const Case& c : cases) {
    printer.ConfigLogo().SetKeyCode1(static_cast<std::uint8_t>(c.kc1));
    printer.ConfigLogo().SetKeyCode2(static_cast<std::uint8_t>(c.kc2));
    EXPECT_EQ(AsHex(Dialect().LogoCommand()), c.hex) << "'" << c.kc1 << "' '" << c.kc2 << "'";
  }
}

TEST_F(EscDieboldTest, ReadInfoAsksNothing) {
  // No port is open and none could be: the answer is fixed.
  printer.SetPorta("/dev/pts/999999");
  EXPECT_EQ(Dialect().ReadInfo(), "Fabricante=Diebold\r\n");

  // With a port that works as well, reading the info sends nothing and leaves the printer
  // inactive.
  testing::TFakePrinter fake;
  printer.SetPorta(fake.Porta());
  EXPECT_EQ(printer.LerInfoImpressora(), "Fabricante=Diebold\r\n");
  EXPECT_EQ(fake.Received(), "");
  EXPECT_FALSE(printer.Active());
}

TEST_F(EscDieboldTest, ReadStatusIsTheEscPosOne) {
  testing::TFakePrinter fake;
  // The three status queries are answered: 0x10 to the first reads as drawer open and the two 0x12
  // replies add nothing, as in the ESC/POS Epson status tests.
  fake.WhenEndsWith("\x10\x04\x01", "\x10");
  fake.WhenEndsWith("\x10\x04\x02", "\x12");
  fake.WhenEndsWith("\x10\x04\x04", "\x12");
  printer.SetPorta(fake.Porta());
  EXPECT_EQ(printer.LerStatusImpressora(1), TDovraPosStatusSet({stGavetaAberta}));
  EXPECT_EQ(AsHex(fake.Received()), "10 04 01 10 04 02 10 04 04");
}

TEST_F(EscDieboldTest, ReceiptThroughFilePort) {
  const testing::TempFolder dir;
  const std::string out = dir.File("cupom.prn");
  printer.SetPorta("FILE:" + out);
  // One line between receipts gives the single 20 0A just before the partial cut 1D 56 01 at the
  // end of the file.
  printer.SetLinhasEntreCupons(1);
  printer.SetCortaPapel(true);
  // The file starts with the initialisation bytes 1B 32 1B 74 02 already checked in
  // KeepsTheEscPosCommands, followed by the translated text in tag order.
  printer.Ativar();
  printer.Imprimir(
      "</ce><a>OFERTA</a>\n"
      "<qrcode>X1</qrcode>"
      "</ae><code128c>0123</code128c>"
      "<n>OK</n></corte_parcial>");
  printer.Desativar();
  EXPECT_EQ(AsHex(testing::ReadFile(out)),
            "1B 32 1B 74 02 "
            "1B 61 01 1B 21 10 4F 46 45 52 54 41 1B 21 00 0A "  // centred, double height
            // QR centred (alignment is centre at that point)
            "1B 28 6B 03 00 31 42 31 1B 28 6B 03 00 31 43 04 1B 28 6B 03 00 31 45 30 "
            "1B 28 6B 05 00 31 50 30 58 31 1B 28 6B 03 00 31 51 30 "
            "1B 61 00 "
            "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04 30 31 32 33 "  // digits as characters
            "1B 21 08 4F 4B 1B 21 00 "
            "20 0A 1D 56 01");
}

}  // namespace
}  // namespace dovra
