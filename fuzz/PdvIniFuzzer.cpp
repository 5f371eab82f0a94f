// Arbitrary Pdv.ini files loaded into a printer as the configurator and dovrapos --config do.
// Checked: every loaded value lies in its range; the settings written back read back the
// same (whatever loads can be saved); applied to a printer (unless the
// device refuses the serial parameters), the printer holds every number and flag loaded. The
// log file is left out so that no input names a file to write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <dovrapos/device/PrintSpooler.h>
#include <dovrapos/engine/PdvIni.h>
#include <dovrapos/util/DovraErrors.h>
#include <dovrapos/util/IniFile.h>
#include "fuzz/FuzzCheck.h"
#include "fuzz/QuietSpooler.h"

namespace {

using dovra::fuzz::Check;

bool InRange(const dovra::TPdvSetting& row, const dovra::PdvSettings& s) {
  switch (row.kind) {
    case dovra::TPdvSettingKind::Integer:
      return row.Number(s) >= row.minimum && row.Number(s) <= row.maximum;
    case dovra::TPdvSettingKind::ListPosition:
      return row.Number(s) == -1 || (row.Number(s) >= row.minimum && row.Number(s) <= row.maximum);
    case dovra::TPdvSettingKind::Boolean:
      return row.Number(s) == 0 || row.Number(s) == 1;
    case dovra::TPdvSettingKind::Text:
    case dovra::TPdvSettingKind::SerialParams:
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dovra;
  dovra::TIniFile ini;
  ini.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));

  TDovraPosPrinter printer;
  // Two printers that are never really asked.
  printer.Device().SetSpooler(std::make_shared<fuzz::TQuietSpooler>(
      std::vector<std::string>{"Caixa", "\\\\caixa\\Epson"}));
  ApplyConfiguratorStartupDefaults(printer);
  const PdvSettings defaults = DefaultsFrom(printer);
  PdvSettings loaded = ReadPdvSettings(ini, defaults);
  for (const TPdvSetting& row : PdvSettingsTable()) Check(InRange(row, loaded));

  TIniFile written;
  WritePdvSettings(written, loaded);
  Check(ReadPdvSettings(written, defaults) == loaded);

  loaded.ArqLog.clear();
  try {
    ApplyToPrinter(loaded, printer);
  } catch (const EDovraError&) {
    return 0;  // serial parameters the device refuses (a baud rate out of range)
  }
  const PdvSettings held = FromPrinter(printer);
  for (const TPdvSetting& row : PdvSettingsTable()) {
    const bool number = row.kind == TPdvSettingKind::Integer || row.kind == TPdvSettingKind::Boolean ||
                        (row.kind == TPdvSettingKind::ListPosition && row.Number(loaded) >= 0);
    if (number) Check(row.Number(held) == row.Number(loaded));
  }
  return 0;
}
