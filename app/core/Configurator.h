// The configurator without its window: the printer with its settings, the port list, the
// activation sequence, printing, status, identification and Pdv.ini. The window binds its
// controls to it and never blocks: every operation that may wait for a port or the spooler
// runs on a background thread and reports back on the user interface thread.
//
// Threads: the object lives on the user interface thread, where all its functions are
// called. Printer jobs (activation, printing, status, identification, the preview) run one at
// a time on a thread of their own; while one is pending (Busy()) the printer belongs to it and
// the user interface thread leaves it alone, which the window ensures by taking no input.
// Port lookups run on a second thread and never touch the printer. The printer's log lines
// reach the user interface thread in the order they were written.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/JobRunner.h"
#include <dovrapos/device/UsbPrinters.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/engine/ModeloSugerido.h>
#include <dovrapos/engine/PdvIni.h>
#include <dovrapos/engine/PdvPlaces.h>

namespace dovra {

class IPrintSpooler;
class TSpoolerCache;

// What the configurator takes from its surroundings; tests replace it.
struct TConfiguratorSurroundings {
  // The program's folder and what else tells where Pdv.ini and the log files live
  // (PdvPlaces.h): beside a portable copy, in the user's folders for an installed one.
  TPdvSurroundings places;
  // The print spooler; null: the system's (CUPS).
  std::shared_ptr<IPrintSpooler> spooler;
  // The serial ports present; null: the device's discovery of COM1 to COM64.
  std::function<std::vector<std::string>()> findSerialPorts;
  // The USB printers connected; null: the system's (sysfs).
  std::function<std::vector<TUsbPrinter>()> findUsbPrinters;
};

// How the configurator reaches its window, on the user interface thread.
struct TConfiguratorUi {
  TPostToUi post;
  // A line of the printer's log.
  std::function<void(const std::string& line)> log;
  // A printer job started while none was pending (true), or the last one finished (false).
  std::function<void(bool busy)> busyChanged;
};

class TConfigurator {
 public:
  using Done = TJobRunner::Done;

  TConfigurator(TConfiguratorSurroundings surroundings, TConfiguratorUi ui);
  // Waits for the work under way (bounded by the ports' and the spooler's time-outs).
  ~TConfigurator();
  TConfigurator(const TConfigurator&) = delete;
  TConfigurator& operator=(const TConfigurator&) = delete;

  // The printer, for the user interface thread while no printer job is pending.
  TDovraPosPrinter& Printer() { return printer_; }
  bool Busy() const { return printerJobs_->Pending() > 0; }
  // A port lookup has not reported yet.
  bool LookingUp() const { return lookups_->Pending() > 0; }
  // The spooler as the user interface thread may ask it (never waits; see TSpoolerCache).
  std::shared_ptr<IPrintSpooler> Spooler() const;

  const std::string& ProgramFolder() const { return places_.programFolder; }
  const TPdvPlaces& Places() const { return places_; }
  // The Pdv.ini the configurator reads and writes: beside a portable copy, the user's own for
  // an installed one.
  std::string DefaultIniFile() const { return places_.iniFile; }
  // The file the startup reads: DefaultIniFile(), or the system-wide one while the user has
  // none yet.
  std::string StartupIniFile() const { return places_.IniFileToRead(); }
  // A log file's path: with a "/" as it is, otherwise in the log folder (the folder itself for
  // an empty name).
  std::string LogFile(const std::string& name) const { return places_.LogFile(name); }

  // Pdv.ini read with the printer's current values as defaults. Raises EFileError for a file
  // that cannot be read.
  PdvSettings LoadSettings(const std::string& file);

  // Port lookups, on their own thread. FindPorts: the entries of the port list (ListarPortas:
  // the serial ports found, the fixed ones, "RAW:" and each spooler printer), and with them a
  // fresh printer list for the port field. RefreshPrinterNames: asks the spooler for its printers
  // once, unless a lookup is still under way (its answer will do). Either may find that the
  // port's kind changes with the new printer list, and then sets the port again.
  void FindPorts(std::function<void(std::vector<std::string> ports)> done);
  void RefreshPrinterNames();
  // The port a text of the port field stands for: the device file of a connected USB
  // printer's entry in the list ("/dev/usb/lp0 (EPSON TM-T20)" is "/dev/usb/lp0"), any other
  // text as it is.
  std::string PortOfField(const std::string& text) const;
  // The model the maker of the USB printer on the printer's port suggests (EPSON:
  // ppEscPosEpson, ...), as the last port lookup found the printers; none for another port or
  // maker.
  std::optional<TModeloSugerido> ModelSuggestion() const;

  // Printer jobs; `done` receives the error the job raised, or null.
  //
  // Activation: every setting of `controls` to the printer (a log file without a folder in
  // the log folder, created when missing), `controls` saved to `iniFile` (the user's own
  // folder for it created when missing), then `saved(iniFile)` on the user
  // interface thread (the confirmation, before any attempt to open the port), then the port
  // opened. An error ends the sequence where it happens.
  void Activate(PdvSettings controls, std::string iniFile,
                std::function<void(const std::string& iniFile)> saved, Done done);
  void Deactivate(Done done);
  // The text (UTF-8, lines ended by CR LF), with tags, in the printer's code page, one copy.
  void Print(std::string text, Done done);
  // Each line printed with its own PrintLine; the first error ends it.
  void PrintLines(std::vector<std::string> lines, Done done);
  void PrintTagList(Done done);
  // The picture file stored in the printer as its logo, under the key codes (and at the
  // width for FatorX) the printer has now (GravarLogo).
  void StoreLogo(std::string pictureFile, Done done);
  // The status line ("Nennhum Erro encontrado" or the status names) after one try.
  void ReadStatus(std::function<void(std::exception_ptr error, const std::string& line)> done);
  void ReadInfo(std::function<void(std::exception_ptr error, const std::string& info)> done);
  // Any other work that must wait its turn with the printer jobs.
  void Run(std::function<void()> work, Done done);

 private:
  void ForwardLog(const std::string& line);
  void RededucePort();

  TPdvPlaces places_;
  std::function<std::vector<std::string>()> findSerialPorts_;
  std::function<std::vector<TUsbPrinter>()> findUsbPrinters_;
  // What the last port lookup found; user interface thread only.
  std::vector<TUsbPrinter> usbPrinters_;
  TConfiguratorUi ui_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<TSpoolerCache> spooler_;
  TDovraPosPrinter printer_;
  const std::thread::id uiThread_;
  // Stopped first on destruction, so that no job outlives what it uses.
  std::unique_ptr<TJobRunner> lookups_;
  std::unique_ptr<TJobRunner> printerJobs_;
};

}  // namespace dovra
