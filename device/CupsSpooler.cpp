// The CUPS spooler, through the client library loaded on first use (CupsLibrary.h).
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CupsLibrary.h"
#include <dovrapos/device/DovraDeviceTypes.h>
#include <dovrapos/device/PrintSpooler.h>

namespace dovra {

namespace {

using Clock = std::chrono::steady_clock;

// A question about the printers (the list, the default, a queue's state) waits at most this
// long for the connection and the answers together: a server that accepts connections and
// never answers must not freeze the caller.
constexpr std::chrono::milliseconds kQuestionTime{1000};
// After a question got no answer, the server is not asked again for this long; a caller that
// asks on every keystroke then waits once per pause, not once per key.
constexpr std::chrono::milliseconds kNoAnswerRemembered{5000};
// Sending a job may take longer (a big job to a busy server), but never without bound.
constexpr int kJobConnectTimeoutMs = 3000;
constexpr double kJobAnswerTimeoutSeconds = 15.0;

// Ends the waits of a connection at a deadline (httpSetTimeout calls it every few tenths of a
// second while it waits).
int KeepWaitingUntil(http_t*, void* deadline) {
  return Clock::now() < *static_cast<const Clock::time_point*>(deadline) ? 1 : 0;
}

// Servers that did not answer, and when: asked again only after kNoAnswerRemembered.
class TNoAnswerMemory {
 public:
  bool Remembers(const std::string& server) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return server == server_ && Clock::now() < until_;
  }
  void Remember(const std::string& server) {
    const std::lock_guard<std::mutex> lock(mutex_);
    server_ = server;
    until_ = Clock::now() + kNoAnswerRemembered;
  }
  void Forget(const std::string& server) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (server == server_) server_.clear();
  }

 private:
  std::mutex mutex_;
  std::string server_;
  Clock::time_point until_;
};

TNoAnswerMemory& NoAnswerMemory() {
  static TNoAnswerMemory memory;
  return memory;
}

class TCupsSpooler : public IPrintSpooler {
 public:
  explicit TCupsSpooler(std::string libraryName) : libraryName_(std::move(libraryName)) {}

  std::vector<std::string> PrinterNames() override {
    Load();
    return names_;
  }

  int DefaultPrinterIndex() override {
    Load();
    return defaultIndex_;
  }

  std::optional<EDovraDeviceException> ListFailure() override { return failure_; }

  void SubmitRawDocument(const std::string& printer, const std::string& documentName,
                         const std::string& data) override;
  TSpoolerQueue Queue(const std::string& printer) override;

 private:
  struct THttpCloser {
    const TCupsLibrary* cups;
    void operator()(http_t* http) const { cups->httpClose(http); }
  };
  using THttp = std::unique_ptr<http_t, THttpCloser>;
  struct TIppDeleter {
    const TCupsLibrary* cups;
    void operator()(ipp_t* ipp) const { cups->ippDelete(ipp); }
  };
  using TIpp = std::unique_ptr<ipp_t, TIppDeleter>;

  const TCupsLibrary* Library(std::string& error) { return LoadCupsLibrary(libraryName_, error); }
  // "host:port", or the path of a local socket.
  std::string ServerName(const TCupsLibrary& cups) const {
    const std::string server = cups.cupsServer();
    if (server.starts_with('/')) return server;
    return server + ":" + std::to_string(cups.ippPort());
  }
  // A fresh connection to the server libcups is pointed at (CUPS_SERVER, client.conf or the
  // local socket), or null when it does not connect in time.
  THttp Connect(const TCupsLibrary& cups, int connectTimeoutMs) const {
    int cancel = 0;
    return THttp(cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC,
                                   cups.cupsEncryption(), 1, connectTimeoutMs, &cancel),
                 THttpCloser{&cups});
  }
  // Whether the server answers an HTTP OPTIONS request (within the connection's time-out).
  static bool Answers(const TCupsLibrary& cups, http_t* http) {
    cups.httpClearFields(http);
    if (cups.httpOptions(http, "/") != 0) return false;
    http_status_t status;
    while ((status = cups.httpUpdate(http)) == HTTP_STATUS_CONTINUE) {
    }
    if (status == HTTP_STATUS_ERROR) return false;
    cups.httpFlush(http);
    return true;
  }
  std::string LastError(const TCupsLibrary& cups) const {
    const char* text = cups.cupsLastErrorString();
    if (text != nullptr && *text != '\0') return text;
    return cups.ippErrorString(cups.cupsLastError());
  }
  [[noreturn]] void Refuse(const std::string& printer, const std::string& what,
                           const std::string& reason,
                           ErrorCategory category = ErrorCategory::kNotAcceptingData) const {
    std::string message = "Impressora " + printer + ": " + what;
    if (!reason.empty()) message += " (" + reason + ")";
    throw EDovraDeviceException(message, category);
  }
  TIpp AskQueue(const TCupsLibrary& cups, http_t* http, const std::string& printer) const;
  TSpoolerQueue QueueOf(const TCupsLibrary& cups, ipp_t* answer) const;
  void CheckQueueReady(const TCupsLibrary& cups, http_t* http, const std::string& printer) const;
  std::string StateReason(const TCupsLibrary& cups, ipp_t* answer) const;
  void Load();

  std::string libraryName_;
  std::vector<std::string> names_;
  int defaultIndex_ = -1;
  std::optional<EDovraDeviceException> failure_;
};

