// tags and portas: lists that need no printer settings.
#include <cstdio>

#include "cli/Commands.h"
#include <dovrapos/device/PortCatalogue.h>
#include <dovrapos/engine/DovraPosPrinter.h>

namespace dovra::cli {
namespace {

// Uses fwrite with the line's size, so bytes after an embedded NUL are still printed, then adds
// one line break.
void PrintLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
}

}  // namespace

int RunTags(const Options&) {
  // A default-constructed printer, with no options applied, is enough to list the tags.
  TDovraPosPrinter printer;
  std::vector<std::string> lines;
  printer.ListTags(lines, true);
  PrintLines(lines);
  return 0;
}

int RunPortas(const Options&) {
  PrintLines(ListarPortas());
  return 0;
}

}  // namespace dovra::cli
