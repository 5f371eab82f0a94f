#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/dialects/DovraPosPrinterClass.h>
#include <dovrapos/engine/DovraPosConfig.h>
#include <dovrapos/engine/DovraPosTypes.h>
#include <dovrapos/tags/DovraTagProcessor.h>
#include <dovrapos/util/DovraComponent.h>
#include <dovrapos/util/DovraErrors.h>
#include <dovrapos/util/StringList.h>

namespace dovra {

class TPictureComposition;

// Log and send event: the line (or bytes) and a flag the handler sets to take it over.
using TDovraGravarLog = std::function<void(const std::string& aLogLine, bool& tratado)>;
// Receives the bytes of one send (Compor).
using TDovraPosSend = std::function<void(const std::string& bytes)>;

// The printer: holds every print setting, owns the device, the current dialect and the tag
// processor, translates tagged text and drives printing, status and identification reading.
// Texts are byte strings; text from users is UTF-8 and is converted to the printer's code
// page by the code-page step of Imprimir.
// (The translator base comes first: the tag processor calls it for every tag.)
class TDovraPosPrinter : private TDovraTagTranslator, public TDovraComponent {
 public:
  explicit TDovraPosPrinter(TDovraComponent* owner = nullptr);
  ~TDovraPosPrinter() override;

  // Settings.
  TDovraPosPrinterModelo Modelo() const { return modelo_; }
  void SetModelo(TDovraPosPrinterModelo value);
  std::string Porta() const { return device_->Porta(); }
  void SetPorta(const std::string& value) { device_->SetPorta(value); }
  TDovraDevice& Device() { return *device_; }
  const TDovraDevice& Device() const { return *device_; }
  TDovraPosPaginaCodigo PaginaDeCodigo() const { return paginaDeCodigo_; }
  void SetPaginaDeCodigo(TDovraPosPaginaCodigo value) { paginaDeCodigo_ = value; }
  int ColunasFonteNormal() const { return colunasFonteNormal_; }
  void SetColunasFonteNormal(int value) { colunasFonteNormal_ = value; }
  std::uint8_t EspacoEntreLinhas() const { return espacoEntreLinhas_; }
  void SetEspacoEntreLinhas(std::uint8_t value) { espacoEntreLinhas_ = value; }
  TDovraECFConfigBarras& ConfigBarras() { return configBarras_; }
  TDovraConfigQRCode& ConfigQRCode() { return configQRCode_; }
  TDovraConfigLogo& ConfigLogo() { return configLogo_; }
  TDovraConfigGaveta& ConfigGaveta() { return configGaveta_; }
  TDovraConfigModoPagina& ConfigModoPagina() { return configModoPagina_; }
  int LinhasEntreCupons() const { return linhasEntreCupons_; }
  void SetLinhasEntreCupons(int value) { linhasEntreCupons_ = value; }
  bool CortaPapel() const { return cortaPapel_; }
  void SetCortaPapel(bool value) { cortaPapel_ = value; }
  bool TraduzirTags() const { return tags_.TraduzirTags(); }
  void SetTraduzirTags(bool value) { tags_.SetTraduzirTags(value); }
  bool IgnorarTags() const { return tags_.IgnorarTags(); }
  void SetIgnorarTags(bool value) { tags_.SetIgnorarTags(value); }
  int LinhasBuffer() const { return linhasBuffer_; }
  void SetLinhasBuffer(int value) { linhasBuffer_ = value; }
  bool ControlePorta() const { return controlePorta_; }
  void SetControlePorta(bool value) { controlePorta_ = value; }
  bool VerificarImpressora() const { return verificarImpressora_; }
  void SetVerificarImpressora(bool value) { verificarImpressora_ = value; }
  const TDovraGravarLog& OnGravarLog() const { return onGravarLog_; }
  void SetOnGravarLog(TDovraGravarLog handler) { onGravarLog_ = std::move(handler); }
  const std::string& ArqLOG() const { return arqLog_; }
  void SetArqLOG(const std::string& value) { arqLog_ = value; }
  const TDovraGravarLog& OnEnviarStringDevice() const { return onEnviarStringDevice_; }
  void SetOnEnviarStringDevice(TDovraGravarLog handler) { onEnviarStringDevice_ = std::move(handler); }

