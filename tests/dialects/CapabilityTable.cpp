/*
 * Builds a Markdown table of what each dialect supports by putting one printer per model on a hook
 * port and asking its dialect for commands. A feature counts when the dialect returns a non-empty
 * command for it (for barcodes, one that differs from the bare code). Status and identification
 * count when the call reaches the port. TProbe owns the printer and the traffic record, each
 * helper turns one probe into one table cell, and DialectCapabilityTable walks Models() and
 * appends one row per model.
 */
#include "tests/dialects/CapabilityTable.h"

#include <memory>
#include <string>
#include <vector>

#include <dovrapos/dialects/DovraPosModels.h>
#include <dovrapos/engine/DovraPosPrinter.h>

namespace dovra {

namespace {

// Cell text for a feature the dialect has no command for, also returned by Join for an empty list.
constexpr const char* kNone = "—";

// Comma-joins the names, e.g. {"esquerda", "centro"} gives "esquerda, centro"; an empty list gives
// kNone rather than an empty cell.
std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out.empty() ? kNone : out;
}

// What the port saw while the dialect talked to it.
struct TPortTraffic {
  std::string sent;
  int reads = 0;
  // Either a send or a read counts, so a dialect that only reads still shows as querying the port.
  bool Touched() const { return !sent.empty() || reads > 0; }
};

// A printer of one model on a hook port that records what is sent and answers every read
// with one NUL byte (enough to end any read, counted or terminated).
class TProbe {
 public:
  // The "USB" port with both hooks set keeps every exchange inside this object; no device is
  // opened.
  explicit TProbe(TDovraPosPrinterModelo modelo) {
    printer_.SetModelo(modelo);
    printer_.SetPorta("USB");
    // The lambdas capture their own copy of the shared_ptr, so they write into the same record
    // that QueriesThePort clears and inspects.
    auto traffic = traffic_;
    printer_.Device().HookEnviaString = [traffic](const std::string& cmd) { traffic->sent += cmd; };
    printer_.Device().HookLeString = [traffic](int, int, std::string& reply) {
      ++traffic->reads;
      // One NUL byte ends any read, whether it waits for a byte count or for a terminator, so no
      // dialect waits on the probe.
      reply.assign(1, '\0');
    };
  }

  TDovraPosPrinterClass& Dialect() { return printer_.Dialect(); }
  const TDovraPosComandos& Commands() { return printer_.Dialect().Commands(); }

  // Runs `exchange` and tells whether it reached the port.
  template <typename Exchange>
  bool QueriesThePort(Exchange exchange) {
    *traffic_ = {};
    exchange();
    return traffic_->Touched();
  }

