// A file port ("FILE:path", names ending in ".TXT", paths): activation starts an empty file,
// every write appends to it.
#pragma once

#include <memory>

#include "PortFileTransport.h"

namespace dovra {

class TFileTransport : public TPortFileTransport {
 public:
  using TPortFileTransport::TPortFileTransport;
  void Open() override;
  std::string ActivationLogLine() const override;

 protected:
  int OpenFlags(const std::string& fileName, bool& appending) const override;
  std::string OpenFailureMessage(const EFileError& error) const override;
};

std::unique_ptr<TTransport> MakeFileTransport(TDovraDevice& device);

}  // namespace dovra
