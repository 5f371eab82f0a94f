// Epson ESC/P2 dot-matrix printers, and plain text printers.
#include <dovrapos/receipt/Decoders.h>
#include "Handlers.h"
#include "Heads.h"

namespace dovra::receipt {

using namespace handlers;
using namespace heads;

namespace {

// ESC ! n (master select): condensed (bit 2), bold (3 and 4), double width (5), italic (6),
// underline (7).
void MasterSelect(TDecoder& d, std::string_view p) {
  // Bits: 0x04 condensed, 0x08 or 0x10 bold, 0x20 expanded, 0x40 italic, 0x80 underline. Example:
  // n = 0x24 sets condensed and expanded and clears bold, italic and underline.
  const unsigned char n = Byte(p, 0);
  // Each flag listed here is overwritten, so ESC ! cancels earlier ESC E or ESC 4 settings. Double
  // height and font B are left as they are.
  TTextStyle& s = d.Settings().style;
  s.condensed = n & 0x04;
  s.bold = n & 0x18;
  s.expanded = n & 0x20;
  s.italic = n & 0x40;
  s.underline = n & 0x80;
}

}  // namespace

// ESC 0 and ESC A set the line spacing directly on the builder, so ESC 2 or a reset brings back
// the default.
TCommandTable EscP2Commands() {
  return {
      {"\n", NoParams(), LineFeed},
      {"\r", NoParams(), Ignore},
      {"\t", NoParams(), Tab},
      {"\x0f", NoParams(), SetStyle(&TTextStyle::condensed, true)},
      {"\x12", NoParams(), SetStyle(&TTextStyle::condensed, false)},
      {Esc("\x0f"), NoParams(), SetStyle(&TTextStyle::condensed, true)},
      {Esc("@"), NoParams(), Reset},
      {Esc("!"), Fixed(1), MasterSelect},
      {Esc("W"), Fixed(1), StyleFromParam(&TTextStyle::expanded)},
      {Esc("w"), Fixed(1), StyleFromParam(&TTextStyle::doubleHeight)},
      {Esc("4"), NoParams(), SetStyle(&TTextStyle::italic, true)},
      {Esc("5"), NoParams(), SetStyle(&TTextStyle::italic, false)},
      {Esc("E"), NoParams(), SetStyle(&TTextStyle::bold, true)},
      {Esc("F"), NoParams(), SetStyle(&TTextStyle::bold, false)},
      {Esc("G"), NoParams(), SetStyle(&TTextStyle::bold, true)},
      {Esc("H"), NoParams(), SetStyle(&TTextStyle::bold, false)},
      {Esc("-"), Fixed(1), Underline},
      {Esc("a"), Fixed(1), Align(Esc("a"))},
      {Esc("2"), NoParams(), DefaultLineSpacing},
      {Esc("0"), NoParams(), [](TDecoder& d, std::string_view) { d.Out().SetLineSpacing(23); }},
      {Esc("3"), Fixed(1), LineSpacing},
      {Esc("A"), Fixed(1), [](TDecoder& d, std::string_view p) {
         // The spacing is three times n: n = 10 gives 30.
         d.Out().SetLineSpacing(Byte(p, 0) * 3);
       }},
  };
}

// Only LF, CR and tab are recognised; every other control byte falls to the unknown and stray
// handling in the decoder.
TCommandTable TextoCommands() {
  return {
      {"\n", NoParams(), LineFeed},
      {"\r", NoParams(), Ignore},
      {"\t", NoParams(), Tab},
  };
}

}  // namespace dovra::receipt
