// dovrapos-filtro: run by CUPS as `dovrapos-filtro job user title copies options [file]`.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "cups/Filtro.h"

int main(int argc, char** argv) {
  // A backend that goes away is reported as a failed write, not a silent death.
  ::signal(SIGPIPE, SIG_IGN);
  return dovra::cups::RodarFiltro(std::vector<std::string>(argv, argv + argc), std::getenv("PPD"),
                                  STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
}
