// Prints bold text on an ESC/POS printer behind a file port and checks the bytes written.
#include <dovrapos/engine/DovraPosPrinter.h>

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string path = argv[1];
  dovra::TDovraPosPrinter printer;
  printer.SetModelo(dovra::ppEscPosEpson);
  printer.SetPorta("FILE:" + path);
  printer.Ativar();
  printer.Imprimir("<n>PDV</n>");
  printer.Desativar();
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  if (bytes.str().find("\x1b!\x08PDV\x1b!") == std::string::npos) {
    std::cerr << "unexpected bytes\n";
    return 1;
  }
  return 0;
}
