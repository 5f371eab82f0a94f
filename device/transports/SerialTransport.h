// A serial line: COMn, \\.\ device paths, /dev/tty*, /dev/rfcomm*, /dev/pts/*.
#pragma once

#include <memory>

#include "StreamTransport.h"
#include <dovrapos/device/SerialLine.h>

namespace dovra {

class TSerialTransport : public TStreamTransport {
 public:
  explicit TSerialTransport(TDovraDevice& device);
  ~TSerialTransport() override;

  // Opens the line, applies the settings and drops stale input. A line that does not exist
  // fails with "Porta <name> não encontrada".
  void Open() override;
  void Close() override;
  // Writes in pieces, going on after partial writes; ten writes in a row that take nothing fail
  // with "Erro ao enviar dados para a porta: <name>".
  void Write(std::string_view data) override;
  bool KeepsPrinterStateWhileClosed() const override { return true; }
  std::string ActivationLogLine() const override;
  // The line's write time-out.
  int TimeOutMs() const override;
  void SetTimeOutMs(int ms) override;
  // Applies the settings to an open line at once.
  void SettingsChanged() override;
  std::string NodePath() const override;

  TSerialLine& Line() { return *line_; }
  // Takes another line object; the write time-out moves to it.
  void ReplaceLine(std::unique_ptr<TSerialLine> line);

 protected:
  TFdStream& Stream() override { return *line_; }
  void PurgeStream() override { line_->Purge(); }

 private:
  void Attach(std::unique_ptr<TSerialLine> line);

  std::unique_ptr<TSerialLine> line_;
};

std::unique_ptr<TTransport> MakeSerialTransport(TDovraDevice& device);

}  // namespace dovra
