/*
 * Replaces the process with a named helper program, tried first in the running program's folder
 * and then in a libexec folder relative to it. When neither starts, it prints the reason and
 * returns 1.
 */
#include "cli/Subprogram.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <dovrapos/engine/PdvPlaces.h>
#include <dovrapos/util/FileDescriptor.h>

namespace dovra::cli {

int RunSubprogram(const std::string& name, const std::vector<std::string>& args) {
  // "./" when /proc/self/exe cannot be read: then there is no folder to look in.
  const std::filesystem::path folder = RunningProgramFolder();
  const std::filesystem::path candidates[] = {
      folder / name,
      folder / DOVRA_BIN_TO_LIBEXEC / name,
  };
  std::vector<char*> argv;
  // argv[0] is the bare name. The pointers point into name and args, which stay alive across
  // execv.
  argv.push_back(const_cast<char*>(name.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  int error = ENOENT;
  for (const std::filesystem::path& program : candidates) {
    // "./" means the folder is unknown, so neither candidate is tried and the result is "not
    // installed".
    if (folder == "./") break;
    ::execv(program.c_str(), argv.data());
    // execv returns only on failure. ENOENT moves on to the next candidate, while any other errno,
    // such as EACCES, is kept and reported instead.
    if (errno != ENOENT) error = errno;
  }
  std::fprintf(stderr, "dovrapos: não foi possível iniciar %s: %s\n", name.c_str(),
               error == ENOENT ? "programa não instalado" : SystemReason(error).c_str());
  return 1;
}

}  // namespace dovra::cli
