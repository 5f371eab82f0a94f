// The virtual printer and `dovrapos servir` run as programs in a test's folder: the printer
// writes each receipt to out/, the service keeps its queue and token in dados/.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <dovrapos/dialects/DovraPosModels.h>
#include "tests/service/HttpClient.h"
#include "tests/service/Program.h"
#include "tests/support/TempFolder.h"

namespace dovra::service::test {

// Owns the printer and service programs of one test. The printer's announced port feeds Pdv.ini,
// and the service's announced address and token feed each HTTP client.
class TServiceRig {
 public:
  TServiceRig(std::filesystem::path folder, std::string emulator, std::string dovrapos,
              std::string modelo = "ppEscPosEpson")
      : folder_(std::move(folder)),
        emulator_(std::move(emulator)),
        dovrapos_(std::move(dovrapos)),
        modelo_(std::move(modelo)) {
    // Made up front so Transcripts can list it before the printer has written anything.
    std::filesystem::create_directories(folder_ / "out");
  }

  // The first start picks a free port; later starts take the same one again.
  void StartPrinter(const std::vector<std::string>& extra = {}, bool withOutputFolder = true) {
    std::vector<std::string> args = {"--modelo", modelo_, "--porta",
                                     porta_.empty() ? "TCP:127.0.0.1:0" : porta_};
    if (withOutputFolder) {
      args.insert(args.end(), {"--saida", (folder_ / "out").string()});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    // Assigning destroys any earlier printer, which kills it if it is still running. printer.out
    // is reused, but TProgram skips its old contents, so the wait below sees only this run's
    // announcement.
    printer_ = std::make_unique<TProgram>(emulator_, args, Path("printer.out"), Path("printer.err"));
    const std::optional<std::string> line = printer_->WaitForLine("porta: ");
    if (!line) throw std::runtime_error("a impressora virtual não anunciou a porta");
    porta_ = line->substr(7);
  }

  void StopPrinter() {
    printer_->Write("sair\n");
    // When the printer did not exit within Wait's default limit, dropping it kills it.
    if (!printer_->Wait()) printer_.reset();
  }

  // Sends a command to the printer's standard input and waits for its echo line.
  bool PrinterCommand(const std::string& command, const std::string& echo) {
    // Echoes already in the output, from an earlier identical command, are counted first. Only a
    // new one ends the wait, which lasts at most about 5 s (500 × 10 ms).
    const std::size_t before = Count(printer_->Output(), echo);
    printer_->Write(command + "\n");
    for (int i = 0; i < 500; ++i) {
      if (Count(printer_->Output(), echo) > before) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  void StartService(const std::vector<std::string>& extra = {}) {
    // Pdv.ini is written once, with the port known at that moment; later starts reuse it.
    if (!std::filesystem::exists(Path("Pdv.ini"))) {
      std::ofstream(Path("Pdv.ini")) << "[PosPrinter]\nModelo=" << ModeloNumber() << "\nPorta="
                                     << porta_ << "\nLinhasPular=0\n";
    }
    // Port 0 lets the service pick its address; --espera 50 keeps the wait between tries short.
    std::vector<std::string> args = {"servir", "--endereco", "127.0.0.1:0", "--config",
                                     Path("Pdv.ini"), "--dados", Path("dados"), "--espera", "50"};
    args.insert(args.end(), extra.begin(), extra.end());
    service_ = std::make_unique<TProgram>(dovrapos_, args, Path("service.out"), Path("service.err"));
    const std::optional<std::string> line = service_->WaitForLine("endereco: ");
    if (!line) throw std::runtime_error("o serviço não anunciou o endereço: " + ServiceLog());
    // 10 is the length of "endereco: ".
    url_ = line->substr(10);
    // The token is read from dados/token only once the service has announced its address.
    std::ifstream(Path("dados/token")) >> token_;
  }

  TProgram& Printer() { return *printer_; }
  TProgram& Service() { return *service_; }
  const std::string& Porta() const { return porta_; }
  const std::string& Url() const { return url_; }
  const std::string& Token() const { return token_; }
  // Built from the current url_ and token_, so a client taken before a restart keeps the old
  // address.
  THttpClient Client() const { return THttpClient(url_, token_); }
  // service.err is opened for appending, so the log holds every start of this rig.
  std::string ServiceLog() const { return dovra::testing::ReadFile(Path("service.err")); }

  // The transcripts of the receipts printed so far, in the order they came out.
  std::vector<std::string> Transcripts() const {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder_ / "out")) {
      if (e.path().extension() == ".txt") files.push_back(e.path());
    }
    // The print order comes from sorting the file names.
    std::sort(files.begin(), files.end());
    std::vector<std::string> texts;
    for (const auto& f : files) texts.push_back(dovra::testing::ReadFile(f));
    return texts;
  }

  // Waits until every job has `estado`; false when one has not after `limit`.
  bool WaitForAll(const std::vector<long long>& ids, const std::string& estado,
                  std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    // One deadline covers all ids. Jobs are checked in turn, and a job already seen with estado is
    // not checked again.
    THttpClient client = Client();
    const auto end = std::chrono::steady_clock::now() + limit;
    for (long long id : ids) {
      while (client.State(id) != estado) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    return true;
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

 private:
  // Counts overlapping matches, since each search resumes one past the last hit: "aa" occurs twice
  // in "aaa".
  static std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  int ModeloNumber() const {
    // Unknown model names throw instead of writing a Pdv.ini without a model.
    if (const TDovraPosModel* model = FindModel(modelo_)) return static_cast<int>(model->modelo);
    throw std::invalid_argument("modelo desconhecido: " + modelo_);
  }

  std::filesystem::path folder_;
  std::string emulator_, dovrapos_, modelo_;
  std::unique_ptr<TProgram> printer_, service_;
  std::string porta_, url_, token_;
};

}  // namespace dovra::service::test
