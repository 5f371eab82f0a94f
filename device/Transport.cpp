/*
 * Default transport behaviour: a read that returns nothing, the port's activation log line, and
 * the time-out kept by the owning device.
 */
#include <dovrapos/device/Transport.h>

#include <dovrapos/device/DovraDevice.h>

namespace dovra {

std::string TTransport::Read(int, int, const std::string&) { return {}; }

std::string TTransport::ActivationLogLine() const { return "  - Porta..: " + device_.Porta(); }

int TTransport::TimeOutMs() const { return device_.TimeOut(); }

void TTransport::SetTimeOutMs(int ms) { device_.SetTimeOut(ms); }

}  // namespace dovra
