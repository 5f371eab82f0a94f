// The manual pages of dovrapos, pdv-configurador and pdv-impressora-virtual, in Portuguese,
// made of the programs' own help texts and the settings table.
#pragma once

#include <string>

namespace dovra::docs {

std::string DovraposManPage(const std::string& version);
std::string ConfiguradorManPage(const std::string& version);
std::string ImpressoraVirtualManPage(const std::string& version);

}  // namespace dovra::docs
