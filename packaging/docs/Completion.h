// The bash completion of dovrapos, made from its command and option tables.
#pragma once

#include <string>

namespace dovra::docs {

// Completes subcommands, each one's options, the model and code-page names after --modelo
// and --pagina-codigo, 0 and 1 after the on/off settings, files after the options that name
// one, and the ports `dovrapos portas` lists after --porta.
std::string BashCompletion();

}  // namespace dovra::docs
