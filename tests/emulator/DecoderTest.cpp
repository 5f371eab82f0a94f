// What the virtual printer makes of hand-written byte streams, dialect by dialect. Every case is
// fed whole and one byte at a time: a command cut between two reads must decode the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/emulator/EmulatorTestSupport.h"
#include <dovrapos/util/Bytes.h>

namespace dovra::emulator::test {

using namespace dovra::receipt;
namespace {

// A short alias, so each byte stream below reads as hex strings joined with plain text.
std::string H(const char* hex) { return Hex(hex); }

// transcripts holds one string per receipt. A cut closes the current receipt, so a stream with one
// cut in the middle gives two entries, and a stream that prints nothing gives none.
struct Case {
  const char* name;
  TDovraPosPrinterModelo modelo;
  std::string bytes;
  std::vector<std::string> transcripts;
};

// Each case is decoded twice: once in a single read, and once with 1 as the third argument, one
// byte per read. Both runs must give the same transcripts.
void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(Decode(c.modelo, c.bytes).transcripts, c.transcripts);
  EXPECT_EQ(Decode(c.modelo, c.bytes, 1).transcripts, c.transcripts) << "byte by byte";
}

// Styles show as tags such as {n}, {e,n} or {ce}, and {/} closes a run. One ESC ! byte can set
// several styles: 28 carries the 20 and 08 bits and shows as {e,n}. E7 prints as τ under 437 at
// power-on and as ç after ESC t 10 selects 1252.
TEST(EscPosDecoder, TextStylesAlignmentAndCodePages) {
  const std::vector<Case> cases = {
      {"print mode and the separate style commands", ppEscPosEpson,
       H("1B 21 08") + "N" + H("1B 21 28") + "NE" + H("1B 21 00 1D 42 01") + "I" +
           H("1D 42 00 1B 34") + "it" + H("1B 35 1B 2D 01") + "s" + H("1B 2D 00 1B 4D 01") +
           "b" + H("1B 4D 00 1B 21 01") + "c" + H("1B 21 90") + "as" + H("1B 21 00 0A"),
       {"{n}N{/}{e,n}NE{/}{in}I{/}{i}it{/}{s}s{/}{fb}b{/}{c}c{/}{a,s}as{/}\n"}},
      {"GS ! sizes and ESC E / ESC G bold", ppEscPosEpson,
       H("1D 21 11") + "x" + H("1D 21 00 1B 45 01") + "y" + H("1B 45 00 1B 47 01") + "z" +
           H("1B 47 00 0A"),
       {"{e,a}x{/}{n}yz{/}\n"}},
      {"alignment is taken at the start of a line", ppEscPosEpson,
       H("1B 61 01") + "A" + H("0A 1B 61 02") + "B" + H("0A 1B 61 00") + "C" + H("0A") + "x" +
           H("1B 61 31") + "y" + H("0A") + "z" + H("0A"),
       {"{ce}A\n{ad}B\nC\nxy\n{ce}z\n"}},
      {"CR is ignored, an empty LF is a blank line, HT goes to the next tab stop", ppEscPosEpson,
       "ab" + H("0D 0A 0A 09") + "c" + H("0A"), {"ab\n\n        c\n"}},
      {"code pages: 437 at power-on, then 1252, 850, 860, 852", ppEscPosEpson,
       H("E7 1B 74 10 E7 1B 74 02 9B 1B 74 03 84 1B 74 12 A5 0A"), {"τçøãą\n"}},
      {"a code page it has no table for stays unknown and changes nothing", ppEscPosEpson,
       H("1B 74 05 E7 0A"), {"[DESCONHECIDO [ESC]t[ENQ]]τ\n"}},
      {"reset prints what is pending and clears styles, alignment and code page", ppEscPosEpson,
       H("1B 74 10 1B 61 01 1B 21 08") + "a" + H("1B 40") + "b" + H("E7 0A"),
       {"{ce}{n}a{/}\nbτ\n"}},
  };
  for (const Case& c : cases) Check(c);
}

// GS w and GS h stay in force for later barcodes: GS h 32 gives altura=50 for both. GS H 02 and
// then 00 turn the text under the bars on and off. Code set C packs two digits per byte, so 01 17
// 2D are 1, 23 and 45, printed as 012345. ESC W sizes are two bytes, low byte first, so 00 02 is
// 512 and 00 01 is 256.
TEST(EscPosDecoder, BlocksCutsAndPageMode) {
  const std::vector<Case> cases = {
      {"barcode settings apply to the next barcodes", ppEscPosEpson,
       H("1D 77 02 1D 68 32 1D 48 02 1D 6B 43 0C") + "789012345678" + H("1D 48 00 1D 6B 04") +
           "ABC" + H("00"),
       {"[BARRAS EAN13 dados=789012345678 largura=2 altura=50 texto=sim]\n"
        "[BARRAS CODE39 dados=ABC largura=2 altura=50 texto=nao]\n"}},
      {"code 128 code sets: B as text, C as digit pairs", ppEscPosEpson,
       H("1D 6B 49 05 7B 42") + "ABC" + H("1D 6B 49 05 7B 43 01 17 2D"),
       {"[BARRAS CODE128 dados=ABC conjunto=B largura=3 altura=162 texto=nao]\n"
        "[BARRAS CODE128 dados=012345 conjunto=C largura=3 altura=162 texto=nao]\n"}},
      {"QR code functions, stored logos, drawer and beep", ppEscPosEpson,
       H("1B 61 01 1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 31"
         " 1D 28 6B 06 00 31 50 30 41 42 43 1D 28 6B 03 00 31 51 30 1B 61 00"
         " 1C 70 07 03 1D 28 4C 06 00 30 45 30 31 01 01 1B 70 01 64 FA"
         " 1B 28 41 05 00 61 64 01 32 32"),
       {"{ce}[QRCODE dados=ABC modulo=4 correcao=M]\n[LOGO n=7 x=2 y=2]\n"
        "[LOGO kc1=48 kc2=49]\n[GAVETA 2]\n[BIP]\n"}},
      {"a cut ends the receipt; a pending line is printed before a block", ppEscPosEpson,
       "a" + H("1D 56 01") + "b" + H("0A 1D 56 00"),
       {"a\n[CORTE PARCIAL]\n", "b\n[CORTE TOTAL]\n"}},
      {"page mode is printed as one block", ppEscPosEpson,
       H("1B 4C 1B 54 03 1B 57 00 00 00 00 00 02 00 01") + "pg" + H("0A 1B 0C 1B 53"),
       {"[MODO PAGINA direcao=3 x=0 y=0 largura=512 altura=256]\npg\n[FIM MODO PAGINA]\n"}},
      {"a page left unprinted is reported, not dropped", ppEscPosEpson,
       H("1B 4C") + "lost" + H("0A 1B 53") + "std" + H("0A"),
       {"[MODO PAGINA direcao=0 x=0 y=0 largura=0 altura=0]\nlost\n"
        "[FIM MODO PAGINA NAO IMPRESSO]\nstd\n"}},
  };
  for (const Case& c : cases) Check(c);
}

// Raster pictures, and graphics kept in the printer by key codes until deleted: a reset does
// not forget them.
TEST(EscPosDecoder, PicturesAndStoredGraphics) {
  // This defines a graphic under key codes 41 42, shown as kc1=65 kc2=66. It is 16 dots wide (10
  // 00) and 2 high (02 00), so its 32 dots fill exactly the four data bytes 80 01 F0 0F.
  const std::string define16x2AB = H("1D 28 4C 0F 00 30 43 30 41 42 01 10 00 02 00 31 80 01 F0 0F");
  // This prints the graphic held under those key codes. The transcript adds imagem=16x2 only while
  // a definition is held for them.
  const std::string printAB = H("1D 28 4C 06 00 30 45 41 42 01 01");
  // The first row joins two bands 16 dots wide, of heights 2 and 1, into one 16x3 picture. In the
  // last row the definition gives 14 as its parameter count and carries only three data bytes for
  // 16x2 dots, so it is refused, and the print after it has no image.
  const std::vector<Case> cases = {
      {"bands of one width in a row are one picture; each keeps the alignment", ppEscPosEpson,
       H("1D 76 30 00 02 00 02 00 80 01 F0 0F 1D 76 30 00 02 00 01 00 FF 00") +
           H("1B 61 01 1D 76 30 33 01 00 01 00 AA 1D 76 30 00 01 00 01 00 55"),
       {"[IMAGEM 16x3]\n{ce}[IMAGEM 8x1 x=2 y=2]\n{ce}[IMAGEM 8x1]\n"}},
      {"text between bands starts a new picture; an empty band prints nothing", ppEscPosEpson,
       H("1D 76 30 00 01 00 01 00 AA") + "t" + H("0A 1D 76 30 00 01 00 01 00 55") +
           H("1D 76 30 00 00 00 05 00"),
       {"[IMAGEM 8x1]\nt\n[IMAGEM 8x1]\n"}},
      {"stored graphics print as stored, through a reset, until deleted", ppEscPosEpson,
       define16x2AB + printAB + H("1B 40") + printAB + H("1D 28 4C 04 00 30 42 41 42") + printAB,
       {"[LOGO kc1=65 kc2=66 imagem=16x2]\n[LOGO kc1=65 kc2=66 imagem=16x2]\n"
        "[LOGO kc1=65 kc2=66]\n"}},
      {"the long form defines too; deleting all forgets every key", ppEscPosEpson,
       H("1D 38 4C 0F 00 00 00 30 43 30 41 42 01 10 00 02 00 31 80 01 F0 0F") + printAB +
           H("1D 28 4C 05 00 30 41 43 4C 52") + printAB,
       {"[LOGO kc1=65 kc2=66 imagem=16x2]\n[LOGO kc1=65 kc2=66]\n"}},
      {"a definition whose dots do not match its size is unknown", ppEscPosEpson,
       H("1D 28 4C 0E 00 30 43 30 41 42 01 10 00 02 00 31 80 01 F0") + printAB,
       {"[DESCONHECIDO [GS](L[14][NUL]0C0AB[SOH][16][NUL][STX][NUL]1[128][SOH][240]]\n"
        "[LOGO kc1=65 kc2=66]\n"}},
  };
  // The rows are checked first; the dots of two of these streams are then compared directly.
  for (const Case& c : cases) Check(c);

  // The dots themselves: the two bands one under the other, the stored logo as defined.
  const TDecoded d = Decode(ppEscPosEpson, cases[0].bytes + define16x2AB + printAB);
  ASSERT_EQ(d.receipts.size(), 1u);
  const auto& elements = d.receipts[0].elements;
  // The four elements are the joined 16x3 picture, the two 8x1 pictures, and the logo printed from
  // the definition appended after them.
  ASSERT_EQ(elements.size(), 4u);
  image::MonoBitmap expected(16, 3);
  // Each row is two bytes: 80 01 and F0 0F come from the first band, and FF 00 from the second.
  expected.bits = {0x80, 0x01, 0xF0, 0x0F, 0xFF, 0x00};
  EXPECT_EQ(std::get<TPicture>(elements[0]).dots, expected);
  // Cutting the expected bitmap to its first two rows leaves exactly the four defined bytes, which
  // the printed logo must hold.
  expected.height = 2;
  expected.bits.resize(4);
  EXPECT_EQ(std::get<TLogo>(elements[3]).stored, expected);
}

// Bytes the dialect cannot use are kept in place as [DESCONHECIDO ...]. Control bytes appear by
// name and other non-printing bytes in decimal, so 1D 99 becomes [GS][153]. When a parameter makes
// no sense, only the command head is unknown. The rest is read again as ordinary input, so GS V 07
// leaves [7] as a piece of its own.
TEST(EscPosDecoder, UnknownBytesAreKeptWhereTheyArrived) {
  const std::vector<Case> cases = {
      {"an unknown ESC command takes one byte with it", ppEscPosEpson,
       "ab" + H("1B 78") + "x" + H("01") + "c" + H("0A"),
       {"ab[DESCONHECIDO [ESC]x]x[DESCONHECIDO [SOH]]c\n"}},
      {"unknown bytes alone make a receipt", ppEscPosEpson, H("1D 99"),
       {"[DESCONHECIDO [GS][153]]\n"}},
      {"a run of control bytes it does not know is one piece; a command ends it", ppEscPosEpson,
       "a" + H("01 02 01 1B 45 01 02 03 1B 78 01") + "b" + H("0A"),
       {"a[DESCONHECIDO [SOH][STX][SOH]][DESCONHECIDO [STX][ETX]][DESCONHECIDO [ESC]x]"
        "[DESCONHECIDO [SOH]]{n}b{/}\n"}},
      {"a command cut off by the end of the connection", ppEscPosEpson,
       "ok" + H("1D 6B 43 05") + "12", {"ok[DESCONHECIDO [GS]kC[ENQ]12]\n"}},
      {"a command whose parameters make no sense is unknown from its head", ppEscPosEpson,
       H("1D 56 07") + "x" + H("1D 6B 07") + "y" + H("0A"),
       {"[DESCONHECIDO [GS]V][DESCONHECIDO [7]]x[DESCONHECIDO [GS]k][DESCONHECIDO [7]]y\n"}},
      {"a QR function it does not know keeps the whole command", ppEscPosEpson,
       H("1D 28 6B 03 00 31 42 31 1D 28 41 02 00 01 02"),
       {"[DESCONHECIDO [GS](k[ETX][NUL]1B1][DESCONHECIDO [GS](A[STX][NUL][SOH][STX]]\n"}},
  };
  for (const Case& c : cases) Check(c);
}

// The third argument sets the read size: pieces of 65536 bytes, or 0 for the whole stream in one
// read. The fourth is the column count, as in the wrapping test.
TEST(EscPosDecoder, ACommandThatNeverEndsIsGivenUp) {
  // A barcode whose NUL comes only after a megabyte: the printer stops waiting for it, and
  // gives it up just the same when the whole command arrives in one read.
  const std::string bytes = H("1D 6B 04") + std::string(1200000, 'A') + H("00");
  for (std::size_t piece : {std::size_t{65536}, std::size_t{0}}) {
    SCOPED_TRACE(piece);
    const TDecoded d = Decode(ppEscPosEpson, bytes, piece, 250);
    ASSERT_EQ(d.transcripts.size(), 1u);
    // Once given up, the head GS k and its type byte 4 become unknown pieces and the A's are
    // printed as plain text. The late NUL is then unknown on its own.
    EXPECT_TRUE(d.transcripts[0].starts_with("[DESCONHECIDO [GS]k][DESCONHECIDO [4]]AAAA"))
        << d.transcripts[0].substr(0, 80);
    EXPECT_TRUE(d.transcripts[0].ends_with("AAA[DESCONHECIDO [NUL]]\n"));
  }
}

// Decode takes the column count as its fourth argument. How many characters fit in a line depends
// on the font: 48 normal in 48 columns, 64 condensed in 48, and 20 expanded in 40.
TEST(EscPosDecoder, LinesWrapAtThePaperWidth) {
  struct WrapCase {
    const char* name;
    std::string bytes;
    int columns;
    std::string transcript;
  };
  const std::vector<WrapCase> cases = {
      {"normal font", std::string(50, 'x') + "\n", 48,
       std::string(48, 'x') + "\nxx\n"},
      {"condensed fits 64 in 48 columns", H("1B 21 01") + std::string(65, 'c'), 48,
       "{c}" + std::string(64, 'c') + "{/}\n{c}c{/}\n"},
      {"expanded fits half", H("1B 21 20") + std::string(21, 'e'), 40,
       "{e}" + std::string(20, 'e') + "{/}\n{e}e{/}\n"},
      {"a line of exactly the width feeds once", std::string(32, 'y') + "\n", 32,
       std::string(32, 'y') + "\n"},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TDecoded d = Decode(ppEscPosEpson, c.bytes, 0, c.columns);
    ASSERT_EQ(d.transcripts.size(), 1u);
    EXPECT_EQ(d.transcripts[0], c.transcript);
  }
}

TEST(EscPosDecoder, StatusAndIdentificationQueriesArePassedOn) {
  const TDecoded d = Decode(ppEscPosEpson, H("10 04 01 10 04 04 1D 49 42 1D 49 32"), 1);
  ASSERT_EQ(d.queries.size(), 4u);
  EXPECT_EQ(d.queries[0].kind, TQueryKind::kRealTimeStatus);
  EXPECT_EQ(d.queries[0].param, 1);
  EXPECT_EQ(d.queries[1].param, 4);
  EXPECT_EQ(d.queries[2].kind, TQueryKind::kPrinterId);
  EXPECT_EQ(d.queries[2].param, 'B');
  EXPECT_EQ(d.queries[3].bytes, H("1D 49 32"));
  EXPECT_TRUE(d.transcripts.empty()) << "queries print nothing";
}

// Diebold takes its QR functions under ESC ( k and prints logo 3 from GS 0 9 03. Its Code 128 has
// no code-set selector, so {A stays in the data.
TEST(DieboldDecoder, OwnQrAndLogoAndPlainCode128) {
  Check({"QR alignment under ESC ( k, logo by GS 0 9, code 128 without selector", ppEscDiebold,
         H("1B 28 6B 03 00 31 42 31 1B 28 6B 03 00 31 43 04 1B 28 6B 03 00 31 45 31"
           " 1B 28 6B 06 00 31 50 30 41 42 43 1B 28 6B 03 00 31 51 30 1B 61 00"
           " 1D 30 39 03 1D 6B 49 05 7B 41 41 42 43"),
         {"{ce}[QRCODE dados=ABC modulo=4 correcao=M]\n[LOGO n=3]\n"
          "[BARRAS CODE128 dados={AABC largura=3 altura=162 texto=nao]\n"}});
}

// Bematech turns styles on and off with commands of their own, and the last row cancels the whole
// group before p. After ESC t 8, C3 A3 reads as ã and E2 82 AC as €. ESC t 2 then prints C6 as ã.
TEST(BematechDecoder, CommandSet) {
  const std::vector<Case> cases = {
      {"styles have commands of their own; ESC ! 0, ESC H and ESC 5 cancel them all",
       ppEscBematech,
       H("1B 45") + "n" + H("1B 46 1B 57 01") + "e" + H("1B 57 00 1B 64 01") + "a" +
           H("1B 64 00 1B 0F") + "c" + H("1B 48 1B 34") + "i" + H("1B 35 1B 2D 01") + "s" +
           H("1B 45 1B 0F 1B 34 1B 21 00 1B 48 1B 35") + "p" + H("0A"),
       {"{n}n{/}{e}e{/}{a}a{/}{c}c{/}{i}i{/}{s}s{/}p\n"}},
      {"mode selection prints nothing; code page 8 is UTF-8", ppEscBematech,
       H("1D F9 20 00 1B 74 08") + "P" + H("C3 A3") + "o" + H("E2 82 AC 0A 1B 74 02 C6 0A"),
       {"Pão€\nã\n"}},
      {"QR code, plain code 128, logo, drawers and cuts", ppEscBematech,
       H("1D 6B 51 02 08 00 01 03 00 41 42 43 1D 77 03 1D 6B 49 05 7B 41 58 59 5A"
         " 1C 70 01 00 1B 76 C8 1B 80 C8 1B 28 41 04 00 01 02 01 00 1B 6D 1B 77"),
       {"[QRCODE dados=ABC modulo=8 correcao=Q]\n"
        "[BARRAS CODE128 dados={AXYZ largura=3 altura=162 texto=nao]\n[LOGO n=1]\n"
        "[GAVETA 1]\n[GAVETA 2]\n[BIP]\n[CORTE PARCIAL]\n",
        "[CORTE TOTAL]\n"}},
      {"ESC/POS-only commands are unknown here", ppEscBematech,
       H("1D 42 01") + "x" + H("1B 4C 0A"),
       {"[DESCONHECIDO [GS]B][DESCONHECIDO [SOH]]x[DESCONHECIDO [ESC]L]\n"}},
  };
  for (const Case& c : cases) Check(c);

  // GS F8 31 is the Bematech status query. GS F9 27 n is the information query, with n as param.
  const TDecoded d = Decode(ppEscBematech, H("1D F8 31 1D F9 27 00 1D F9 27 03"), 1);
  ASSERT_EQ(d.queries.size(), 3u);
  EXPECT_EQ(d.queries[0].kind, TQueryKind::kBematechStatus);
  EXPECT_EQ(d.queries[1].kind, TQueryKind::kBematechInfo);
  EXPECT_EQ(d.queries[1].param, 0);
  EXPECT_EQ(d.queries[2].param, 3);
}

// GS o stores the QR settings, and GS k 0B then prints data up to the NUL. In the second stream,
// ENQ and the Bematech status query each come through as a query.
TEST(ElginDecoder, QrCodeAndEnq) {
  Check({"GS o sets the QR code up, GS k 0B prints it", ppEscVox,
         H("1D 6F 00 04 00 02 1D 6B 0B 48 41 2C") + "ABC" + H("00 1B 57 01") + "x" + H("0A"),
         {"[QRCODE dados=ABC modulo=4 correcao=H]\n{e}x{/}\n"}});
  const TDecoded d = Decode(ppEscVox, H("05 1D F8 31"));
  ASSERT_EQ(d.queries.size(), 2u);
  EXPECT_EQ(d.queries[0].kind, TQueryKind::kEnq);
  EXPECT_EQ(d.queries[1].kind, TQueryKind::kBematechStatus);
}

TEST(DarumaDecoder, CommandSet) {
  // ESC C6 is followed by 40 characters. Only the 31st is not X, so the transcript shows setting
  // 31 changed to 1.
  const std::string config = H("1B C6") + std::string(30, 'X') + "1" + std::string(9, 'X');
  // In the last row a configuration string on its own leaves the transcript list empty, so it
  // opens no receipt.
  const std::vector<Case> cases = {
      {"styles and alignment", ppEscDaruma,
       H("1B 6A 01") + "c" + H("0A 1B 6A 00 1B 45") + "n" + H("1B 46 1B 77 01") + "a" +
           H("1B 77 00 1B 34 01") + "i" + H("1B 34 00 1B 0F") + "c" + H("14 1B 57 01") + "e" +
           H("1B 21 00 12 0A"),
       {"{ce}c\n{n}n{/}{a}a{/}{i}i{/}{c}c{/}{e}e{/}\n"}},
      {"barcode, QR code, logo, drawer, beep and cut", ppEscDaruma,
       H("1B 62 02 02 32 00") + "1234567" + H("00 1B 81 05 00 04 00 41 42 43 1B 81 05 00 05 51") +
           "XYZ" + H("16 08 16 09 1B 70 07 1B 6D"),
       {"[BARRAS EAN8 dados=1234567 largura=2 altura=50 texto=nao]\n"
        "[QRCODE dados=ABC modulo=4 correcao=L]\n[QRCODE dados=XYZ modulo=5 correcao=Q]\n"
        "[LOGO]\n[GAVETA 1]\n[BIP]\n[CORTE TOTAL]\n"}},
      {"the configuration string is shown by the settings it changes, and its condensed "
       "font fits 57 characters in 48 columns",
       ppEscDaruma, config + H("1B 0F") + std::string(58, 'c'),
       {"[CONFIGURACAO 31=1]\n{c}" + std::string(57, 'c') + "{/}\n{c}c{/}\n"}},
      {"a configuration string alone prints no receipt", ppEscDaruma, config, {}},
  };
  for (const Case& c : cases) Check(c);

  // ENQ, GS ENQ and the ESC commands C7, C3 and E5 come out in order as five queries, each of its
  // own kind.
  const TDecoded d = Decode(ppEscDaruma, H("05 1D 05 1B C7 1B C3 1B E5"), 1);
  ASSERT_EQ(d.queries.size(), 5u);
  EXPECT_EQ(d.queries[0].kind, TQueryKind::kEnq);
  EXPECT_EQ(d.queries[1].kind, TQueryKind::kGsEnq);
  EXPECT_EQ(d.queries[2].kind, TQueryKind::kDarumaFirmware);
  EXPECT_EQ(d.queries[3].kind, TQueryKind::kDarumaModel);
  EXPECT_EQ(d.queries[4].kind, TQueryKind::kDarumaSettings);
}

// In ESC/P2, SI after a reset turns condensed on and DC2 turns it off, and ESC W takes ASCII 1 or
// 0. ESC 0 takes no parameter, so the 05 after it is unknown on its own. Plain text knows only CR
// LF, so ESC E is unknown and the d after it prints.
TEST(EscP2AndTextDecoders, CommandSets) {
  const std::vector<Case> cases = {
      {"ESC/P2: reset then SI is condensed; double-strike and double width", ppEscEpsonP2,
       H("1B 40 0F") + "x" + H("0A 12 1B 47") + "b" + H("1B 48 1B 57 31") + "e" +
           H("1B 57 30 1B 34") + "i" + H("1B 35 0A"),
       {"{c}x{/}\n{n}b{/}{e}e{/}{i}i{/}\n"}},
      {"ESC/P2: ESC 0 takes no parameter, so a byte after it is data", ppEscEpsonP2,
       H("1B 30 05") + "ok" + H("0A"), {"[DESCONHECIDO [ENQ]]ok\n"}},
      {"plain text: CR LF lines, every command unknown", ppTexto,
       "abc" + H("0D 0A 1B 45") + "d" + H("0D 0A"), {"abc\n[DESCONHECIDO [ESC]E]d\n"}},
  };
  for (const Case& c : cases) Check(c);
}

}  // namespace
}  // namespace dovra::emulator::test
