// The CUPS client library, loaded with dlopen the first time a spooler needs it, so that a
// program that never prints to a spooler never loads it. Only the headers are needed to build.
#pragma once

#include <cups/cups.h>

#include <string>

namespace dovra {

// The calls the spooler makes, by their CUPS names.
struct TCupsLibrary {
#define DOVRA_CUPS_CALL(name) decltype(&::name) name = nullptr;
#include "CupsCalls.inc"
#undef DOVRA_CUPS_CALL
};

// The library of that file name with every call found, or null when it cannot be loaded; then
// `error` tells why, in Portuguese. Each file is loaded once per process and never unloaded.
const TCupsLibrary* LoadCupsLibrary(const std::string& fileName, std::string& error);

}  // namespace dovra
