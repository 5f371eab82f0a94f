// The Elgin dialect: the Bematech command set with Elgin's own QR code and status reading
// (ENQ, one byte).
#pragma once

#include <string>

#include <dovrapos/dialects/DovraEscBematech.h>

namespace dovra {

class TDovraEscElgin : public TDovraEscBematech {
 public:
  explicit TDovraEscElgin(TDovraPosPrinter& printer);

  std::string QRCodeCommand(const std::string& data) override;
};

}  // namespace dovra