  // State.
  bool Active() const { return device_->Ativo(); }
  TDovraStringList& LineBuffer() { return lineBuffer_; }
  TDovraPosFontState FontState() const { return fontState_; }
  TDovraPosAlignment Alignment() const { return alignment_; }
  bool Initialized() const { return initialized_; }
  TDovraPosPrinterClass& Dialect() { return *dialect_; }
  // Puts a dialect of the caller's own in place of the current one; Modelo is kept.
  // For tests and embedders with a printer language of their own.
  void SetDialect(std::unique_ptr<TDovraPosPrinterClass> dialect);
  TDovraTagProcessor& TagProcessor() { return tags_; }
  int ColumnsForCurrentFont() const;
  int CondensedColumns() const;
  int ExpandedColumns() const;

  // Operations.
  void Ativar();
  void Desativar();
  // Compor, then each copy to the port.
  void Imprimir(const std::string& text, bool addLineBreak = false, bool decodificarTags = true,
                bool convertCodePage = true, int copias = 1);
  // The bytes Imprimir would send next, handed to `send` one copy at a time, as they would go to
  // a port that is not serial (a file, say), without the port: nothing is opened, tested,
  // written or asked (no status check), and the send event is not called. Everything else is
  // as in Imprimir: the buffered lines go in front and the buffer is emptied, the code page,
  // line-break and tag steps run (tags change the font state and settings as in printing), the
  // initialisation command goes in front of the first send while Initialized is false, and
  // with ControlePorta every copy starts afresh, as after a reopening. Copies that come out
  // empty are not handed over.
  void Compor(const std::string& text, bool addLineBreak, bool decodificarTags,
              bool convertCodePage, int copias, const TDovraPosSend& send);
  void PrintLine(const std::string& text);
  // Stores the picture file (PNG or JPEG) in the printer's non-volatile memory under the key
  // codes of ConfigLogo, the logo `</logo>` prints: scaled to the line (divided by FatorX), one
  // bit per dot. ApagarLogo deletes what is stored under those key codes. The picture is read
  // before the port is touched; the port rules are Imprimir's (active, or ControlePorta).
  // Raises EPosPrinterException for a model that cannot store pictures, and
  // image::EDovraImageException for a file that cannot be used, key codes outside 32 to 126 or
  // a picture taller than the printer keeps. Printers allow a limited number of writes to this
  // memory: store the logo once, not per receipt.
  void GravarLogo(const std::string& arquivo);
  void ApagarLogo();
  void EnviarStringDevice(std::string bytes);
  void SetDeviceActive(bool on);
  void ListTags(std::vector<std::string>& list, bool withHelp) const;
  void PrintTagList();
  // The dialect's status queries through a port that answers (serial, TCP, hooks, a USB
  // printer), tried up to `tries` times while they give stErroLeitura; for a parallel or USB
  // printer device file the kernel's port status is added (paper out: stSemPapel, not selected:
  // stOffLine, error: stErro), which is the whole answer for a model without status queries or
  // a port that cannot answer. {stNaoSerial} when the port can tell nothing.
  TDovraPosStatusSet LerStatusImpressora(int tries = 1);
  std::string LerInfoImpressora();
  std::string SendAndReceive(const std::string& cmd, std::uint8_t bytesToRead, int timeOutMs,
                             bool waitForTerminator);

  // The tag processor's two callbacks and the code-page step (public for the dialects' tests).
  std::string TraduzirTag(const std::string& tag);
  std::string TraduzirTagBloco(const std::string& tag, const std::string& content);
  std::string EncodeForCodePage(const std::string& text) const;

  // True when a log line would reach anyone (a handler or the log file); callers skip
  // building lines nobody receives.
  bool LogEnabled() const { return static_cast<bool>(onGravarLog_) || !arqLog_.empty(); }
  void WriteLogLine(const std::string& line, bool translateUnprintable, bool addTimestamp);

 private:
  friend struct TDovraPosVocabulary;

  // The tag processor's translator: the vocabulary rows, in registration order.
  void TranslateTag(std::size_t index, const TDovraTag& tag, std::string& out) override;
  void TranslateBlock(std::size_t index, const TDovraTag& tag, const std::string& content,
                      std::string& out) override;

