// The tag vocabulary: what the printer registers in its tag processor, and what each tag turns
// into through the current dialect. One row per tag, in registration order (the order of the
// tag list); a row says what its tag does, and a handful of actions do it.
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <type_traits>

#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/image/EscPosGraphics.h>
#include <dovrapos/util/Numbers.h>
#include <dovrapos/util/TextFit.h>

#include "PictureComposition.h"

namespace dovra {

namespace {

using TCommandField = std::string TDovraPosComandos::*;
// A tag content read as a number; nothing when it does not read.
using TContentReader = std::optional<int> (*)(std::string_view content);
using TSettingWriter = void (*)(TDovraPosPrinter& printer, int value);
using TBarcodeCleaner = std::string (*)(std::string_view content);

}  // namespace

// What the rows do. A friend of the printer: the tags change its font state, alignment and
// initialisation.
struct TDovraPosVocabulary {
  struct Row;
  // Appends the tag's translation to out; `content` is a block's, empty for a simple tag.
  using Action = void (*)(TDovraPosPrinter& p, const Row& row, const std::string& tag,
                          const std::string& content, std::string& out);

  struct Row {
    const char* name;
    const char* help;
    bool isBlock = false;
    Action action = nullptr;  // none: the block's content stays (<ignorar_tags>)
    // Font tags: the feature and whether it is switched on.
    TDovraPosFontKind font = fkNormal;
    bool on = false;
    // Command tags: one or two fields of the dialect's table, then what changes in the printer.
    TCommandField command = nullptr;
    TCommandField secondCommand = nullptr;
    void (*then)(TDovraPosPrinter& p) = nullptr;
    // Setting blocks: how the content is read and which setting it goes to.
    TContentReader read = nullptr;
    TSettingWriter write = nullptr;
    // Barcode blocks: what is kept of the content.
    TBarcodeCleaner clean = nullptr;
    // Rule lines: the character repeated.
    char fill = 0;
  };

  // The row of registration `index`, when it is of the kind asked for.
  static const Row* RowOf(std::size_t index, bool isBlock);
  [[gnu::noinline]] static void AppendLoggedTag(TDovraPosPrinter& p, const Row* row,
                                                const std::string& tag, std::string& out);
  static void AppendTag(TDovraPosPrinter& p, const Row* row, const std::string& tag,
                        std::string& out);
  static void AppendBlock(TDovraPosPrinter& p, const Row* row, const std::string& tag,
                          const std::string& content, std::string& out);

