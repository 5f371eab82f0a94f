/*
 * Implements TConfigurator around one printer and two job runners: lookups_ for port searches and
 * printerJobs_ for work on the printer. Each job gets a background part and a completion, and
 * state crosses between them in shared pointers captured by both. The printer's log lines go
 * through ForwardLog, and a shared alive_ flag makes lines posted after destruction do nothing.
 */
#include "app/core/Configurator.h"

#include <utility>

#include "app/core/SpoolerCache.h"
#include <dovrapos/device/PortCatalogue.h>
#include <dovrapos/device/PrintSpooler.h>

namespace dovra {

// Members are initialised in declaration order, so ui_ is already moved in when the runners take
// ui_.post. A null spooler becomes SystemSpooler(), and either is wrapped in TSpoolerCache.
// uiThread_ is the constructing thread, so the object must be built on the user interface thread.
TConfigurator::TConfigurator(TConfiguratorSurroundings surroundings, TConfiguratorUi ui)
    : places_(FindPdvPlaces(surroundings.places)),
      findSerialPorts_(std::move(surroundings.findSerialPorts)),
      findUsbPrinters_(std::move(surroundings.findUsbPrinters)),
      ui_(std::move(ui)),
      spooler_(std::make_shared<TSpoolerCache>(surroundings.spooler ? std::move(surroundings.spooler)
                                                                     : SystemSpooler())),
      uiThread_(std::this_thread::get_id()),
      lookups_(std::make_unique<TJobRunner>(ui_.post)),
      printerJobs_(std::make_unique<TJobRunner>(ui_.post, ui_.busyChanged)) {
  printer_.SetName("DovraPosPrinter1");
  printer_.Device().SetSpooler(spooler_);
  ApplyConfiguratorStartupDefaults(printer_);
  // The window shows every line and leaves it to the printer's log file as well.
  printer_.SetOnGravarLog([this](const std::string& line, bool&) { ForwardLog(line); });
}

// The runners are reset before alive_ is cleared, so lines still posted by ending work are already
// queued and then dropped by the flag.
TConfigurator::~TConfigurator() {
  printerJobs_.reset();
  lookups_.reset();
  *alive_ = false;
  // The printer must not log into the window on its way out.
  printer_.SetOnGravarLog(nullptr);
}

std::shared_ptr<IPrintSpooler> TConfigurator::Spooler() const { return spooler_; }

PdvSettings TConfigurator::LoadSettings(const std::string& file) {
  // The printer's current values fill whatever the file leaves out.
  return LoadPdvIni(file, DefaultsFrom(printer_));
}

void TConfigurator::ForwardLog(const std::string& line) {
  // A line written on the user interface thread while no job is pending follows every line
  // of the jobs, which have all been shown; any other line waits its turn.
  if (std::this_thread::get_id() == uiThread_ && printerJobs_->Pending() == 0) {
    ui_.log(line);
    return;
  }
  // The posted call holds a copy of the log function and the alive_ pointer rather than `this`, so
  // it never reaches a destroyed configurator.
  ui_.post([alive = alive_, log = ui_.log, line] {
    if (*alive) log(line);
  });
}

// ---------------------------------------------------------------------------------------
// Port lookups

void TConfigurator::FindPorts(std::function<void(std::vector<std::string>)> done) {
  // The USB list is found first, and the port list reads it through the captured lambda. Neither
  // completion looks at the error: an exception from ListarPortas leaves `ports` empty.
  auto ports = std::make_shared<std::vector<std::string>>();
  auto usb = std::make_shared<std::vector<TUsbPrinter>>();
  lookups_->Run(
      [this, ports, usb] {
        try {
          *usb = findUsbPrinters_ ? findUsbPrinters_() : FindUsbPrinters();
        } catch (...) {
          // The list goes on without them.
        }
        *ports = ListarPortas({findSerialPorts_, spooler_, [usb] { return *usb; }});
      },
      [this, ports, usb, done = std::move(done)](std::exception_ptr) {
        // usbPrinters_ is replaced only here, on the user interface thread, before the port's kind
        // is checked again and the list is delivered.
        usbPrinters_ = std::move(*usb);
        RededucePort();
        done(std::move(*ports));
      });
}

std::string TConfigurator::PortOfField(const std::string& text) const {
  // A linear match against each known printer's list entry; with no match, or before any lookup,
  // the text is returned unchanged.
  for (const TUsbPrinter& printer : usbPrinters_)
    if (text == PortListEntry(printer)) return printer.path;
  return text;
}

std::optional<TModeloSugerido> TConfigurator::ModelSuggestion() const {
  // The first printer on the current port whose maker maps to a model wins; a printer on that port
  // with an unknown maker is skipped.
  for (const TUsbPrinter& printer : usbPrinters_) {
    if (printer.path != printer_.Porta()) continue;
    if (const std::optional<TDovraPosPrinterModelo> modelo =
            ModeloDoFabricante(printer.identity.maker))
      return TModeloSugerido{printer, *modelo};
  }
  return std::nullopt;
}

void TConfigurator::RefreshPrinterNames() {
  if (LookingUp()) return;
  // The flag stays false when Refresh throws a std::exception, so the port is not set again.
  auto changed = std::make_shared<bool>(false);
  lookups_->Run(
      [this, changed] {
        try {
          *changed = spooler_->Refresh();
        } catch (const std::exception&) {
          // A spooler that does not answer leaves the printer list as it was.
        }
      },
      [this, changed](std::exception_ptr) {
        if (*changed) RededucePort();
      });
}

// The device tells a port's kind when the port is set, asking the spooler whether the name
// is one of its printers; with a new printer list the same name may be of another kind.
void TConfigurator::RededucePort() {
  // Skipped while a job owns the printer or while the port is open. Setting the port to empty and
  // back makes the device deduce the kind again from the new printer list.
  if (Busy() || printer_.Active()) return;
  TDovraDevice& device = printer_.Device();
  const std::string porta = device.Porta();
  if (porta.empty() || device.DeduzirTipoPorta(porta) == device.TipoPorta()) return;
  device.SetPorta("");
  device.SetPorta(porta);
}

// ---------------------------------------------------------------------------------------
// Printer jobs

void TConfigurator::Run(std::function<void()> work, Done done) {
  printerJobs_->Run(std::move(work), std::move(done));
}

// Two jobs run in sequence. The first applies and saves the settings. Its completion calls
// `saved`, passing any exception from it to `done`, then queues Ativar with the same `done`, so
// `done` is called exactly once on every path.
void TConfigurator::Activate(PdvSettings controls, std::string iniFile,
                             std::function<void(const std::string&)> saved, Done done) {
  Run(
      [this, controls, iniFile] {
        ApplyToPrinter(controls, printer_);
        // An empty ArqLog leaves the printer's log file as it was.
        if (!controls.ArqLog.empty()) printer_.SetArqLOG(places_.PrepareLogFile(controls.ArqLog));
        // The folder is created only for the default Pdv.ini, not for a file the user chose
        // elsewhere.
        if (iniFile == places_.iniFile) places_.MakeIniFolder();
        SavePdvIni(iniFile, controls);
      },
      [this, iniFile, saved = std::move(saved), done = std::move(done)](std::exception_ptr error) {
        if (error) return done(error);
        try {
          saved(iniFile);
        } catch (...) {
          return done(std::current_exception());
        }
        Run([this] { printer_.Ativar(); }, done);
      });
}

void TConfigurator::Deactivate(Done done) {
  Run([this] { printer_.Desativar(); }, std::move(done));
}

void TConfigurator::Print(std::string text, Done done) {
  Run([this, text = std::move(text)] { printer_.Imprimir(text, false, true, true, 1); },
      std::move(done));
}

void TConfigurator::PrintLines(std::vector<std::string> lines, Done done) {
  Run(
      [this, lines = std::move(lines)] {
        for (const std::string& line : lines) printer_.PrintLine(line);
      },
      std::move(done));
}

void TConfigurator::PrintTagList(Done done) {
  Run([this] { printer_.PrintTagList(); }, std::move(done));
}

void TConfigurator::StoreLogo(std::string pictureFile, Done done) {
  Run([this, pictureFile = std::move(pictureFile)] { printer_.GravarLogo(pictureFile); },
      std::move(done));
}

void TConfigurator::ReadStatus(std::function<void(std::exception_ptr, const std::string&)> done) {
  // The string is filled on the job thread and read by the completion; after an error it may still
  // be empty.
  auto line = std::make_shared<std::string>();
  Run([this, line] { *line = StatusLine(printer_.LerStatusImpressora(1)); },
      [line, done = std::move(done)](std::exception_ptr error) { done(error, *line); });
}

void TConfigurator::ReadInfo(std::function<void(std::exception_ptr, const std::string&)> done) {
  auto info = std::make_shared<std::string>();
  Run([this, info] { *info = printer_.LerInfoImpressora(); },
      [info, done = std::move(done)](std::exception_ptr error) { done(error, *info); });
}

}  // namespace dovra
