// config: the Pdv.ini in use and the settings the printer ends up with, one "Chave=valor" a line.
#include <cstdio>

#include "cli/Commands.h"
#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/engine/PdvIni.h>
#include <dovrapos/engine/PdvPlaces.h>

namespace dovra::cli {
namespace {

// A value as the file holds it, a list position by its entry's name (as --modelo takes it).
std::string ValueOf(const TPdvSetting& row, const PdvSettings& s) {
  switch (row.kind) {
    case TPdvSettingKind::ListPosition:
      return row.Number(s) < 0 ? std::string() : std::string(row.itemName(row.Number(s)));
    case TPdvSettingKind::Integer:
    case TPdvSettingKind::Boolean:
      return std::to_string(row.Number(s));
    case TPdvSettingKind::Text:
    case TPdvSettingKind::SerialParams:
      break;
  }
  return row.Text(s);
}

}  // namespace

int RunConfig(const Options& o) {
  TDovraPosPrinter printer;
  const std::optional<std::string> read = ApplyPrinterOptions(o, printer);
  const PdvSettings effective = FromPrinter(printer);
  if (read) {
    std::printf("Arquivo: %s\n", read->c_str());
  } else {
    const std::string usual = FindPdvPlaces().iniFile;
    std::printf("Arquivo: nenhum (%s não existe: valores iniciais)\n", usual.c_str());
  }
  for (const TPdvSetting& row : PdvSettingsTable())
    std::printf("%s=%s\n", row.key, ValueOf(row, effective).c_str());
  return 0;
}

}  // namespace dovra::cli