  // Actions.
  static void Font(TDovraPosPrinter& p, const Row& row, const std::string&, const std::string&,
                   std::string& out) {
    p.dialect_->AppendFontCommand(row.font, row.on, out);  // it sees the state before the tag
    if (row.on)
      p.fontState_.Include(row.font);
    else
      p.fontState_.Exclude(row.font);
  }
  static void Command(TDovraPosPrinter& p, const Row& row, const std::string&, const std::string&,
                      std::string& out) {
    const TDovraPosComandos& c = p.dialect_->Commands();
    out += c.*row.command;
    if (row.secondCommand) out += c.*row.secondCommand;
    if (row.then) row.then(p);
  }
  static void Setting(TDovraPosPrinter& p, const Row& row, const std::string&,
                      const std::string& content, std::string&) {
    if (const std::optional<int> value = row.read(content)) row.write(p, *value);
  }
  static void RuleLine(TDovraPosPrinter& p, const Row& row, const std::string&,
                       const std::string&, std::string& out) {
    const int n = p.ColumnsForCurrentFont();
    if (n > 0) out.append(static_cast<std::size_t>(n), row.fill);
  }
  static void SkipLines(TDovraPosPrinter& p, const Row&, const std::string&, const std::string&,
                        std::string& out) {
    out += p.dialect_->LineFeedCommand(p.linhasEntreCupons_);
  }
  // The feed of LinhasEntreCupons lines, then the row's cut when CortaPapel is on.
  static void Cut(TDovraPosPrinter& p, const Row& row, const std::string&, const std::string&,
                  std::string& out) {
    out += p.dialect_->LineFeedCommand(p.linhasEntreCupons_);
    if (p.cortaPapel_) out += p.dialect_->Commands().*row.command;
  }
  static void LineFeed(TDovraPosPrinter& p, const Row&, const std::string&, const std::string&,
                       std::string& out) {
    out += p.dialect_->LineFeedCommand(1);
  }
  static void CarriageReturn(TDovraPosPrinter&, const Row&, const std::string&,
                             const std::string&, std::string& out) {
    out += '\r';
  }
  static void Logo(TDovraPosPrinter& p, const Row&, const std::string&, const std::string&,
                   std::string& out) {
    if (!p.configLogo_.IgnorarLogo()) out += p.dialect_->LogoCommand();
  }
  static void FirstDrawer(TDovraPosPrinter& p, const Row&, const std::string&,
                          const std::string&, std::string& out) {
    out += p.dialect_->DrawerCommand(1);
  }
  // The drawer numbered by the content, 1 when it is not a number.
  static void NumberedDrawer(TDovraPosPrinter& p, const Row&, const std::string&,
                             const std::string& content, std::string& out) {
    out += p.dialect_->DrawerCommand(ReadTagInteger(content).value_or(1));
  }
  static void Zera(TDovraPosPrinter& p, const Row&, const std::string&, const std::string&,
                   std::string& out) {
    out += p.dialect_->Commands().Reset;
    out += p.dialect_->InitCommand();
    p.initialized_ = true;
    ClearStyles(p);
  }
  static void PageModeSetup(TDovraPosPrinter& p, const Row&, const std::string&,
                            const std::string&, std::string& out) {
    out += p.dialect_->PageModeSetupCommand();
  }
  // A picture inside the block is placed on the line by the block; only text is fitted.
  template <void (*Fit)(std::string&, std::string_view, int, char), image::TPicturePlacement Place>
  static void FitBlock(TDovraPosPrinter& p, const Row&, const std::string&,
                       const std::string& content, std::string& out) {
    if (p.pictures_->Empty())
      Fit(out, content, p.ColumnsForCurrentFont(), ' ');
    else
      p.pictures_->FitBlock(content, Place, Fit, p.ColumnsForCurrentFont(),
                            p.dialect_->Commands().LineBreak, out);
  }
  static void Picture(TDovraPosPrinter& p, const Row&, const std::string&,
                      const std::string& content, std::string& out) {
    p.AppendPicture(content, out);
  }
  // The cleaned code, cut to what a barcode command can count.
  static void Barcode(TDovraPosPrinter& p, const Row& row, const std::string& tag,
                      const std::string& content, std::string& out) {
    std::string code = row.clean(content);
    if (code.size() > 255) code.resize(255);
    out += p.dialect_->BarcodeCommand(tag, code);
  }
  static void QRCode(TDovraPosPrinter& p, const Row&, const std::string&,
                     const std::string& content, std::string& out) {
    out += p.dialect_->QRCodeCommand(content);
  }

  // What a command tag changes after its command.
  static void ClearStyles(TDovraPosPrinter& p) {
    // fkNormal and fkFontB stay.
    for (TDovraPosFontKind k : {fkCondensed, fkExpanded, fkBold, fkUnderline, fkInverted,
                                fkItalic, fkDoubleHeight})
      p.fontState_.Exclude(k);
  }
  static void ForgetInitialisation(TDovraPosPrinter& p) {
    p.initialized_ = false;
    ClearStyles(p);
  }
  template <TDovraPosAlignment A>
  static void AlignTo(TDovraPosPrinter& p) {
    p.alignment_ = A;
  }