 private:
  std::shared_ptr<TPortTraffic> traffic_ = std::make_shared<TPortTraffic>();
  TDovraPosPrinter printer_;
};

std::string Fonts(TProbe& probe) {
  struct Kind {
    TDovraPosFontKind kind;
    const char* name;
  };
  static const Kind kKinds[] = {
      {fkCondensed, "condensada"}, {fkExpanded, "expandida"}, {fkBold, "negrito"},
      {fkUnderline, "sublinhado"}, {fkInverted, "invertida"}, {fkItalic, "itálico"},
      {fkFontB, "fonte B"},        {fkDoubleHeight, "altura dupla"},
  };
  std::vector<std::string> names;
  // Each kind is asked with the switch turned on; an empty command means the dialect cannot turn
  // that font on.
  for (const Kind& k : kKinds)
    if (!probe.Dialect().FontCommand(k.kind, true).empty()) names.emplace_back(k.name);
  return Join(names);
}

std::string Alignment(TProbe& probe) {
  const TDovraPosComandos& c = probe.Commands();
  std::vector<std::string> names;
  if (!c.AlignLeft.empty()) names.emplace_back("esquerda");
  if (!c.AlignCenter.empty()) names.emplace_back("centro");
  if (!c.AlignRight.empty()) names.emplace_back("direita");
  return Join(names);
}

std::string Cuts(TProbe& probe) {
  const TDovraPosComandos& c = probe.Commands();
  std::vector<std::string> names;
  if (!c.PartialCut.empty()) names.emplace_back("parcial");
  if (!c.FullCut.empty()) names.emplace_back("total");
  return Join(names);
}

// "duas" when drawer 2 gets a command of its own, "uma" when every number opens the same one.
std::string Drawer(TProbe& probe) {
  // No command for drawer 1 means no drawer support at all, and drawer 2 is then not asked.
  const std::string first = probe.Dialect().DrawerCommand(1);
  if (first.empty()) return kNone;
  return probe.Dialect().DrawerCommand(2) == first ? "uma" : "duas";
}

// The symbologies whose command is more than the code printed as text.
std::string Barcodes(TProbe& probe) {
  static const char* const kTags[] = {
      "<ean8>",    "<ean13>", "<std>",      "<inter>",    "<code11>",   "<code39>",
      "<code93>",  "<code128>", "<upca>",   "<upce>",     "<codabar>",  "<msi>",
      "<code128a>", "<code128b>", "<code128c>",
  };
  const std::string code = "1234567";
  std::vector<std::string> supported, missing;
  for (const char* tag : kTags) {
    // Strips the angle brackets for the cell, e.g. "<ean8>" becomes "ean8".
    const std::string name = std::string(tag).substr(1, std::string(tag).size() - 2);
    (probe.Dialect().BarcodeCommand(tag, code) != code ? supported : missing).push_back(name);
  }
  // Three ways to phrase the cell: nothing supported, everything supported, or the shorter of the
  // two lists.
  if (supported.empty()) return kNone;
  if (missing.empty()) return "todas";
  // With more supported than missing, the missing ones are listed; e.g. 12 supported and 3 missing
  // gives "todas menos" and the three names.
  if (missing.size() < supported.size()) return "todas menos " + Join(missing);
  return Join(supported);
}

std::string YesNo(bool value) { return value ? "sim" : kNone; }

// Pictures: the command the model's language prints a picture with, or stores the logo with.
std::string PicturePrint(TProbe& probe) {
  // The print function may be unset; it is only called when present, with a one-row 8-pixel
  // bitmap.
  const auto print = probe.Dialect().Pictures().print;
  return print && !print(image::MonoBitmap(8, 1)).empty() ? "sim (GS v 0)" : kNone;
}

std::string LogoStore(TProbe& probe) {
  const TDovraPosPictureCommands& p = probe.Dialect().Pictures();
  // Storing a logo only counts when deleting one is also possible; both functions must be set and
  // give a command.
  const bool stores = p.storeLogo && !p.storeLogo(image::MonoBitmap(8, 1), 32, 32).empty();
  const bool deletes = p.deleteLogo && !p.deleteLogo(32, 32).empty();
  return stores && deletes ? "sim (GS ( L)" : kNone;
}

// "sem configuração" covers a dialect that can enter page mode but has no command to set up the
// page.
std::string PageMode(TProbe& probe) {
  const bool enters = !probe.Commands().PageModeOn.empty();
  const bool setup = !probe.Dialect().PageModeSetupCommand().empty();
  if (enters && setup) return "sim";
  if (enters) return "sem configuração";
  return kNone;
}

std::string CodePages(TProbe& probe) {
  struct Page {
    TDovraPosPaginaCodigo page;
    const char* name;
  };
  static const Page kPages[] = {
      {pcNone, "ASCII"}, {pc437, "437"},    {pc850, "850"},   {pc852, "852"},
      {pc860, "860"},    {pcUTF8, "UTF-8"}, {pc1252, "1252"},
  };
  std::vector<std::string> names;
  for (const Page& p : kPages)
    if (!probe.Dialect().CodePageCommand(p.page).empty()) names.emplace_back(p.name);
  return Join(names);
}

std::string Status(TProbe& probe) {
  // Status counts only when reading it actually reaches the port; a dialect that returns without
  // any exchange shows kNone.
  return YesNo(probe.QueriesThePort([&probe] {
    TDovraPosStatusSet status;
    probe.Dialect().ReadStatus(status);
  }));
}

std::string Identification(TProbe& probe) {
  std::string info;
  // An exception is swallowed because a query that reached the port before failing still counts as
  // asking.
  const bool asks = probe.QueriesThePort([&] {
    try {
      info = probe.Dialect().ReadInfo();
    } catch (...) {
      // A query that failed was still a query.
    }
  });
  // No traffic but a non-empty answer means the dialect reports fixed information without asking
  // the printer.
  if (asks) return "sim";
  return info.empty() ? kNone : "fixa";
}

}  // namespace

std::string DialectCapabilityTable() {
  std::string md =
      "# Dialetos\n"
      "\n"
      "O que cada dialeto suporta: o recurso aparece quando o dialeto gera um comando para ele "
      "(status e identificação: quando consulta a impressora; \"fixa\": responde sem consultar). "
      "Imagem: a tag `<imagem>`; Gravar logo: `dovrapos logo gravar` e o botão \"Gravar "
      "Logo...\" do configurador.\n"
      "Gerado a partir do código pelo teste `dialect_capabilities_test`; para atualizar: "
      "`build/<pasta>/tests/dialects/dialect_capabilities_test --gerar-tabela`.\n"
      "\n"
      "| Dialeto | Fontes | Alinhamento | Corte | Gaveta | Códigos de barras | QR Code | Logo | "
      "Imagem | Gravar logo | Modo página | Páginas de código | Status | Identificação |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  // A new probe per model, so neither printer state nor traffic carries over between rows.
  for (const TDovraPosModel& model : Models()) {
    TProbe probe(model.modelo);
    const std::vector<std::string> cells = {
        std::string(model.dialectName) + " (`" + model.name + "`)",
        Fonts(probe),
        Alignment(probe),
        Cuts(probe),
        Drawer(probe),
        Barcodes(probe),
        YesNo(!probe.Dialect().QRCodeCommand("ABC").empty()),
        YesNo(!probe.Dialect().LogoCommand().empty()),
        PicturePrint(probe),
        LogoStore(probe),
        PageMode(probe),
        CodePages(probe),
        Status(probe),
        Identification(probe),
    };
    md += "|";
    // Each cell is wrapped in spaces and closed by a pipe, matching the header's column count.
    for (const std::string& cell : cells) md += " " + cell + " |";
    md += "\n";
  }
  return md;
}

}  // namespace dovra
