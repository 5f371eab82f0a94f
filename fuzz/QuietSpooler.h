// A print spooler for fuzz targets: a fixed list of printers, documents sent nowhere.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <dovrapos/device/PrintSpooler.h>

namespace dovra::fuzz {

class TQuietSpooler : public IPrintSpooler {
 public:
  explicit TQuietSpooler(std::vector<std::string> names) : names_(std::move(names)) {}
  std::vector<std::string> PrinterNames() override { return names_; }
  int DefaultPrinterIndex() override { return 0; }
  void SubmitRawDocument(const std::string&, const std::string&, const std::string&) override {}

 private:
  std::vector<std::string> names_;
};

}  // namespace dovra::fuzz
