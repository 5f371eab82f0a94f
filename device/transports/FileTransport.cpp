#include "FileTransport.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

#include <dovrapos/device/DovraDevice.h>

namespace dovra {

namespace {

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::unique_ptr<TTransport> MakeFileTransport(TDovraDevice& device) {
  return std::make_unique<TFileTransport>(device);
}

void TFileTransport::Open() {
  const std::string fileName = Device().GetPrinterFileName();
  const TDeviceLog& log = Device().Log();
  if (log.On()) log.Line("  NomeArq: " + fileName);
  if (FileExists(fileName)) {
    if (log.On()) log.Line("  DeleteFile(" + fileName + ")");
    std::remove(fileName.c_str());  // a file that cannot be deleted is appended to instead
  }
  TestWrite();
}

int TFileTransport::OpenFlags(const std::string& fileName, bool& appending) const {
  appending = FileExists(fileName);
  return O_WRONLY | O_NOCTTY | O_CLOEXEC | (appending ? O_APPEND : O_CREAT | O_TRUNC);
}

std::string TFileTransport::OpenFailureMessage(const EFileError& error) const {
  return error.what();
}

std::string TFileTransport::ActivationLogLine() const {
  return "  - Arquivo: " + Device().Porta();
}

}  // namespace dovra