// Reads the destinations afresh on every call: queues come and go while the program runs.
// Instances ("Caixa/rascunho") are option sets of a queue, not queues, and are left out;
// a default instance makes its queue the default.
void TCupsSpooler::Load() {
  names_.clear();
  defaultIndex_ = -1;
  failure_.reset();
  std::string error;
  const TCupsLibrary* cups = Library(error);
  if (cups == nullptr) {
    failure_.emplace(error);
    return;
  }
  const std::string server = ServerName(*cups);
  const auto noAnswer = [&] {
    failure_.emplace("o servidor de impressão " + server + " não responde",
                     ErrorCategory::kRefusedOrUnreachable);
  };
  if (NoAnswerMemory().Remembers(server)) return noAnswer();

  const Clock::time_point deadline = Clock::now() + kQuestionTime;
  THttp http = Connect(*cups, static_cast<int>(kQuestionTime.count()));
  if (!http) {
    NoAnswerMemory().Remember(server);
    return noAnswer();
  }
  Clock::time_point until = deadline;
  cups->httpSetTimeout(http.get(), 0.1, KeepWaitingUntil, &until);
  // libcups gives every IPP request a second of its own before the wait above applies, and
  // the list takes two requests: a plain HTTP question first tells a server that answers from
  // one that does not within the deadline.
  if (!Answers(*cups, http.get())) {
    NoAnswerMemory().Remember(server);
    return noAnswer();
  }
  cups_dest_t* dests = nullptr;
  const int count = cups->cupsGetDests2(http.get(), &dests);
  if (Clock::now() >= deadline) {
    // The answer did not come in time (or only part of it did): no list.
    cups->cupsFreeDests(count, dests);
    NoAnswerMemory().Remember(server);
    return noAnswer();
  }
  NoAnswerMemory().Forget(server);
  std::string defaultName;
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& d = dests[i];
    if (d.name == nullptr) continue;
    if (d.is_default) defaultName = d.name;
    if (d.instance != nullptr) continue;
    names_.emplace_back(d.name);
  }
  cups->cupsFreeDests(count, dests);
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == defaultName) {
      defaultIndex_ = static_cast<int>(i);
      break;
    }
  }
}

// Why a queue does not print, in the server's own words: its state message, or else its
// state reasons other than "none".
std::string TCupsSpooler::StateReason(const TCupsLibrary& cups, ipp_t* answer) const {
  if (ipp_attribute_t* msg = cups.ippFindAttribute(answer, "printer-state-message", IPP_TAG_TEXT)) {
    const char* text = cups.ippGetString(msg, 0, nullptr);
    if (text != nullptr && *text != '\0') return text;
  }
  std::string reasons;
  if (ipp_attribute_t* attr =
          cups.ippFindAttribute(answer, "printer-state-reasons", IPP_TAG_KEYWORD)) {
    for (int i = 0; i < cups.ippGetCount(attr); ++i) {
      const char* r = cups.ippGetString(attr, i, nullptr);
      if (r == nullptr || std::strcmp(r, "none") == 0) continue;
      if (!reasons.empty()) reasons += ", ";
      reasons += r;
    }
  }
  return reasons;
}

// The queue's attributes (state, driver, device), asked within kQuestionTime. Raises kNotFound
// for a queue the server does not have, kRefusedOrUnreachable when it does not answer.
TCupsSpooler::TIpp TCupsSpooler::AskQueue(const TCupsLibrary& cups, http_t* http,
                                          const std::string& printer) const {
  Clock::time_point deadline = Clock::now() + kQuestionTime;
  cups.httpSetTimeout(http, 0.1, KeepWaitingUntil, &deadline);

  char uri[HTTP_MAX_URI];
  cups.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                        cups.ippPort(), "/printers/%s", printer.c_str());
  ipp_t* request = cups.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                    cups.cupsUser());
  static const char* const kWanted[] = {"printer-state",          "printer-state-message",
                                        "printer-state-reasons",  "printer-is-accepting-jobs",
                                        "printer-make-and-model", "device-uri"};
  cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                     static_cast<int>(sizeof kWanted / sizeof kWanted[0]), nullptr, kWanted);
  TIpp answer(cups.cupsDoRequest(http, request, "/"), TIppDeleter{&cups});  // frees `request`
  const ipp_status_t status = cups.cupsLastError();
  cups.httpSetTimeout(http, kJobAnswerTimeoutSeconds, nullptr, nullptr);
  if (status == IPP_STATUS_ERROR_NOT_FOUND)
    throw EDovraDeviceException("Impressora não encontrada [" + printer + "]",
                                ErrorCategory::kNotFound);
  if (!answer || status > IPP_STATUS_OK_EVENTS_COMPLETE)
    Refuse(printer, "o servidor de impressão não respondeu", LastError(cups),
           ErrorCategory::kRefusedOrUnreachable);
  return answer;
}

