// The device's own log file: one line per event, "-- dd/mm hh:nn:ss:zzz <text>", printer data
// in bracket notation. Off (nothing formatted, nothing written) while no file is named; writing
// it never fails its caller.
#pragma once

#include <exception>
#include <string>

namespace dovra {

class TDeviceLog {
 public:
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& fileName) { fileName_ = fileName; }

  // Callers test On() before building a line, so that a log that is off costs nothing.
  bool On() const { return !fileName_.empty(); }
  // Appends one line; with `translate`, the text's unprintable bytes in bracket notation.
  void Line(const std::string& text, bool translate = false) const;
  // Logs "<class name>: <message>".
  void Error(const std::exception& error) const;
  // Logs the error, then raises it.
  template <class Error>
  [[noreturn]] void Raise(const Error& error) const {
    this->Error(error);
    throw error;
  }

 private:
  std::string fileName_;
};

}  // namespace dovra
