// The device's serial settings: each setter logs, validates through the settings value and
// applies the change to an open line at once; the parameter string both ways.
#include <functional>

#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/device/Transport.h>

namespace dovra {

namespace {

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

// The setter's call is logged, then the store runs. An EDovraError from validation is logged and
// rethrown, and the transport hears of the change only when the store succeeded.
void TDovraDevice::ChangeSetting(const char* setter, const std::string& value,
                                 const std::function<void()>& store) {
  if (log_.On()) log_.Line(std::string(setter) + "(" + value + ")");
  try {
    store();
  } catch (const EDovraError& e) {
    log_.Error(e);
    throw;
  }
  transport_->SettingsChanged();
}

void TDovraDevice::SetBaud(int value) {
  // An unchanged value returns before anything is logged or the transport is told.
  if (value == settings_.Baud()) return;
  ChangeSetting("SetBaud", std::to_string(value), [&] { settings_.SetBaud(value); });
}

void TDovraDevice::SetData(int value) {
  if (value == settings_.Data()) return;
  ChangeSetting("SetData", std::to_string(value), [&] { settings_.SetData(value); });
}

void TDovraDevice::SetParity(TDovraSerialParity value) {
  if (value == settings_.Parity()) return;
  ChangeSetting("SetParity", NameOf(value), [&] { settings_.SetParity(value); });
}

void TDovraDevice::SetStop(TDovraSerialStop value) {
  if (value == settings_.Stop()) return;
  ChangeSetting("SetStop", NameOf(value), [&] { settings_.SetStop(value); });
}

void TDovraDevice::SetHandShake(TDovraHandShake value) {
  // There is no sameness check here, so every call logs and notifies the transport.
  ChangeSetting("SetHandShake", NameOf(value), [&] { settings_.SetHandShake(value); });
}

void TDovraDevice::SetFlowFlag(const char* setter, TDovraHandShake flow, bool value) {
  if (log_.On()) log_.Line(std::string(setter) + "(" + TrueFalse(value) + ")");
  // Clearing a flag resets the handshake to none only while that flag's handshake is the current
  // one, so hard and soft flow never clear each other.
  if (value)
    SetHandShake(flow);
  else if (settings_.HandShake() == flow)
    SetHandShake(hsNenhum);
}

void TDovraDevice::SetHardFlow(bool value) { SetFlowFlag("SetHardFlow", hsRTS_CTS, value); }

void TDovraDevice::SetSoftFlow(bool value) { SetFlowFlag("SetSoftFlow", hsXON_XOFF, value); }

void TDovraDevice::SetMaxBandwidth(int value) {
  if (log_.On()) log_.Line("SetMaxBandwidth(" + std::to_string(value) + ")");
  // The value goes straight to settings_, without ChangeSetting.
  settings_.SetMaxBandwidth(value);
}

std::string TDovraDevice::DeviceToString(bool onlyDiff) {
  std::string text = settings_.ToString(onlyDiff);
  if (log_.On()) log_.Line("DeviceToString: " + text);
  return text;
}

void TDovraDevice::SetParamsString(const std::string& value) {
  if (log_.On()) log_.Line("SetParamsString(" + value + ")");
  ApplySerialParams(value, *this);
}

}  // namespace dovra