  // Tag contents may use all 32 bits in hexadecimal ("$FFFFFFFF" is -1).
  static std::optional<int> ReadTagInteger(std::string_view text) {
    return ReadInteger(text, {.hexUsesAllBits = true});
  }
};

namespace {

using V = TDovraPosVocabulary;
using Row = V::Row;
using C = TDovraPosComandos;

// ---- content readers ----------------------------------------------------------------------

std::optional<int> Integer(std::string_view text) { return V::ReadTagInteger(text); }

// A number, and 0 for anything else (the setting is reset, not kept).
std::optional<int> IntegerOrZero(std::string_view text) {
  return V::ReadTagInteger(text).value_or(0);
}

// A number (zero is false) or the words True and False in any letter case, as 1 or 0.
std::optional<int> Boolean(std::string_view text) {
  if (const std::optional<int> n = V::ReadTagInteger(text)) return *n != 0 ? 1 : 0;
  if (EqualsIgnoringCase(text, "true")) return 1;
  if (EqualsIgnoringCase(text, "false")) return 0;
  return std::nullopt;
}

std::optional<int> NotBoolean(std::string_view text) {
  if (const std::optional<int> b = Boolean(text)) return *b ? 0 : 1;
  return std::nullopt;
}

// ---- settings -----------------------------------------------------------------------------

template <typename Setter>
struct SetterArgument;
template <typename Settings, typename Arg>
struct SetterArgument<void (Settings::*)(Arg)> {
  using type = Arg;
};

// Calls (printer.*Settings)().*Setter with the value as the setter's type: the low 8 bits for
// a byte or a direction, true for anything but 0.
template <auto Settings, auto Setter>
void Write(TDovraPosPrinter& printer, int value) {
  using Arg = typename SetterArgument<decltype(Setter)>::type;
  Arg arg;
  if constexpr (std::is_enum_v<Arg>)
    arg = static_cast<Arg>(static_cast<std::underlying_type_t<Arg>>(value));
  else
    arg = static_cast<Arg>(value);
  ((printer.*Settings)().*Setter)(arg);
}

constexpr auto kBarras = &TDovraPosPrinter::ConfigBarras;
constexpr auto kQRCode = &TDovraPosPrinter::ConfigQRCode;
constexpr auto kModoPagina = &TDovraPosPrinter::ConfigModoPagina;
constexpr auto kLogo = &TDovraPosPrinter::ConfigLogo;

// ---- barcode cleaning ---------------------------------------------------------------------

std::string Unchanged(std::string_view code) { return std::string(code); }
std::string Digits(std::string_view code) { return KeepDigits(code); }
// Digits zero-filled in front or cut to N.
template <int N>
std::string DigitsFitTo(std::string_view code) {
  return FitRightAligned(KeepDigits(code), N, '0');
}
// Digits, with a "0" in front when their count is odd.
std::string EvenDigits(std::string_view code) {
  std::string digits = KeepDigits(code);
  if (digits.size() % 2 != 0) digits.insert(digits.begin(), '0');
  return digits;
}
std::string Ascii(std::string_view code) {
  std::string kept;
  for (char c : code)
    if (static_cast<unsigned char>(c) < 128) kept += c;
  return kept;
}
constexpr char kCode39Chars[] = " $%*+-./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kCodabarChars[] = "$+-./0123456789:ABCDabcd";
template <const char* Allowed>
std::string Only(std::string_view code) {
  return KeepCharsInSet(code, Allowed);
}

// ---- rows ---------------------------------------------------------------------------------

const std::string kNoContent;

constexpr bool kOn = true;
constexpr bool kOff = false;

constexpr Row Font(const char* name, const char* help, TDovraPosFontKind kind, bool on) {
  return {.name = name, .help = help, .action = V::Font, .font = kind, .on = on};
}
constexpr Row Command(const char* name, const char* help, TCommandField command,
                      void (*then)(TDovraPosPrinter&) = nullptr,
                      TCommandField secondCommand = nullptr) {
  return {.name = name, .help = help, .action = V::Command, .command = command,
          .secondCommand = secondCommand, .then = then};
}
constexpr Row Simple(const char* name, const char* help, V::Action action) {
  return {.name = name, .help = help, .action = action};
}
constexpr Row Line(const char* name, const char* help, char fill) {
  return {.name = name, .help = help, .action = V::RuleLine, .fill = fill};
}
constexpr Row Cut(const char* name, const char* help, TCommandField cut) {
  return {.name = name, .help = help, .action = V::Cut, .command = cut};
}
constexpr Row Block(const char* name, const char* help, V::Action action) {
  return {.name = name, .help = help, .isBlock = true, .action = action};
}
constexpr Row Barcode(const char* name, const char* help, TBarcodeCleaner clean) {
  return {.name = name, .help = help, .isBlock = true, .action = V::Barcode, .clean = clean};
}
constexpr Row Setting(const char* name, const char* help, TContentReader read,
                      TSettingWriter write) {
  return {.name = name, .help = help, .isBlock = true, .action = V::Setting, .read = read,
          .write = write};
}

constexpr Row kVocabulary[] = {
    // Font.
    Font("<e>", "Liga Expandido", fkExpanded, kOn),
    Font("</e>", "Desliga Expandido", fkExpanded, kOff),
    Font("<a>", "Liga Altura Dupla", fkDoubleHeight, kOn),
    Font("</a>", "Desliga Altura Dupla", fkDoubleHeight, kOff),
    Font("<n>", "Liga Negrito", fkBold, kOn),
    Font("</n>", "Desliga Negrito", fkBold, kOff),
    Font("<s>", "Liga Sublinhado", fkUnderline, kOn),
    Font("</s>", "Desliga Sublinhado", fkUnderline, kOff),
    Font("<c>", "Liga Condensado", fkCondensed, kOn),
    Font("</c>", "Desliga Condensado", fkCondensed, kOff),
    Font("<i>", "Liga Italico", fkItalic, kOn),
    Font("</i>", "Desliga Italico", fkItalic, kOff),
    Command("</fn>", "Fonte Normal", &C::NormalFont, V::ClearStyles),
    // Font type, inversion, alignment command.
    Font("</fa>", "Liga Fonte Tipo A (normal)", fkFontB, kOff),
    Font("</fb>", "Liga Fonte Tipo B (condensada)", fkFontB, kOn),
    Font("<in>", "Liga Fonte Invertida (Fundo Preto)", fkInverted, kOn),
    Font("</in>", "Desliga Fonte Invertida", fkInverted, kOff),
    Command("</ae>", "Liga Alinhamento a Esquerda", &C::AlignLeft, V::AlignTo<paLeft>),
    Command("</ce>", "Liga Alinhamento ao Centro", &C::AlignCenter, V::AlignTo<paCenter>),
    Command("</ad>", "Liga Alinhamento a Direita", &C::AlignRight, V::AlignTo<paRight>),
    // Lines.
    Line("</linha_simples>", "Imprime Linha Simples", '-'),
    Line("</linha_dupla>", "Imprime Linha Dupla", '='),
    Simple("</pular_linhas>", "Pula N Linhas de acordo com propriedade do componente",
           V::SkipLines),
    // Devices and control.
    Simple("</logo>", "Imprime Logotipo já gravado na Impressora (use utilitário do fabricante)",
           V::Logo),
    Cut("</corte_parcial>", "Efetua Corte Parcial no Papel (não disponivel em alguns modelos)",
        &C::PartialCut),
    Cut("</corte_total>", "Efetua Corte Total no papel", &C::FullCut),
    Simple("</abre_gaveta>", "Aciona a abertura da Gaveta de Dinheiro", V::FirstDrawer),
    Command("</beep>", "Emite um Beep na Impressora (não disponivel em alguns modelos)",
            &C::Beep),
    Simple("</zera>",
           "Reseta as configurações de Fonte Alinhamento.<LF>Ajusta Página de Código e Espaço "
           "entre Linhas",
           V::Zera),
    Simple("</lf>", "Pula para a própxima linha", V::LineFeed),
    Simple("</cr>", "Retorna para o Inicio da Linha", V::CarriageReturn),
    Command("</reset>", "Reseta as configurações de Fonte Alinhamento", &C::Reset,
            V::ForgetInitialisation),
    // Alignment by filling with blanks.
    Block("<ad>", "Texto Alinhado a Direita",
          V::FitBlock<AppendFitRightAligned, image::TPicturePlacement::Right>),
    Block("<ae>", "Texto Alinhado a Esquerda",
          V::FitBlock<AppendFitLeftAligned, image::TPicturePlacement::Left>),
    Block("<ce>", "Texto Centralizado",
          V::FitBlock<AppendFitCentered, image::TPicturePlacement::Centre>),
    // Barcodes and QR code.
    Barcode("<ean8>", "Cod.Barras EAN8 - 7 numeros e 1 dig.verificador", DigitsFitTo<7>),
    Barcode("<ean13>", "Cod.Barras EAN13 - 12 numeros e 1 dig.verificador", DigitsFitTo<12>),
    Barcode("<std>", "Cod.Barras \"Standard 2 of 5\" - apenas números, tamanho livre", Digits),
    Barcode("<inter>", "Cod.Barras \"Interleaved 2 of 5\" - apenas números, tamanho PAR",
            EvenDigits),
    Barcode("<code11>", "Cod.Barras Code11 - apenas números, tamanho livre", Digits),
    Barcode("<code39>",
            "Cod.Barras Code39 - Aceita: 0..9,A..Z, ,$,%,*,+,-,.,/, tamanho livre",
            Only<kCode39Chars>),
    Barcode("<code93>", "Cod.Barras Code93 - Aceita: 0..9,A..Z,-,., ,$,/,+,%, tamanho livre",
            Ascii),
    Barcode("<code128>", "Cod.Barras Code128 - Todos os caracteres ASCII, tamanho livre",
            Unchanged),
    Barcode("<upca>", "Cod.Barras UPCA - 11 numeros e 1 dig.verificador", DigitsFitTo<11>),
    Barcode("<upce>", "Cod.Barras UPCE - 11 numeros e 1 dig.verificador", Digits),
    Barcode("<codabar>",
            "Cod.Barras CodaBar - Aceita: 0..9,A..D,a..d,$,+,-,.,/,:, tamanho livre",
            Only<kCodabarChars>),
    Barcode("<msi>", "Cod.Barra MSI - Apenas números, 1 dígito verificador", Digits),
    Barcode("<code128a>", "Cod.Barras Code128 - Subtipo A", Unchanged),
    Barcode("<code128b>", "Cod.Barras Code128 - Subtipo B (padrão) = <code128>", Unchanged),
    Barcode("<code128c>", "Cod.Barras Code128 - Subtipo C (informar valores em BCD)", Digits),
    Block("<qrcode>", "Cod.Barras QrCode", V::QRCode),
    // Settings and page mode, one at a time.
    Block("<abre_gaveta>", "Abertura de Gaveta Específica (1 ou 2)", V::NumberedDrawer),
    Setting("<barra_mostrar>",
            "Configura se deve exibir conteudo abaixo do Cod.Barras: 0-NAO; 1-SIM", Boolean,
            Write<kBarras, &TDovraECFConfigBarras::SetMostrarCodigo>),
    Setting("<barra_largura>", "Configura a Largura das Barras do Cod.Barras: 0 a 5. (0=default)",
            Integer, Write<kBarras, &TDovraECFConfigBarras::SetLarguraLinha>),
    Setting("<barra_altura>", "Configura a Altura do Cod.Barras: 0 a 255. (0=default)", Integer,
            Write<kBarras, &TDovraECFConfigBarras::SetAltura>),
    Block("<qrcode>", "Imprime QRCode de acordo com \"ConfigQRCode\"", V::QRCode),
    Setting("<qrcode_tipo>", "Configura o Tipo de QRCode: 1,2", Integer,
            Write<kQRCode, &TDovraConfigQRCode::SetTipo>),
    Setting("<qrcode_largura>", "Configura a Largura do QRCode: 1 a 16", Integer,
            Write<kQRCode, &TDovraConfigQRCode::SetLarguraModulo>),
    Setting("<qrcode_error>", "Configura o Error Level do QRCode: 0 a 3", Integer,
            Write<kQRCode, &TDovraConfigQRCode::SetErrorLevel>),
    Command("<mp>", "Liga Modo de Impressão em Página (em memória)", &C::PageModeOn),
    Command("</mp>", "Desliga Modo de Impressão Página (em memória)", &C::PrintPage, nullptr,
            &C::PageModeOff),
    Command("</mp_imprimir>", "Comanda a Impressão da Página na memória", &C::PrintPage),
    Setting("<mp_direcao>",
            "Direção Texto no Modo Página: 0-Esquerda/Direta, 1-Topo/Baixo, 2-Direita/Esquerda, "
            "3-Baixo/Topo",
            IntegerOrZero, Write<kModoPagina, &TDovraConfigModoPagina::SetDirecao>),
    Setting("<mp_esquerda>", "Posição Inicial Horizontal Modo Página (Esquerda)", Integer,
            Write<kModoPagina, &TDovraConfigModoPagina::SetEsquerda>),
    Setting("<mp_topo>", "Posição Inicial Vertical Modo Página (Topo)", Integer,
            Write<kModoPagina, &TDovraConfigModoPagina::SetTopo>),
    Setting("<mp_largura>", "Largura da Região no Modo Página", Integer,
            Write<kModoPagina, &TDovraConfigModoPagina::SetLargura>),
    Setting("<mp_altura>", "Altura da Região no Modo Página", Integer,
            Write<kModoPagina, &TDovraConfigModoPagina::SetAltura>),
    Setting("<mp_espaco>", "Espaço entre Linhas na Região no Modo Página", Integer,
            Write<kModoPagina, &TDovraConfigModoPagina::SetEspacoEntreLinhas>),
    Simple("</mp_configurar>",
           "Envia a configuração de Coordenadas da Região e direção do Modo Página",
           V::PageModeSetup),
    Setting("<logo_imprimir>",
            "Configura a Impressão ou não do Logo Tipo: 0-NÃO, 1-SIM (default = 1)", NotBoolean,
            Write<kLogo, &TDovraConfigLogo::SetIgnorarLogo>),
    Setting("<logo_kc1>", "Configura a posição KC1 do Logo a ser impresso. Ex: 0=48", Integer,
            Write<kLogo, &TDovraConfigLogo::SetKeyCode1>),
    Setting("<logo_kc2>", "Configura a posição KC2 do Logo a ser impresso. Ex: 1=49", Integer,
            Write<kLogo, &TDovraConfigLogo::SetKeyCode2>),
    Setting("<logo_fatorx>", "Configura o aumento Horizonal do Logo, de 1 a 4", Integer,
            Write<kLogo, &TDovraConfigLogo::SetFatorX>),
    Setting("<logo_fatory>", "Configura o aumento Vertical do Logo, de 1 a 4", Integer,
            Write<kLogo, &TDovraConfigLogo::SetFatorY>),
    // Handled by the tag processor itself: the content passes untranslated.
    Block("<ignorar_tags>", "Ignora todas as Tags contidas no Bloco", nullptr),
    // Tags of our own, after all the above so that each of those keeps its place in the list.
    Block("<imagem>", "Imagem PNG ou JPEG impressa em bitmap", V::Picture),
};

}  // namespace

// The printer's registrations are the rows, in order, so a tag's registration number is its
// row; tags someone registers later have none, nor has a tag made a block since.
inline const V::Row* V::RowOf(std::size_t index, bool isBlock) {
  if (index >= std::size(kVocabulary)) return nullptr;
  const Row& row = kVocabulary[index];
  return row.isBlock == isBlock ? &row : nullptr;
}

void V::AppendLoggedTag(TDovraPosPrinter& p, const Row* row, const std::string& tag,
                        std::string& out) {
  const std::size_t mark = out.size();
  if (row) row->action(p, *row, tag, kNoContent, out);
  p.WriteLogLine("TraduzirTag(" + tag + ") -> " + out.substr(mark), true, true);
}

inline void V::AppendTag(TDovraPosPrinter& p, const Row* row, const std::string& tag,
                         std::string& out) {
  // Nothing after the action: it ends this call (one tag, one jump down the chain).
  if (p.LogEnabled()) return AppendLoggedTag(p, row, tag, out);
  if (row) row->action(p, *row, tag, kNoContent, out);
}

void V::AppendBlock(TDovraPosPrinter& p, const Row* row, const std::string& tag,
                    const std::string& content, std::string& out) {
  const std::size_t mark = out.size();
  const std::string byDialect = p.dialect_->TranslateBlockTag(tag, content);
  if (byDialect != content)
    out += byDialect;
  else if (row && row->action)
    row->action(p, *row, tag, content, out);
  else
    out += content;
  if (p.LogEnabled())
    p.WriteLogLine("TraduzirTagBloco(" + tag + ", " + content + ") -> " + out.substr(mark), true,
                   true);
}

void TDovraPosPrinter::RegisterVocabulary() {
  for (const V::Row& row : kVocabulary) {
    TDovraTag& tag = tags_.Tags().AddNew();
    tag.SetName(row.name);
    tag.SetHelpText(row.help);
    tag.SetIsBlock(row.isBlock);
  }
}

void TDovraPosPrinter::TranslateTag(std::size_t index, const TDovraTag& tag, std::string& out) {
  V::AppendTag(*this, V::RowOf(index, false), tag.Name(), out);
}

void TDovraPosPrinter::TranslateBlock(std::size_t index, const TDovraTag& tag,
                                      const std::string& content, std::string& out) {
  V::AppendBlock(*this, V::RowOf(index, true), tag.Name(), content, out);
}

namespace {

// The row of the registration named exactly `tag` (the callbacks take lower-case names), if it
// is of the kind asked for.
const V::Row* RowNamed(const TDovraTags& tags, const std::string& tag, bool isBlock) {
  const std::size_t i = tags.IndexOf(tag);
  if (i == TDovraTags::npos || tags[i].Name() != tag || tags[i].IsBlock() != isBlock)
    return nullptr;
  return V::RowOf(i, isBlock);
}

}  // namespace

std::string TDovraPosPrinter::TraduzirTag(const std::string& tag) {
  std::string result;
  V::AppendTag(*this, RowNamed(tags_.Tags(), tag, false), tag, result);
  return result;
}

std::string TDovraPosPrinter::TraduzirTagBloco(const std::string& tag, const std::string& content) {
  std::string result;
  V::AppendBlock(*this, RowNamed(tags_.Tags(), tag, true), tag, content, result);
  return result;
}

void TDovraPosPrinter::ListTags(std::vector<std::string>& list, bool withHelp) const {
  tags_.ListTags(list, withHelp);
}

void TDovraPosPrinter::PrintTagList() {
  std::vector<std::string> lines;
  tags_.ListTags(lines, true);
  // Filled line by line, as a buffered text would be, so a small LinhasBuffer flushes on the way.
  lineBuffer_.Clear();
  for (std::string& line : lines) lineBuffer_.Add(std::move(line));
  lineBuffer_.Insert(0, "</zera><c><ignorar_tags>");
  lineBuffer_.Add("</ignorar_tags>");
  lineBuffer_.Add("</corte_total>");
  Imprimir(std::string(), false, true, true, 1);
}

}  // namespace dovra
