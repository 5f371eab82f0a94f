// Subcommands carried out by a program of their own (`dovrapos servir` runs dovrapos-servir), so
// that what they link is loaded only when they run.
#pragma once

#include <string>
#include <vector>

namespace dovra::cli {

// Replaces this process with the program `name` and the arguments; it is looked for beside the
// running dovrapos (the build tree, a copy unpacked anywhere), then in the libexec folder of the
// installation. Returns only when it cannot be started: the exit status, after a message.
int RunSubprogram(const std::string& name, const std::vector<std::string>& args);

}  // namespace dovra::cli
