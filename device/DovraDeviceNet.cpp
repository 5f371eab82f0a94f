// The TCP, spooler and hook transports of the device.
#include <chrono>

#include <dovrapos/device/DovraDevice.h>
#include "DovraDeviceInternal.h"
#include <dovrapos/device/PrintSpooler.h>
#include <dovrapos/device/TcpClient.h>

namespace dovra {

using namespace device_detail;

// ---- TCP ----------------------------------------------------------------------------------

void TDovraDevice::AtivarTCP() {
  // Everything after the port's first four characters is the address, cut to 255 characters; a
  // port of four characters or fewer gives an empty address, so the host is empty and the port
  // falls back to the default.
  const std::string address = porta_.size() > 4 ? porta_.substr(4, 255) : std::string();
  // The first colon separates host and port; a bracketed IPv6 literal keeps its own colons.
  std::size_t colon = address.find(':');
  // A bracketed host counts as separated only by a colon right after its closing bracket:
  // "[::1]:9100" gives close 4, a colon at 5, host "[::1]" and port "9100"; "[::1]" alone gives no
  // colon, so the whole text is the host.
  if (address.starts_with('[')) {
    const std::size_t close = address.find(']');
    if (close != std::string::npos)
      colon = address.size() > close + 1 && address[close + 1] == ':' ? close + 1
                                                                      : std::string::npos;
  }
  // With no separator the whole address is the host.
  if (colon == std::string::npos) colon = address.size();
  // At most five characters follow the colon; "host:" leaves the port empty, and the next line
  // turns that into 9100.
  tcpPort_ = colon < address.size() ? address.substr(colon + 1, 5) : std::string();
  if (tcpPort_.empty()) tcpPort_ = "9100";
  tcpHost_ = address.substr(0, colon);

  TryCloseSocket();
  if (LogOn()) LogDeviceLine("  Socket.Connect(" + tcpHost_ + ", " + tcpPort_ + ")");
  // The connect timeout is the device timeout in seconds turned into milliseconds and kept within
  // int range.
  socket_->SetConnectTimeoutMs(SecondsToMs(timeOut_));
  socket_->Connect(tcpHost_, tcpPort_);
  socket_->Purge();
}

void TDovraDevice::EnviaStringTCP(const std::string& cmd) {
  if (LogOn()) LogDeviceLine("EnviaStringTCP(" + cmd + ")", true);
  const std::size_t length = cmd.size();
  // The command goes out in pieces of this size: 10 bytes with pieces of 4 are sent at offsets 0,
  // 4 and 8 as 4, 4 and 2 bytes. The logged count is the piece size, not the shorter last piece.
  const std::size_t piece = PieceSize(length);
  for (std::size_t at = 0; at < length; at += piece) {
    if (LogOn()) LogDeviceLine("  BytesToSend:" + std::to_string(piece));
    socket_->SendString(cmd.substr(at, piece));
    // The pause follows every piece, the last one included.
    if (sendBytesInterval_ > 0) {
      if (LogOn()) LogDeviceLine("  Sleep(" + std::to_string(sendBytesInterval_) + ")");
      Pause(sendBytesInterval_);
    }
  }
}

// ---- spooler ------------------------------------------------------------------------------

std::string TDovraDevice::NomeDocumento() {
  // The default is filled in on read, so an empty or all-blank name given to SetNomeDocumento
  // brings back "TDovraDevice".
  if (nomeDocumento_.empty()) nomeDocumento_ = "TDovraDevice";
  return nomeDocumento_;
}

void TDovraDevice::SetNomeDocumento(const std::string& value) {
  if (LogOn()) LogDeviceLine("SetNomeDocumento(" + value + ")");
  nomeDocumento_ = TrimBlanks(value);
}

std::string TDovraDevice::ShareNameOf(const std::string& printerName) {
  // Works on a UNC name: "\\\\server\\share" drops the two leading characters and then everything
  // up to and including the next backslash, giving "share"; with no further backslash the rest is
  // returned whole, and a name of two characters or fewer gives an empty string.
  if (printerName.size() <= 2) return {};
  const std::string rest = printerName.substr(2);
  const std::size_t slash = rest.find('\\');
  return slash == std::string::npos ? rest : rest.substr(slash + 1);
}

// An exact match, compared without regard to case, wins over a share-name match; the index is a
// position in the list read on the next line.
int TDovraDevice::FindPrinterIndex(const std::string& name) {
  const std::vector<std::string> printers = spooler_->PrinterNames();
  for (std::size_t i = 0; i < printers.size(); ++i)
    if (EqualsNoCase(printers[i], name)) return static_cast<int>(i);
  for (std::size_t i = 0; i < printers.size(); ++i)
    if (printers[i].starts_with("\\\\") && EqualsNoCase(ShareNameOf(printers[i]), name))
      return static_cast<int>(i);
  return -1;
}

int TDovraDevice::GetPrinterRawIndex() {
  if (LogOn()) LogDeviceLine("GetPrinterRawIndex");
  std::string name = porta_;
  if (StartsWithNoCase(name, "RAW:")) name.erase(0, 4);
  int index;
  // "*" stands for the spooler's default printer; with no default but a non-empty list, the first
  // printer (index 0) is used.
  if (name == "*") {
    index = spooler_->DefaultPrinterIndex();
    if (index < 0) {
      if (spooler_->PrinterNames().empty())
        LogAndRaise(EDovraDeviceException("Erro Nenhuma impressora Padrão foi detectada"));
      index = 0;
    }
  } else {
    index = FindPrinterIndex(name);
    if (index < 0) LogAndRaise(EDovraDeviceException("Impressora não encontrada [" + name + "]"));
  }
  if (LogOn()) LogDeviceLine("  " + std::to_string(index));
  return index;
}

void TDovraDevice::EnviaStringRaw(const std::string& cmd) {
  if (LogOn()) LogDeviceLine("EnviaStringRaw(" + cmd + ")", true);
  const int index = GetPrinterRawIndex();
  // The list is read again here, so the index is checked against this copy before it is used to
  // pick the printer's name.
  const std::vector<std::string> printers = spooler_->PrinterNames();
  if (index < 0 || static_cast<std::size_t>(index) >= printers.size())
    LogAndRaise(EDovraDeviceException("Impressora não encontrada [" + porta_ + "]"));
  const std::string& printer = printers[static_cast<std::size_t>(index)];
  try {
    spooler_->SubmitRawDocument(printer, NomeDocumento(), cmd);
  } catch (const std::exception& e) {
    // A job the spooler refuses is reported, not lost silently.
    LogError(e);
    throw;
  }
}

// ---- hooks --------------------------------------------------------------------------------

void TDovraDevice::EnviaStringHook(const std::string& cmd) {
  // With no hook set the command is dropped without any log line.
  if (!HookEnviaString) return;
  if (LogOn()) LogDeviceLine("EnviaStringHook(" + cmd + ")", true);
  HookEnviaString(cmd);
}

std::string TDovraDevice::LeStringHook(int aTimeOut, int numBytes, const std::string& terminador) {
  using Clock = std::chrono::steady_clock;
  std::string result;
  // Any count below 2 becomes 1, so a call with no count waits for at least one byte.
  if (numBytes < 2) numBytes = 1;
  const auto deadline = Clock::now() + std::chrono::seconds(aTimeOut);
  // Each round asks the hook for the full count and the full timeout again, and the deadline is
  // checked only after a read, so at least one read always happens. With count 5, the chunks "ab"
  // and then "cde" end the loop after two rounds.
  do {
    std::string buffer;
    HookLeString(numBytes, aTimeOut, buffer);
    if (!terminador.empty() && !buffer.empty() && buffer.ends_with(terminador)) {
      buffer.erase(buffer.size() - terminador.size());
      // A terminator at the end of a chunk is cut off, and a count of 0 ends the loop whatever
      // length has been read.
      numBytes = 0;
    }
    result += buffer;
  } while (result.size() < static_cast<std::size_t>(numBytes) && Clock::now() <= deadline);
  return result;
}

}  // namespace dovra
