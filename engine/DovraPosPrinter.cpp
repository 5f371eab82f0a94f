#include <dovrapos/engine/DovraPosPrinter.h>

#include <limits>
#include <string_view>

#include <dovrapos/util/BracketNotation.h>
#include <dovrapos/util/Bytes.h>
#include <dovrapos/util/CodePage.h>
#include <dovrapos/util/LineBreaks.h>
#include <dovrapos/util/LogFile.h>
#include <dovrapos/util/TextFit.h>

#include <dovrapos/image/PictureLoader.h>

#include "PictureComposition.h"

namespace dovra {

namespace {

constexpr char kCrLf[] = "\r\n";

// CR LF, 80 "-", CR LF: the frame of the activation and deactivation blocks.
std::string Rule() { return kCrLf + std::string(80, '-') + kCrLf; }

// ColunasFonteNormal / ratio cut towards zero, kept inside int for any ratio a dialect sets;
// a ratio that is not positive leaves the normal count.
int ColumnsForRatio(int normal, double ratio) {
  if (!(ratio > 0)) return normal;
  const double q = static_cast<double>(normal) / ratio;
  if (q >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (q <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(q);
}

// True when the code-page step would give the text back unchanged: plain ASCII for every code
// page, and for the ASCII fold only BS, LF, CR and 32..126. Checked in blocks so the compiler
// can vectorise the scan.
bool CodePageStepKeeps(std::string_view text, int codePage) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const auto bad = [codePage](unsigned char c) -> unsigned char {
    if (codePage != 0) return c & 0x80u;
    return (c > 126 || (c < 32 && c != 8 && c != 10 && c != 13)) ? 1 : 0;
  };
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    unsigned char acc = 0;
    for (std::size_t k = 0; k < 64; ++k) acc |= bad(p[i + k]);
    if (acc) return false;
  }
  for (; i < n; ++i)
    if (bad(p[i])) return false;
  return true;
}

}  // namespace

TDovraPosPrinter::TDovraPosPrinter(TDovraComponent* owner)
    : TDovraComponent(owner), pictures_(std::make_unique<TPictureComposition>()) {
  device_ = std::make_unique<TDovraDevice>(this);
  device_->SetName("DovraDevice");
  dialect_ = std::make_unique<TDovraPosPrinterClass>(*this);
  modelo_ = ppTexto;
  alignment_ = paLeft;
  fontState_ = TDovraPosFontState{fkNormal};
  initialized_ = false;
  RegisterVocabulary();
  tags_.SetTranslator(this);
  lineBuffer_.SetOnChange([this] { FlushLineBufferIfFull(); });
}

TDovraPosPrinter::~TDovraPosPrinter() { lineBuffer_.SetOnChange(nullptr); }

void TDovraPosPrinter::SetModelo(TDovraPosPrinterModelo value) {
  if (value == modelo_) return;
  if (Active()) Desativar();
  if (LogEnabled()) {
    const char* name = NameOf(value);
    WriteLogLine(std::string("SetModelo(") +
                     (*name ? std::string(name) : std::to_string(static_cast<int>(value))) + ")",
                 false, true);
  }
  dialect_ = CreateDialect(value, *this);
  modelo_ = value;
}

void TDovraPosPrinter::SetDialect(std::unique_ptr<TDovraPosPrinterClass> dialect) {
  if (dialect) dialect_ = std::move(dialect);
}

int TDovraPosPrinter::CondensedColumns() const {
  return ColumnsForRatio(colunasFonteNormal_, dialect_->ColumnRatios().Condensada);
}

int TDovraPosPrinter::ExpandedColumns() const {
  return ColumnsForRatio(colunasFonteNormal_, dialect_->ColumnRatios().Expandida);
}

int TDovraPosPrinter::ColumnsForCurrentFont() const {
  if (fontState_.Contains(fkCondensed)) return CondensedColumns();
  if (fontState_.Contains(fkExpanded)) return ExpandedColumns();
  return colunasFonteNormal_;
}

void TDovraPosPrinter::Ativar() {
  if (device_->Ativo()) return;
  if (LogEnabled()) {
    const std::string portLine = device_->ActivationLogLine();
    WriteLogLine(Rule() + "ATIVAR - " + LogDateTime() + kCrLf +
                     "  - Modelo.: " + dialect_->ModelName() + kCrLf +
                     "  - TimeOut: " + std::to_string(device_->TimeOut()) + kCrLf + portLine +
                     Rule(),
                 false, false);
  }
  device_->Ativar();
  dialect_->Configure();
  initialized_ = false;
}

void TDovraPosPrinter::Desativar() {
  if (LogEnabled())
    WriteLogLine(Rule() + "DESATIVAR - " + LogDateTime() + Rule(),
                 false, false);
  initialized_ = false;
  device_->Desativar();
}

std::string TDovraPosPrinter::TakeBufferedLines() {
  std::string data;
  const std::string& lineBreak = dialect_->Commands().LineBreak;
  for (const std::string& line : lineBuffer_.Lines()) {
    data += line;
    data += lineBreak;
  }
  lineBuffer_.Clear();
  return data;
}

void TDovraPosPrinter::LogImprimir(const std::string& data, int copias, bool decodificarTags) {
  if (!LogEnabled()) return;
  WriteLogLine("Imprimir, Copias:" + std::to_string(copias) +
                   ", DecodificarTags:" + (decodificarTags ? "SIM" : "NAO") +
                   ", TraduzirTags:" + (TraduzirTags() ? "SIM" : "NAO"),
               false, true);
  WriteLogLine(data, true, true);
}

void TDovraPosPrinter::Imprimir(const std::string& text, bool addLineBreak, bool decodificarTags,
                                bool convertCodePage, int copias) {
  std::string data;
  try {
    ActivateForSending();
    if (verificarImpressora_) {
      const TDovraPosStatusSet status = LerStatusImpressora(1);
      const char* fault = nullptr;
      if (status.Contains(stTampaAberta))
        fault = "com Tampa Aberta";
      else if (status.Contains(stSemPapel))
        fault = "Sem Papel";
      else if (status.Contains(stOffLine))
        fault = "Desligada";
      else if (status.Contains(stErro))
        fault = "em Erro";
      if (fault) throw EPosPrinterException(std::string("Impressora ") + fault);
    }
    data = TakeBufferedLines();
  } catch (...) {
    lineBuffer_.Clear();
    throw;
  }

  ComposeCopies(data, text, addLineBreak, decodificarTags, convertCodePage, copias, true,
                [this](const std::string& bytes) { SendPrepared(bytes); });
}

void TDovraPosPrinter::Compor(const std::string& text, bool addLineBreak, bool decodificarTags,
                              bool convertCodePage, int copias, const TDovraPosSend& send) {
  std::string data = TakeBufferedLines();
  ComposeCopies(data, text, addLineBreak, decodificarTags, convertCodePage, copias, false,
                [this, &send](const std::string& bytes) {
                  send(bytes);
                  // With port control the port is closed after each send; one that is not
                  // serial starts afresh when it is opened again.
                  if (controlePorta_) initialized_ = false;
                });
}

void TDovraPosPrinter::ComposeCopies(std::string& data, const std::string& text,
                                     bool addLineBreak, bool decodificarTags,
                                     bool convertCodePage, int copias, bool openPort,
                                     const TDovraPosSend& send) {
  // Without buffered lines the caller's text is used in place: a receipt may be megabytes long.
  if (!data.empty()) data += text;
  const std::string& source = data.empty() ? text : data;
  LogImprimir(source, copias, decodificarTags);
  std::string composed;
  const std::size_t room = StartComposition(composed, source.size());
  ComposeText(source, addLineBreak, decodificarTags, convertCodePage, composed);
  std::string().swap(data);
  for (int i = 1; i <= copias; ++i) {
    if (composed.size() == room) return;  // nothing to send
    if (openPort) EnsurePortOpen();
    // The last copy uses the composed buffer itself.
    std::string copy;
    std::string& bytes = i < copias ? (copy = composed) : composed;
    PrepareSend(bytes, room);
    send(bytes);
  }
}

namespace {

// Line breaks of the text between tags made the dialect's, while the tags are translated.
class TLineBreakCopier final : public TDovraTextCopier {
 public:
  explicit TLineBreakCopier(std::string_view lineBreak) : lineBreak_(lineBreak) {}
  void Copy(std::string_view text, std::string& out) const override {
    AppendReplacingLineBreaks(text, lineBreak_, out);
  }

