/*
 * Handles a file port through the port-file base class, picking the open flags from what is at the
 * path at that moment. Activation refuses a folder and logs when a regular file is about to be
 * emptied, then runs TestWrite. Only activation truncates; every later write appends to what the
 * same activation left.
 */
#include "FileTransport.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>

#include <dovrapos/device/DovraDevice.h>

namespace dovra {

namespace {

// What is at the path, following links: nothing (ENOENT and the like), or its stat.
std::optional<struct stat> StatOf(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a regular file counts as that regular file.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

}  // namespace

std::unique_ptr<TTransport> MakeFileTransport(TDovraDevice& device) {
  return std::make_unique<TFileTransport>(device);
}

void TFileTransport::Open() {
  const std::string fileName = Device().GetPrinterFileName();
  const TDeviceLog& log = Device().Log();
  if (log.On()) log.Line("  NomeArq: " + fileName);
  const std::optional<struct stat> st = StatOf(fileName);
  if (st && S_ISDIR(st->st_mode))
    log.Raise(EDovraDeviceException("O caminho " + fileName + " é uma pasta, não um arquivo"));
  if (st && S_ISREG(st->st_mode) && log.On()) log.Line("  EsvaziarArquivo(" + fileName + ")");
  TestWrite();
}

int TFileTransport::OpenFlags(const std::string& fileName, bool activating,
                              bool& appending) const {
  const std::optional<struct stat> st = StatOf(fileName);
  appending = false;
  // Nothing at the path: the file is created empty.
  if (!st) return O_CREAT | O_TRUNC;
  if (!S_ISREG(st->st_mode)) return 0;  // a device or a FIFO: written as it is
  // Activation empties a regular file. Later writes append, so the output of one activation
  // accumulates in the file.
  if (activating) return O_TRUNC;
  appending = true;
  return O_APPEND;
}

// The file error's own text, where the device file kind names the port instead.
std::string TFileTransport::OpenFailureMessage(const EFileError& error) const {
  return error.what();
}

std::string TFileTransport::ActivationLogLine() const {
  return "  - Arquivo: " + Device().Porta();
}

}  // namespace dovra
