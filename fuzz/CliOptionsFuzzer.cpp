// The dovrapos command line on arbitrary arguments (the input split at NUL bytes). Checked:
// the parser either takes the line or refuses it with a usage error; a line it takes
// applies to a printer (unless the device refuses the serial parameters or the Pdv.ini file
// named is missing) and leaves every setting given in its range. Log files and Pdv.ini files
// are left out so that no input names a file to read or write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Options.h"
#include <dovrapos/device/PrintSpooler.h>
#include <dovrapos/util/DovraErrors.h>
#include "fuzz/FuzzCheck.h"
#include "fuzz/QuietSpooler.h"

namespace {

using dovra::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dovra;
  std::vector<std::string> args;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty() && args.size() < 64) {
    const std::size_t nul = rest.find('\0');
    args.emplace_back(rest.substr(0, nul));
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  }

  cli::Options options;
  try {
    options = cli::ParseCommandLine(args);
  } catch (const cli::UsageError&) {
    return 0;
  }
  Check(!args.empty());
  Check(options.copias >= 1 && options.copias <= 999);
  Check(options.tentativas >= 1 && options.tentativas <= 100);
  options.config.reset();
  options.settings.ArqLog.clear();

  TDovraPosPrinter printer;
  printer.Device().SetSpooler(
      std::make_shared<fuzz::TQuietSpooler>(std::vector<std::string>{"Caixa"}));
  try {
    cli::ApplyPrinterOptions(options, printer);
  } catch (const EDovraError&) {
    return 0;
  }
  PdvSettings held = FromPrinter(printer);
  for (const TPdvSetting* row : options.settingsGiven) {
    if (row->kind == TPdvSettingKind::Integer || row->kind == TPdvSettingKind::Boolean ||
        row->kind == TPdvSettingKind::ListPosition)
      Check(row->Number(held) == row->Number(options.settings));
  }
  return 0;
}