  // The buffered lines, each followed by the dialect's line break; the buffer is emptied.
  std::string TakeBufferedLines();
  // The two log lines of a print: the copies and flags, then the text.
  void LogImprimir(const std::string& data, int copias, bool decodificarTags);
  // What Imprimir does once its checks passed and the buffered lines are in `data`: the log,
  // the composition, then every copy prepared for sending (on a port opened first, with
  // openPort) and handed to `send`.
  void ComposeCopies(std::string& data, const std::string& text, bool addLineBreak,
                     bool decodificarTags, bool convertCodePage, int copias, bool openPort,
                     const TDovraPosSend& send);
  // The code-page, line-break and tag steps and the line break after the text, written at the
  // end of `out`.
  void ComposeText(const std::string& data, bool addLineBreak, bool decodificarTags,
                   bool convertCodePage, std::string& out);
  // A buffer for ComposeText holding, while the printer is not initialised, the
  // initialisation command in front: the room it takes is returned.
  std::size_t StartComposition(std::string& buffer, std::size_t expectedSize);
  // The initialisation step of a send on the composed buffer[room...]: decides (and logs)
  // whether the initialisation command goes in front, puts it there, and leaves in buffer
  // exactly the bytes to send.
  void PrepareSend(std::string& buffer, std::size_t room);
  void SendPrepared(const std::string& bytes);
  // What Imprimir asks of the printer before it sends: an inactive one is activated under
  // ControlePorta and refused ("Não está Ativo") otherwise.
  void ActivateForSending();
  void EnsurePortOpen();
  void EnsurePortClosed();
  void FlushLineBufferIfFull();
  void RegisterVocabulary();
  // <imagem>: the picture file named by the tag's content, printed as the current alignment
  // places it. Raises for a model without a picture command and for a file that cannot be used.
  void AppendPicture(const std::string& content, std::string& out);
  // The model's picture commands when it stores logos; raises otherwise.
  const TDovraPosPictureCommands& LogoStoreCommands() const;
  // Sends logo bytes as Imprimir sends a text (opening the port under ControlePorta).
  void SendLogoCommand(const std::string& bytes);
  // A tag's content as UTF-8 text, undoing the code-page step the text went through.
  std::string TagContentAsText(const std::string& content) const;

  std::unique_ptr<TDovraDevice> device_;
  std::unique_ptr<TDovraPosPrinterClass> dialect_;
  TDovraPosPrinterModelo modelo_ = ppTexto;
  TDovraPosAlignment alignment_ = paLeft;
  TDovraPosFontState fontState_{fkNormal};
  bool initialized_ = false;
  TDovraECFConfigBarras configBarras_;
  TDovraConfigQRCode configQRCode_;
  TDovraConfigLogo configLogo_;
  TDovraConfigGaveta configGaveta_;
  TDovraConfigModoPagina configModoPagina_;
  TDovraTagProcessor tags_;
  TDovraStringList lineBuffer_;
  int colunasFonteNormal_ = 48;
  TDovraPosPaginaCodigo paginaDeCodigo_ = pc850;
  std::uint8_t espacoEntreLinhas_ = 0;
  bool controlePorta_ = false;
  bool cortaPapel_ = true;
  bool verificarImpressora_ = false;
  std::string arqLog_;
  int linhasEntreCupons_ = 21;
  int linhasBuffer_ = 0;
  TDovraGravarLog onGravarLog_;
  TDovraGravarLog onEnviarStringDevice_;
  // The pictures of the text being composed.
  std::unique_ptr<TPictureComposition> pictures_;
  // The code page the text being composed was converted to (0: left as it was).
  int contentCodePage_ = 0;
};

// Activates the printer, does `work` and deactivates it. When the work fails, its error is the
// one raised, whatever deactivating does; otherwise an error of deactivating is raised (the port
// may report there that bytes did not arrive).
template <typename Work>
void WhileActive(TDovraPosPrinter& printer, Work work) {
  printer.Ativar();
  try {
    work();
  } catch (...) {
    try {
      printer.Desativar();
    } catch (...) {
    }
    throw;
  }
  printer.Desativar();
}

}  // namespace dovra
