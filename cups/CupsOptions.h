// The two places a CUPS filter finds its options: the job's options argument and the
// "*Default" lines of the queue's PPD.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dovra::cups {

using TOptionList = std::vector<std::pair<std::string, std::string>>;

// The name=value pairs of a job's options argument, in order, as CUPS writes it: pairs
// separated by blanks; a value quoted with ' or ", or a {collection}, or with blanks escaped by
// "\"; a bare name means "true", and a bare "no" + name means name=false.
TOptionList ParseJobOptions(std::string_view text);

// The options a PPD sets by default: "Colunas" and "42" for each line "*DefaultColunas: 42".
TOptionList PpdDefaults(std::string_view ppd);

}  // namespace dovra::cups
