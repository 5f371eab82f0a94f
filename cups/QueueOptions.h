// The settings a CUPS queue of DovraPos takes as options: the Pdv.ini settings that shape the
// bytes of a receipt, with the names and ranges of the settings table. The settings of the
// station's own port (Porta, ControlePorta, SerialParams), its log file and its line buffer
// stay out: on a print server the queue's device is the port.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <dovrapos/engine/PdvIni.h>

namespace dovra::cups {

// A value a queue option cannot take, or an option argument that cannot be read; the message
// is the one the job's log shows.
class EOpcaoInvalida : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TQueueOption {
 public:
  TQueueOption(std::string name, const TPdvSetting& row) : name_(std::move(name)), row_(&row) {}

  // The Pdv.ini key, with the section in front outside PosPrinter: "Colunas", "BarrasAltura".
  const std::string& Name() const { return name_; }
  const TPdvSetting& Row() const { return *row_; }

  // Every value the option takes, in order: the numbers of the range ("1" .. "999"), the names
  // of a list ("ppTexto" ...), "True" and "False".
  std::vector<std::string> Choices() const;
  // The value `s` holds, as one of Choices().
  std::string ChoiceOf(const PdvSettings& s) const;
  // Stores a value into `s`: a number of the range, a name of the list (any case), or for a
  // yes-or-no option true/false, yes/no, on/off, 1/0 (any case). Raises EOpcaoInvalida naming
  // the option, the value and what it takes.
  void Set(PdvSettings& s, std::string_view value) const;

 private:
  [[noreturn]] void Refuse(std::string_view value) const;

  std::string name_;
  const TPdvSetting* row_;
};

// The options in the settings table's order.
const std::vector<TQueueOption>& QueueOptions();
// The option of a name (exact case, as CUPS keeps PPD option names); null for another name.
const TQueueOption* FindQueueOption(std::string_view name);

}  // namespace dovra::cups
