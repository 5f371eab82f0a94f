/*
 * Passes the port's operations to the device's hook callbacks. Open, Close, Write and Read each
 * call their hook only when it is set. A missing hook makes the operation do nothing, and a
 * missing read hook returns empty text. Reads loop over the read hook until enough bytes arrive, a
 * terminator is seen, or the time-out in seconds passes.
 */
#include "HookTransport.h"

#include <chrono>

#include <dovrapos/device/DovraDevice.h>

namespace dovra {

std::unique_ptr<TTransport> MakeHookTransport(TDovraDevice& device) {
  return std::make_unique<THookTransport>(device);
}

void THookTransport::Open() {
  TDovraDevice& device = Device();
  if (device.HookAtivar) device.HookAtivar(device.Porta(), device.DeviceToString(false));
}

void THookTransport::Close() {
  TDovraDevice& device = Device();
  if (device.HookDesativar) device.HookDesativar(device.Porta());
}

void THookTransport::Write(std::string_view data) {
  TDovraDevice& device = Device();
  if (!device.HookEnviaString) return;
  const std::string cmd(data);
  const TDeviceLog& log = device.Log();
  if (log.On()) log.Line("EnviaStringHook(" + cmd + ")", true);
  device.HookEnviaString(cmd);
}

std::string THookTransport::Read(int timeoutSeconds, int numBytes, const std::string& terminator) {
  TDovraDevice& device = Device();
  if (!device.HookLeString) return {};
  using Clock = std::chrono::steady_clock;
  std::string result;
  // With no count (0 or 1), each call asks for one byte, and the loop stops at the first non-empty
  // answer.
  if (numBytes < 2) numBytes = 1;
  // Every hook call is also handed the full time-out, so the deadline only decides whether another
  // call starts.
  const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  do {
    std::string buffer;
    device.HookLeString(numBytes, timeoutSeconds, buffer);
    // A piece ending in the terminator ends the read. For example, with terminator "\r", the piece
    // "OK\r" adds "OK", and numBytes 0 fails the loop test.
    if (!terminator.empty() && !buffer.empty() && buffer.ends_with(terminator)) {
      buffer.erase(buffer.size() - terminator.size());
      numBytes = 0;
    }
    result += buffer;
  } while (result.size() < static_cast<std::size_t>(numBytes) && Clock::now() <= deadline);
  return result;
}

std::string THookTransport::ActivationLogLine() const { return "  - DLL....: " + Device().Porta(); }

}  // namespace dovra
