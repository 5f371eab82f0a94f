#pragma once

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <dovrapos/receipt/Decoder.h>
#include <dovrapos/receipt/ReceiptBuilder.h>
#include "emulator/responder/AnswerMode.h"
#include "emulator/responder/Conditions.h"
#include "emulator/responder/Responder.h"
#include <dovrapos/engine/DovraPosTypes.h>

namespace dovra::emulator {

struct TPrinterConfig {
  TDovraPosPrinterModelo modelo = ppEscPosEpson;
  TConditions conditions;
  int columns = 48;
  int codePage = 0;  // 0 = the model's power-on code page
  TIdentity identity;
};

// One printer of a model, independent of the port: bytes in, receipts and replies out. Hosts
// connected at the same time each have a command stream of their own, so their receipts never
// mix. The printer keeps its settings from one connection to the next, as a real one stays
// switched on: a connection starts with the settings the last one to end left. Graphics stored
// in its non-volatile memory (a shop's logo) are kept for the life of the process.
class TVirtualPrinter {
 public:
  struct TReply {
    std::string bytes;
    int delayMs = 0;
  };
  using TConnectionId = int;

  TVirtualPrinter(const TPrinterConfig& config, receipt::TReceiptBuilder::TReceiptHandler onReceipt);
  ~TVirtualPrinter();

  // Bytes from a host; the replies to send back, in order.
  std::vector<TReply> Receive(std::string_view bytes, TConnectionId connection = 0);
  // The host went away: its receipt in progress is finished.
  void ConnectionClosed(TConnectionId connection = 0);
  // In hang-up mode: true once bytes of a job arrived on the connection.
  bool ShouldHangUp(TConnectionId connection = 0) const;

  TConditions Conditions() const { return conditions_; }
  void SetConditions(TConditions c) { conditions_ = c; }
  const TAnswerMode& Mode() const { return mode_; }
  void SetMode(const TAnswerMode& m) { mode_ = m; }
  const TResponder& Responder() const { return *responder_; }
  int Columns() const { return config_.columns; }

 private:
  struct TSession;
  TSession& SessionOf(TConnectionId connection);
  void OnQuery(const receipt::TQuery& query);

  TPrinterConfig config_;
  receipt::TReceiptBuilder::TReceiptHandler onReceipt_;
  std::unique_ptr<TResponder> responder_;
  TConditions conditions_;
  TAnswerMode mode_;
  std::map<TConnectionId, std::unique_ptr<TSession>> sessions_;
  std::optional<receipt::TPrinterState> state_;  // left by the last connection that ended
  // Its non-volatile memory, shared by every connection as soon as it is written.
  std::shared_ptr<receipt::TStoredGraphics> storedGraphics_ =
      std::make_shared<receipt::TStoredGraphics>();
  std::vector<TReply> pending_;
  std::mt19937 random_;
};

}  // namespace dovra::emulator
