// A file port ("FILE:path", names ending in ".TXT", paths). What is at the path is never
// replaced: a regular file (or a link to one) is emptied by activation and appended to by every
// write; a character device or a FIFO (a udev alias such as /dev/impressora) is written as it
// is; a folder is refused, naming it. A missing file is created.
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
  int OpenFlags(const std::string& fileName, bool activating, bool& appending) const override;
  std::string OpenFailureMessage(const EFileError& error) const override;
};

std::unique_ptr<TTransport> MakeFileTransport(TDovraDevice& device);

}  // namespace dovra
