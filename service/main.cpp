// dovrapos-servir: the print service as a program of its own, which `dovrapos servir` starts, so
// that the HTTP and database libraries are loaded only by the service.
#include <string>
#include <vector>

#include <dovrapos/service/ServeCommand.h>

int main(int argc, char** argv) {
  return dovra::service::RunServeCommand(std::vector<std::string>(argv + 1, argv + argc));
}
