// Build step: writes one PPD per model into the folder given (`<model>.ppd`).
#include <cstdio>
#include <fstream>
#include <string>

#include "cups/Ppd.h"
#include <dovrapos/engine/PdvIni.h>

int main(int argc, char** argv) {
  // Exit code 2 means a wrong argument count; 1 means a file could not be written.
  if (argc != 3) {
    std::fprintf(stderr, "uso: %s PASTA VERSAO\n", argv[0]);
    return 2;
  }
  const dovra::TPdvSetting& modelo = dovra::PdvSettingOf("Modelo");
  // Each position of the Modelo list gives one file named after its item name, and the position is
  // cast directly to the model enum.
  for (int m = modelo.minimum; m <= modelo.maximum; ++m) {
    const std::string path = std::string(argv[1]) + "/" + modelo.itemName(m) + ".ppd";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << dovra::cups::PpdOf(static_cast<dovra::TDovraPosPrinterModelo>(m), argv[2]);
    // A stream that failed to open or to write reports failure here, and the first failure stops
    // the loop.
    if (!out.flush()) {
      std::fprintf(stderr, "não foi possível gravar %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
