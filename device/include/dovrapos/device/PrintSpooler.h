#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <dovrapos/device/DovraDeviceTypes.h>

namespace dovra {

// What the spooler tells of one of its queues.
struct TSpoolerQueue {
  // The queue's driver as the spooler names it; empty or kRawDriver for a raw queue.
  std::string makeAndModel;
  std::string deviceUri;
  bool stopped = false;
  bool acceptingJobs = true;
  // Why the queue does not print, in the spooler's words (state message or reasons).
  std::string reason;

  static constexpr const char* kRawDriver = "Local Raw Printer";
  // Whether the queue hands documents to the printer as they are.
  bool Raw() const { return makeAndModel.empty() || makeAndModel == kRawDriver; }
};

// The operating system's print spooler, as the device needs it: the printer list in the
// spooler's order, the default printer, and one raw document per write.
class IPrintSpooler {
 public:
  virtual ~IPrintSpooler() = default;
  // Printer names in the spooler's order; empty when no spooler answers (see ListFailure).
  virtual std::vector<std::string> PrinterNames() = 0;
  // Why the last printer list could not be read (the server does not answer, the spooler's
  // library is missing), as an error whose message completes "Impressora <name>: "; nothing
  // when the list was read.
  virtual std::optional<EDovraDeviceException> ListFailure() { return std::nullopt; }
  // Index in PrinterNames() of the default printer, or -1 when there is none.
  virtual int DefaultPrinterIndex() = 0;
  // Sends `data` as one raw document named `documentName`. Raises EDovraError naming the
  // printer and the spooler's reason when the spooler refuses it.
  virtual void SubmitRawDocument(const std::string& printer, const std::string& documentName,
                                 const std::string& data) = 0;
  // The queue's driver, device and state. Raises EDovraError when the spooler does not answer
  // (kRefusedOrUnreachable) or has no such queue (kNotFound). A spooler that cannot tell raises
  // kFatal.
  virtual TSpoolerQueue Queue(const std::string& printer);
};

// The CUPS spooler of this machine, through libcups.so.2, which is loaded the first time a
// spooler is asked anything. Every question about the printers (the list, the default, a
// queue's state) waits at most 1 s for the server; a server that did not answer is not asked
// again for 5 s. With no server, or without libcups, the list is empty and ListFailure says why.
std::shared_ptr<IPrintSpooler> SystemSpooler();
// The same through another file name of the library (tests name one that does not exist).
std::shared_ptr<IPrintSpooler> CupsSpooler(const std::string& libraryName);

}  // namespace dovra
