/*
 * Appends timestamped lines to the device's log file while the log is on, optionally through
 * bracket notation, and logs exceptions as class name plus message; any failure while writing is
 * swallowed.
 */
#include <dovrapos/device/DeviceLog.h>

#include <dovrapos/util/BracketNotation.h>
#include <dovrapos/util/DovraErrors.h>
#include <dovrapos/util/LogFile.h>

namespace dovra {

void TDeviceLog::Line(const std::string& text, bool translate) const {
  if (!On()) return;
  try {
    const std::string line =
        "-- " + LogTimestamp() + " " + (translate ? ToBracketNotation(text) : text);
    AppendLogText(fileName_, line, false);
  } catch (...) {
    // The device log never fails its caller.
  }
}

void TDeviceLog::Error(const std::exception& error) const {
  if (On()) Line(ErrorClassName(error) + ": " + error.what());
}

}  // namespace dovra