TSpoolerQueue TCupsSpooler::QueueOf(const TCupsLibrary& cups, ipp_t* answer) const {
  TSpoolerQueue queue;
  const auto text = [&](const char* name) -> std::string {
    ipp_attribute_t* attr = cups.ippFindAttribute(answer, name, IPP_TAG_ZERO);
    const char* value = attr ? cups.ippGetString(attr, 0, nullptr) : nullptr;
    return value ? value : "";
  };
  queue.makeAndModel = text("printer-make-and-model");
  queue.deviceUri = text("device-uri");
  if (ipp_attribute_t* state = cups.ippFindAttribute(answer, "printer-state", IPP_TAG_ENUM))
    queue.stopped = cups.ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
  if (ipp_attribute_t* accepting =
          cups.ippFindAttribute(answer, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
    queue.acceptingJobs = cups.ippGetBoolean(accepting, 0) != 0;
  queue.reason = StateReason(cups, answer);
  return queue;
}

// CUPS keeps accepting jobs for a stopped (paused) queue and just holds them; a receipt must
// not be reported as printed when it would sit there, so the queue is asked first.
void TCupsSpooler::CheckQueueReady(const TCupsLibrary& cups, http_t* http,
                                   const std::string& printer) const {
  const TIpp answer = AskQueue(cups, http, printer);
  const TSpoolerQueue queue = QueueOf(cups, answer.get());
  if (queue.stopped) Refuse(printer, "fila parada", queue.reason);
  if (!queue.acceptingJobs) Refuse(printer, "a fila não está aceitando trabalhos", queue.reason);
}

TSpoolerQueue TCupsSpooler::Queue(const std::string& printer) {
  std::string error;
  const TCupsLibrary* cups = Library(error);
  if (cups == nullptr) Refuse(printer, error, "", ErrorCategory::kFatal);
  THttp http = Connect(*cups, static_cast<int>(kQuestionTime.count()));
  if (!http)
    Refuse(printer, "o servidor de impressão " + ServerName(*cups) + " não responde", "",
           ErrorCategory::kRefusedOrUnreachable);
  const TIpp answer = AskQueue(*cups, http.get(), printer);
  return QueueOf(*cups, answer.get());
}

void TCupsSpooler::SubmitRawDocument(const std::string& printer, const std::string& documentName,
                                     const std::string& data) {
  // CUPS refuses a document without data; an empty write has nothing to print.
  if (data.empty()) return;
  std::string error;
  const TCupsLibrary* cups = Library(error);
  if (cups == nullptr) Refuse(printer, error, "", ErrorCategory::kFatal);
  const TCupsLibrary& c = *cups;
  THttp http = Connect(c, kJobConnectTimeoutMs);
  if (!http)
    Refuse(printer, std::string("servidor de impressão ") + c.cupsServer() + " indisponível",
           LastError(c), ErrorCategory::kRefusedOrUnreachable);
  CheckQueueReady(c, http.get(), printer);

  const char* title = documentName.c_str();
  const int job = c.cupsCreateJob(http.get(), printer.c_str(), title, 0, nullptr);
  if (job <= 0) Refuse(printer, "documento recusado pelo servidor de impressão", LastError(c));

  if (c.cupsStartDocument(http.get(), printer.c_str(), job, title, CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    const std::string reason = LastError(c);
    c.cupsCancelJob2(http.get(), printer.c_str(), job, 0);
    Refuse(printer, "documento recusado pelo servidor de impressão", reason);
  }
  if (c.cupsWriteRequestData(http.get(), data.data(), data.size()) != HTTP_STATUS_CONTINUE) {
    const std::string reason = LastError(c);
    c.cupsFinishDocument(http.get(), printer.c_str());
    c.cupsCancelJob2(http.get(), printer.c_str(), job, 0);
    Refuse(printer, "falha ao enviar o documento ao servidor de impressão", reason);
  }
  if (c.cupsFinishDocument(http.get(), printer.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    const std::string reason = LastError(c);
    c.cupsCancelJob2(http.get(), printer.c_str(), job, 0);
    Refuse(printer, "documento recusado pelo servidor de impressão", reason);
  }
}

}  // namespace

TSpoolerQueue IPrintSpooler::Queue(const std::string& printer) {
  throw EDovraDeviceException("Impressora " + printer + ": o spooler não informa como é a fila");
}

std::shared_ptr<IPrintSpooler> CupsSpooler(const std::string& libraryName) {
  return std::make_shared<TCupsSpooler>(libraryName);
}

std::shared_ptr<IPrintSpooler> SystemSpooler() { return CupsSpooler("libcups.so.2"); }

}  // namespace dovra
