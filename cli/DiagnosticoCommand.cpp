#include "cli/Commands.h"

namespace dovra::cli {

int RunDiagnostico(const Options&) { return 1; }

}  // namespace dovra::cli
