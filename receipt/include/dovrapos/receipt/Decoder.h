#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <dovrapos/receipt/CommandTable.h>
#include <dovrapos/receipt/Query.h>
#include <dovrapos/receipt/ReceiptBuilder.h>

namespace dovra::receipt {

// What the commands of a dialect set and later commands read. Back to these values on reset.
struct TPrinterSettings {
  TTextStyle style;
  int codePage = 850;
  int barWidth = 3;
  int barHeight = 162;
  bool barHri = false;
  int qrModel = 2;
  int qrModuleSize = 3;
  char qrErrorLevel = 'L';
  std::string qrData;
};

// Graphics kept in the printer's non-volatile memory, by their key codes (kc1 * 256 + kc2).
// Neither a reset nor the end of a connection forgets them.
using TStoredGraphics = std::map<int, image::MonoBitmap>;

// What a printer keeps while it stays switched on, from one host's connection to the next.
struct TPrinterState {
  TPrinterSettings settings;
  TAlignment alignment = TAlignment::kLeft;
  int lineSpacing = -1;
  int condensedWidth = TReceiptBuilder::kCondensedWidth;
};

// Turns a printer byte stream into receipt events by a dialect's command table. Bytes may arrive
// in any pieces: a command cut between two pieces waits for the rest, and the receipts come out
// the same however the stream was cut. Printable bytes are text in the current code page; a
// command the table does not know becomes an unknown piece (an ESC, GS, FS or DLE with the byte
// after it), and a run of other control bytes it does not know becomes one unknown piece, so
// nothing is silently dropped. A command still incomplete after kMaxCommandBytes bytes is given
// up: its head is reported unknown and the bytes after it are read afresh.
class TDecoder {
 public:
  using TQueryHandler = std::function<void(const TQuery&)>;

  static constexpr std::size_t kMaxCommandBytes = 1 << 20;

  // `codePage`: the power-on code page (437, 850, 852, 860, 1252 or 65001).
  TDecoder(TCommandTable table, int codePage, TReceiptBuilder& out, TQueryHandler onQuery);

  void Feed(std::string_view bytes);
  // The connection ended: an incomplete command is reported as unknown bytes and the receipt in
  // progress is handed over. The printer keeps its settings for the next connection.
  void Finish();

  // For the command handlers.
  TReceiptBuilder& Out() { return out_; }
  TPrinterSettings& Settings() { return settings_; }
  TStoredGraphics& StoredGraphics() { return *storedGraphics_; }
  // The memory of one printer is one, whatever the connection: a decoder of each connection
  // shares it, so what one stores the next prints.
  void ShareStoredGraphics(std::shared_ptr<TStoredGraphics> stored) {
    storedGraphics_ = std::move(stored);
  }
  void Ask(TQuery query);
  void Unknown(std::string_view bytes) { out_.Unknown(bytes); }
  // Power-on state: settings, alignment, line spacing and page mode; pending text is printed.
  void Reset();
  int PowerOnCodePage() const { return powerOnCodePage_; }

  // The settings of this printer and of its receipt builder, to hand from one decoder to
  // another of the same printer.
  TPrinterState State() const;
  void SetState(const TPrinterState& state);

 private:
  // Handles one command or text span at the start of the pending bytes; false when it must
  // wait for more bytes.
  bool Step(bool finishing);
  // `strayBefore`: the step before reported stray control bytes, which these may go on.
  bool Handle(std::string_view pending, bool finishing, bool strayBefore);
  bool StepText(std::string_view pending, bool finishing);
  // Control bytes no command starts with, from the start of `pending`.
  std::size_t StrayRunLength(std::string_view pending) const;

  TCommandTable table_;
  int powerOnCodePage_;
  TReceiptBuilder& out_;
  TQueryHandler onQuery_;
  TPrinterSettings settings_;
  std::shared_ptr<TStoredGraphics> storedGraphics_ = std::make_shared<TStoredGraphics>();
  std::string buffer_;
  std::size_t done_ = 0;  // bytes of buffer_ already handled
  bool headStart_[256] = {};
  bool strayOpen_ = false;  // the last step reported stray control bytes
};

// The control bytes that take the next byte with them when reported unknown.
bool IsCommandPrefix(unsigned char b);

}  // namespace dovra::receipt
