// A port the device's owner implements with hook procedures: names beginning with "USB" or
// "DLL" (and every name whose first three letters are a piece of "USB|DLL"). Without hooks
// bound the port opens, takes every write and answers nothing.
#pragma once

#include <memory>

#include <dovrapos/device/Transport.h>

namespace dovra {

class THookTransport : public TTransport {
 public:
  using TTransport::TTransport;
  // HookAtivar(port, the full parameter string).
  void Open() override;
  // HookDesativar(port).
  void Close() override;
  void Write(std::string_view data) override;
  // Calls HookLeString until the count is reached, a chunk ends with the terminator or
  // `timeoutSeconds` have passed (tested after each call).
  std::string Read(int timeoutSeconds, int numBytes, const std::string& terminator) override;
  bool CanAnswer() const override { return true; }
  std::string ActivationLogLine() const override;
};

std::unique_ptr<TTransport> MakeHookTransport(TDovraDevice& device);

}  // namespace dovra