 private:
  std::string_view lineBreak_;
};

}  // namespace

std::size_t TDovraPosPrinter::StartComposition(std::string& buffer, std::size_t expectedSize) {
  // Command bytes usually make the result somewhat longer than the text; room reserved up
  // front is never copied while the result grows (untouched room costs nothing).
  const std::size_t capacity = expectedSize + expectedSize / 2 + 64;
  if (initialized_) {
    buffer.reserve(capacity);
    return 0;
  }
  const std::string init = dialect_->InitCommand();
  buffer.reserve(init.size() + capacity);
  buffer = init;
  return init.size();
}

void TDovraPosPrinter::ComposeText(const std::string& data, bool addLineBreak,
                                   bool decodificarTags, bool convertCodePage, std::string& out) {
  std::string encoded;
  std::string_view source = data;
  contentCodePage_ = 0;
  if (convertCodePage && !CodePageStepKeeps(source, CodePageNumber(paginaDeCodigo_))) {
    encoded = EncodeForCodePage(data);
    source = encoded;
    contentCodePage_ = CodePageNumber(paginaDeCodigo_);
  }
  // Pictures are decoded while the text is composed, so a file that cannot be used stops the
  // print before anything of it is sent. Nothing of this text is kept once it is composed.
  pictures_->Begin();
  struct TForget {
    TDovraPosPrinter& p;
    ~TForget() {
      p.pictures_->End();
      p.contentCodePage_ = 0;
    }
  } forget{*this};
  const std::string lineBreak = dialect_->Commands().LineBreak;
  const bool keepLineBreaks = LineBreaksUnchanged(source, lineBreak);
  const TLineBreakCopier copier(lineBreak);
  if (decodificarTags)
    tags_.AppendTranslation(source, out, keepLineBreaks ? nullptr : &copier);
  else if (keepLineBreaks)
    out.append(source);
  else
    copier.Copy(source, out);
  if (addLineBreak) out += lineBreak;
}

std::string TDovraPosPrinter::TagContentAsText(const std::string& content) const {
  // Blanks and line breaks around the content do not count (the text's line breaks are the
  // dialect's by now).
  const std::string& lineBreak = dialect_->Commands().LineBreak;
  std::string_view trimmed = TrimBlanks(content);
  while (!lineBreak.empty() && (trimmed.starts_with(lineBreak) || trimmed.ends_with(lineBreak))) {
    if (trimmed.starts_with(lineBreak)) trimmed.remove_prefix(lineBreak.size());
    if (trimmed.ends_with(lineBreak)) trimmed.remove_suffix(lineBreak.size());
    trimmed = TrimBlanks(trimmed);
  }
  // Text folded to ASCII (pcNone) cannot be undone: it is taken as it is.
  if (contentCodePage_ == 0) return std::string(trimmed);
  return CodePageToUnicode(trimmed, contentCodePage_);
}

void TDovraPosPrinter::AppendPicture(const std::string& content, std::string& out) {
  const TDovraPosPictureCommands& commands = dialect_->Pictures();
  if (commands.print == nullptr)
    throw EPosPrinterException("O modelo " + dialect_->ModelName() +
                               " não imprime imagens (<imagem>)");
  static constexpr image::TPicturePlacement kPlacement[] = {
      image::TPicturePlacement::Left, image::TPicturePlacement::Centre,
      image::TPicturePlacement::Right};
  pictures_->Append(commands, TagContentAsText(content),
                    image::PaperWidthDots(colunasFonteNormal_), kPlacement[alignment_], out);
}

void TDovraPosPrinter::PrintLine(const std::string& text) { Imprimir(text, true, true, true, 1); }

void TDovraPosPrinter::FlushLineBufferIfFull() {
  if (linhasBuffer_ <= 0 || lineBuffer_.Count() <= static_cast<std::size_t>(linhasBuffer_)) return;
  if (LogEnabled())
    WriteLogLine("Esvaziando Buffer: " + std::to_string(lineBuffer_.Count()) + " linhas", false,
                 true);
  Imprimir(std::string(), false, true, true, 1);
}

std::string TDovraPosPrinter::EncodeForCodePage(const std::string& text) const {
  const int n = CodePageNumber(paginaDeCodigo_);
  if (n != 0) return RecodeBytes(text, n, kSystemCodePage);
  return FoldToAscii(text);
}

void TDovraPosPrinter::EnviarStringDevice(std::string bytes) {
  if (bytes.empty()) return;
  EnsurePortOpen();
  PrepareSend(bytes, 0);
  SendPrepared(bytes);
}

void TDovraPosPrinter::PrepareSend(std::string& buffer, std::size_t room) {
  if (!initialized_) {
    const std::string init = dialect_->InitCommand();
    const std::string_view bytes(buffer.data() + room, buffer.size() - room);
    initialized_ = !init.empty() && ContainsBytes(bytes, init);
    if (!initialized_ && bytes != dialect_->Commands().Reset) {
      if (LogEnabled()) WriteLogLine("EnviarStringDevice - Inicializando: " + init, true, true);
      // The room in front holds the command InitCommand gave when the text was composed.
      if (room != init.size() || buffer.compare(0, room, init) != 0) buffer.replace(0, room, init);
      initialized_ = true;
      return;
    }
  }
  if (room > 0) buffer.erase(0, room);
}

void TDovraPosPrinter::SendPrepared(const std::string& bytes) {
  bool tratado = false;
  if (onEnviarStringDevice_) onEnviarStringDevice_(bytes, tratado);
  try {
    if (tratado) {
      if (LogEnabled()) WriteLogLine("OnEnviarStringDevice( " + bytes + ")", true, true);
    } else {
      if (LogEnabled()) WriteLogLine("EnviarStringDevice( " + bytes + ")", true, true);
      device_->EnviaString(bytes);
    }
  } catch (...) {
    if (controlePorta_) {
      // The send error is the one to report; a failure while closing must not replace it.
      try {
        EnsurePortClosed();
      } catch (...) {
      }
    }
    throw;
  }
  if (controlePorta_) EnsurePortClosed();
}

void TDovraPosPrinter::SetDeviceActive(bool on) {
  if (on)
    device_->Ativar();
  else
    device_->Desativar();
}

void TDovraPosPrinter::ActivateForSending() {
  if (device_->Ativo()) return;
  if (!controlePorta_) throw EPosPrinterException("Não está Ativo");
  Ativar();
}

void TDovraPosPrinter::EnsurePortOpen() {
  if (device_->Ativo()) return;
  if (LogEnabled()) WriteLogLine("Ativando a porta: " + device_->Porta(), false, true);
  device_->Ativar();
}

void TDovraPosPrinter::EnsurePortClosed() {
  if (!device_->Ativo()) return;
  if (LogEnabled()) WriteLogLine("Desativando a porta: " + device_->Porta(), false, true);
  if (!device_->KeepsPrinterStateWhileClosed()) initialized_ = false;
  device_->Desativar();
}

void TDovraPosPrinter::WriteLogLine(const std::string& line, bool translateUnprintable,
                                    bool addTimestamp) {
  if (!LogEnabled()) return;
  std::string text = translateUnprintable ? ToBracketNotation(line) : line;
  if (onGravarLog_) {
    bool tratado = false;
    onGravarLog_(text, tratado);
    if (tratado) return;
  }
  if (arqLog_.empty()) return;
  if (addTimestamp) text = "-- " + LogTimestamp() + " - " + text;
  AppendLogText(arqLog_, text, false);
}

}  // namespace dovra
