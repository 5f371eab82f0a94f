/*
 * Renders a receipt as text, one element per line. Text lines use brace-tag notation: alignment
 * prefixes and {codes}text{/}. Every other element becomes a bracketed Portuguese tag. Raw bytes,
 * such as barcode and QR data, unknown runs and configuration values, go through
 * ToBracketNotation. TElementText is the visitor that ElementText applies to each variant, and
 * TranscriptText joins the results.
 */
#include <dovrapos/receipt/Transcript.h>

#include <dovrapos/util/BracketNotation.h>

namespace dovra::receipt {

namespace {

// Left alignment, the default, writes no prefix.
std::string AlignmentPrefix(TAlignment a) {
  switch (a) {
    case TAlignment::kCenter: return "{ce}";
    case TAlignment::kRight: return "{ad}";
    case TAlignment::kLeft: break;
  }
  return "";
}

// "576x120": width and height in dots.
std::string Size(const image::MonoBitmap& m) {
  return std::to_string(m.width) + "x" + std::to_string(m.height);
}

// Only factors other than 1 are written: (2, 1) gives " x=2", and (1, 1) gives "".
std::string Scale(int x, int y) {
  std::string s;
  if (x != 1) s += " x=" + std::to_string(x);
  if (y != 1) s += " y=" + std::to_string(y);
  return s;
}

struct TElementText {
  std::string operator()(const TLine& line) const { return LineText(line); }

  std::string operator()(const TBarcode& b) const {
    std::string s = AlignmentPrefix(b.alignment) + "[BARRAS " + b.symbology +
                    " dados=" + ToBracketNotation(b.data);
    // codeSet is optional and is written only when set.
    if (b.codeSet) s += std::string(" conjunto=") + b.codeSet;
    s += " largura=" + std::to_string(b.width) + " altura=" + std::to_string(b.height) +
         " texto=" + (b.hri ? "sim" : "nao") + "]";
    return s;
  }

  std::string operator()(const TQrCode& q) const {
    return AlignmentPrefix(q.alignment) + "[QRCODE dados=" + ToBracketNotation(q.data) +
           " modulo=" + std::to_string(q.moduleSize) + " correcao=" + q.errorLevel + "]";
  }

  std::string operator()(const TLogo& l) const {
    std::string s = AlignmentPrefix(l.alignment) + "[LOGO";
    if (l.select == TLogo::TSelect::kNumber) s += " n=" + std::to_string(l.number);
    if (l.select == TLogo::TSelect::kKeyCodes)
      s += " kc1=" + std::to_string(l.keyCode1) + " kc2=" + std::to_string(l.keyCode2);
    // The stored picture's size is shown only when it has a width.
    if (l.stored.width > 0) s += " imagem=" + Size(l.stored);
    return s + Scale(l.scaleX, l.scaleY) + "]";
  }

  std::string operator()(const TPicture& p) const {
    return AlignmentPrefix(p.alignment) + "[IMAGEM " + Size(p.dots) + Scale(p.scaleX, p.scaleY) +
           "]";
  }

  std::string operator()(const TCut& c) const {
    return c.partial ? "[CORTE PARCIAL]" : "[CORTE TOTAL]";
  }
  std::string operator()(const TDrawerPulse& g) const {
    return "[GAVETA " + std::to_string(g.drawer) + "]";
  }
  std::string operator()(const TBeep&) const { return "[BIP]"; }

  // A page block spans several lines: a header, one line per page line, then an end marker that
  // tells whether the page was printed.
  std::string operator()(const TPageModeBlock& p) const {
    std::string s = "[MODO PAGINA direcao=" + std::to_string(p.direction) +
                    " x=" + std::to_string(p.x) + " y=" + std::to_string(p.y) +
                    " largura=" + std::to_string(p.width) +
                    " altura=" + std::to_string(p.height) + "]\n";
    for (const TLine& line : p.lines) s += LineText(line) + "\n";
    return s + (p.printed ? "[FIM MODO PAGINA]" : "[FIM MODO PAGINA NAO IMPRESSO]");
  }

  std::string operator()(const TConfiguration& c) const {
    std::string s = "[CONFIGURACAO";
    // The values hold one byte per position, numbered from 1; positions equal to c.unchanged are
    // skipped, so only changed settings are listed.
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      if (c.values[i] == c.unchanged) continue;
      s += " " + std::to_string(i + 1) + "=" + ToBracketNotation(c.values.substr(i, 1));
    }
    return s + "]";
  }

  // Marks where a size limit split the output into the next receipt.
  std::string operator()(const TSizeLimit& l) const {
    const char* unit = l.kind == TSizeLimit::TKind::kLines ? " LINHAS" : " BYTES";
    return "[LIMITE DE " + std::to_string(l.limit) + unit + ": CONTINUA NO CUPOM SEGUINTE]";
  }
};

}  // namespace

// Codes are comma-separated in a fixed order: condensed and bold give "c,n", and a plain style
// gives "".
std::string StyleNotation(const TTextStyle& s) {
  std::string out;
  auto add = [&](bool on, const char* code) {
    if (!on) return;
    if (!out.empty()) out += ',';
    out += code;
  };
  add(s.condensed, "c");
  add(s.expanded, "e");
  add(s.doubleHeight, "a");
  add(s.bold, "n");
  add(s.underline, "s");
  add(s.inverted, "in");
  add(s.italic, "i");
  add(s.fontB, "fb");
  return out;
}

// Unknown runs are shown as bracketed bytes, plain runs as bare text, and styled runs wrapped in
// {codes}...{/}.
std::string LineText(const TLine& line) {
  std::string out = AlignmentPrefix(line.alignment);
  for (const TRun& run : line.runs) {
    if (run.unknown) {
      out += "[DESCONHECIDO " + ToBracketNotation(run.text) + "]";
    } else if (run.style.IsPlain()) {
      out += run.text;
    } else {
      out += "{" + StyleNotation(run.style) + "}" + run.text + "{/}";
    }
  }
  return out;
}

std::string ElementText(const TElement& element) { return std::visit(TElementText{}, element); }

// Each element is followed by a newline, so a receipt with no elements gives "".
std::string TranscriptText(const TReceipt& receipt) {
  std::string out;
  for (const TElement& e : receipt.elements) out += ElementText(e) + "\n";
  return out;
}

}  // namespace dovra::receipt
