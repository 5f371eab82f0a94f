/*
 * Each write opens the file afresh and hands it to a TJobWriter, while the derived port supplies
 * the open flags and the open-failure message; activation goes the same way with empty data.
 */
#include "PortFileTransport.h"

#include <fcntl.h>

#include <optional>

#include "JobWriter.h"
#include "../DovraDeviceInternal.h"
#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/util/FileDescriptor.h>

namespace dovra {

std::string TPortFileTransport::NodePath() const { return Device().GetPrinterFileName(); }

using namespace device_detail;

namespace {

constexpr int kDefaultStallMs = 3000;

}  // namespace

void TPortFileTransport::Write(std::string_view data) { Send(data, false); }

std::string TPortFileTransport::PathToOpen() const { return Device().GetPrinterFileName(); }

// With no data, WriteJob writes nothing and Finish does not wait, so this proves only that the
// file opens; device errors pass through unchanged, and any other exception becomes a device
// exception.
void TPortFileTransport::TestWrite() {
  try {
    Send({}, true);
  } catch (const EDovraDeviceException&) {
    throw;
  } catch (const std::exception& e) {
    Device().Log().Raise(EDovraDeviceException(ErrorClassName(e) + ": " + e.what(), CategoryOf(e)));
  }
}

int TPortFileTransport::StallTimeoutMs() const {
  const int seconds = Device().TimeOut();
  // TimeOut 5 gives a 5-second stall time-out through SecondsToMs; 0 or a negative value gives
  // 3000 ms.
  return seconds > 0 ? SecondsToMs(seconds) : kDefaultStallMs;
}

void TPortFileTransport::Send(std::string_view data, bool activating) {
  TDovraDevice& device = Device();
  const TDeviceLog& log = device.Log();
  if (log.On()) log.Line("EnviaStringArquivo(" + std::string(data) + ")", true);
  const std::string fileName = PathToOpen();

  bool appending = false;
  const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK |
                    OpenFlags(fileName, activating, appending);
  std::optional<OutputFile> file;
  try {
    file.emplace(fileName, flags, appending);
  } catch (const EFileError& e) {
    // Only an activation reports an open failure with the port's own message; a normal write lets
    // the file error pass up unchanged.
    if (activating) log.Raise(EDovraDeviceException(OpenFailureMessage(e), e.Category()));
    throw;
  }
  // The callback borrows `file`, which lives until Send returns and so outlasts every use by the
  // writer.
  TJobWriter writer(device, file->Descriptor(), data.size(), StallTimeoutMs(),
                    [&file](int err) { file->RaiseWriteError(err); });
  writer.WriteJob(data);
  // This is reached only after the whole job was taken; when WriteJob raises, this line is skipped
  // and `file` goes out of scope with the exception.
  file->Close();
}

}  // namespace dovra
