// The checks of each kind of port, each appending its lines; Diagnosis.cpp chooses them.
#pragma once

#include <string>
#include <vector>

#include <dovrapos/diagnosis/Diagnosis.h>

namespace dovra::diagnosis {

using TChecks = std::vector<TCheck>;

// Adds a check; returns whether it is ok.
bool Add(TChecks& checks, std::string what, std::string problem = "");

// A port that is a path (serial line, parallel or USB printer, file): it exists (for a USB
// printer, with its driver), this user may read and write it, and no other program holds it.
// `path` is where the device opens it (TDovraDevice::SystemPath). `writeOnly`: a file port,
// which is only written (and may be created).
bool CheckNode(TChecks& checks, const std::string& path, bool writeOnly, const TSystemRoots& roots);

// A CUPS queue: it exists, is raw and takes jobs.
bool CheckSpoolerQueue(TChecks& checks, TDovraPosPrinter& printer);

// A TCP printer accepts the connection.
bool CheckConnection(TChecks& checks, TDovraPosPrinter& printer);

// The printer answers a status query, with nothing that stops printing.
void CheckStatus(TChecks& checks, TDovraPosPrinter& printer);

// The maker the printer reports agrees with its model.
void CheckMaker(TChecks& checks, TDovraPosPrinter& printer, const TSystemRoots& roots);

}  // namespace dovra::diagnosis
