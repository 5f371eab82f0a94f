/*
 * Runs each connection's bytes through a decoder of the configured model, one session per
 * connection, and collects the replies that its queries produce. Receive creates the session on
 * first use, clears pending_, and feeds the decoder, which calls OnQuery during Feed; Receive then
 * returns what OnQuery queued. ConnectionClosed finishes the decoder and keeps its printer state,
 * which the next session created starts from.
 */
#include "emulator/server/VirtualPrinter.h"

#include <dovrapos/receipt/Decoders.h>

namespace dovra::emulator {

// builder is declared before decoder, so it is constructed first and is already built when the
// decoder is given a reference to it.
struct TVirtualPrinter::TSession {
  explicit TSession(TVirtualPrinter& printer)
      : builder(printer.config_.columns, printer.onReceipt_),
        decoder(receipt::MakeDecoder(
            printer.config_.modelo, builder,
            [&printer](const receipt::TQuery& q) { printer.OnQuery(q); },
            printer.config_.codePage)) {
    // The state is applied only when a session is created; sessions that already exist keep their
    // own.
    if (printer.state_) decoder->SetState(*printer.state_);
    decoder->ShareStoredGraphics(printer.storedGraphics_);
  }

  receipt::TReceiptBuilder builder;
  std::unique_ptr<receipt::TDecoder> decoder;
  bool hangUp = false;
};

TVirtualPrinter::TVirtualPrinter(const TPrinterConfig& config,
                                 receipt::TReceiptBuilder::TReceiptHandler onReceipt)
    : config_(config), onReceipt_(std::move(onReceipt)),
      responder_(MakeResponder(config.modelo, config.identity)),
      conditions_(config.conditions),
      random_(std::random_device{}()) {}

TVirtualPrinter::~TVirtualPrinter() = default;

TVirtualPrinter::TSession& TVirtualPrinter::SessionOf(TConnectionId connection) {
  // operator[] inserts an empty entry for an unknown id, which is then filled with a new session.
  std::unique_ptr<TSession>& session = sessions_[connection];
  if (!session) session = std::make_unique<TSession>(*this);
  return *session;
}

std::vector<TVirtualPrinter::TReply> TVirtualPrinter::Receive(std::string_view bytes,
                                                              TConnectionId connection) {
  TSession& session = SessionOf(connection);
  pending_.clear();
  session.decoder->Feed(bytes);
  // In hang-up mode, replies produced by this call are dropped and the session is marked, but only
  // when bytes were received.
  if (mode_.kind == TAnswerMode::Kind::kHangUp && !bytes.empty()) {
    session.hangUp = true;
    pending_.clear();
  }
  // Moving out leaves pending_ valid but unspecified; the next Receive clears it before use.
  return std::move(pending_);
}

void TVirtualPrinter::ConnectionClosed(TConnectionId connection) {
  const auto found = sessions_.find(connection);
  if (found == sessions_.end()) return;
  found->second->decoder->Finish();
  // The state is read after Finish and before the session is erased; with several connections, the
  // last one to close decides what later sessions start from.
  state_ = found->second->decoder->State();
  sessions_.erase(found);
}

bool TVirtualPrinter::ShouldHangUp(TConnectionId connection) const {
  const auto found = sessions_.find(connection);
  return found != sessions_.end() && found->second->hangUp;
}

void TVirtualPrinter::OnQuery(const receipt::TQuery& query) {
  std::optional<std::string> reply = responder_->Answer(query, conditions_);
  // A query with no reply queues nothing, whatever the mode.
  if (!reply) return;
  switch (mode_.kind) {
    case TAnswerMode::Kind::kNormal:
    case TAnswerMode::Kind::kHangUp:
      pending_.push_back({std::move(*reply), 0});
      break;
    case TAnswerMode::Kind::kSilent:
      break;
    case TAnswerMode::Kind::kLate:
      pending_.push_back({std::move(*reply), mode_.delayMs});
      break;
    case TAnswerMode::Kind::kGarbage: {
      // Garbage mode sends 1 to 8 random bytes from random_, whatever the real reply's length.
      std::uniform_int_distribution<int> length(1, 8), byte(0, 255);
      std::string junk(static_cast<std::size_t>(length(random_)), '\0');
      for (char& c : junk) c = static_cast<char>(byte(random_));
      pending_.push_back({std::move(junk), 0});
      break;
    }
  }
}

}  // namespace dovra::emulator
