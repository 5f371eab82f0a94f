// dovra-docs: writes the manual pages and the bash completion, made from the programs' own
// help texts and tables, into a folder. Run by the build.
#include <cstdio>
#include <fstream>
#include <string>

#include "packaging/docs/Completion.h"
#include "packaging/docs/ManPages.h"

namespace {

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) std::fprintf(stderr, "dovra-docs: não foi possível gravar %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "uso: dovra-docs PASTA VERSÃO\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string version = argv[2];
  using namespace dovra::docs;
  const bool ok = Write(folder + "/dovrapos.1", DovraposManPage(version)) &&
                  Write(folder + "/pdv-configurador.1", ConfiguradorManPage(version)) &&
                  Write(folder + "/pdv-impressora-virtual.1", ImpressoraVirtualManPage(version)) &&
                  Write(folder + "/dovrapos.bash", BashCompletion());
  return ok ? 0 : 1;
}
