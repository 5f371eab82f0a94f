// The configurator's 23 settings, one row each, in the order Pdv.ini is written and read.
#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include <dovrapos/dialects/DovraPosModels.h>
#include <dovrapos/engine/PdvIni.h>

namespace dovra {
namespace {

using P = TDovraPosPrinter;
using K = TPdvSettingKind;

// The ini sections; each row names the one its key is read from and written to.
constexpr const char* kPosPrinter = "PosPrinter";
constexpr const char* kBarras = "Barras";
constexpr const char* kQRCode = "QRCode";
constexpr const char* kLogo = "Logo";
// Named values for the last member of .control, so each row reads as a word rather than a bare
// true or false.
constexpr bool kAtOnce = true;
constexpr bool kAtActivation = false;

// Clamps before narrowing, so 300 becomes 255 and -1 becomes 0, where a plain cast would give 44
// and 255.
std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// T is deduced from both the member pointer and startupDefault, and the two must agree. That is
// why defaults such as int{ppEscPosEpson} are written as int for an int member. read takes the
// value from the printer; apply sets it.
template <class T, class Read, class Apply>
TPdvSettingField<T> Field(T PdvSettings::*member, T startupDefault, Read read, Apply apply) {
  return {member, std::move(startupDefault), std::move(read), std::move(apply)};
}

// The model list is the model table's, in its order.
int LastModelo() { return static_cast<int>(Models().size()) - 1; }
// The row's range 0..LastModelo() keeps position a valid index into Models(); nothing here checks
// it.
const char* ModeloName(int position) { return Models()[static_cast<std::size_t>(position)].name; }
// The row's range 0..kPaginaCodigoCount-1 bounds the positions cast to the enum.
const char* PaginaCodigoName(int position) {
  return NameOf(static_cast<TDovraPosPaginaCodigo>(position));
}

// Members a row leaves out keep their defaults: the Barras and QRCode rows and some others have no
// command-line option, and SerialParams has no control. A "-> int" on a getter makes one that
// returns a byte or an enum hand back the row's int type. The order of rows is the order of the
// file.
std::vector<TPdvSetting> Rows() {
  return {
      {.section = kPosPrinter, .key = "Modelo", .kind = K::ListPosition,
       .minimum = 0, .maximum = LastModelo(), .itemName = ModeloName,
       .field = Field(&PdvSettings::Modelo, int{ppEscPosEpson},
                      [](P& p) -> int { return p.Modelo(); },
                      [](P& p, int v) { p.SetModelo(static_cast<TDovraPosPrinterModelo>(v)); }),
       .option = {"--modelo", "modelo desconhecido"},
       .control = {"cbxModelo", "Modelo", kAtOnce}},
      {.section = kPosPrinter, .key = "Porta", .kind = K::Text,
       .field = Field(&PdvSettings::Porta, std::string(),
                      [](P& p) { return p.Porta(); },
                      [](P& p, const std::string& v) { p.SetPorta(v); }),
       .option = {"--porta"},
       .control = {"cbxPorta", "Porta", kAtOnce}},
      {.section = kPosPrinter, .key = "Colunas", .kind = K::Integer, .minimum = 1, .maximum = 999,
       .field = Field(&PdvSettings::Colunas, 48,
                      [](P& p) { return p.ColunasFonteNormal(); },
                      [](P& p, int v) { p.SetColunasFonteNormal(v); }),
       .option = {"--colunas"},
       .control = {"seColunas", "Colunas", kAtOnce}},
      {.section = kPosPrinter, .key = "EspacoEntreLinhas", .kind = K::Integer,
       .minimum = 0, .maximum = 255,
       .field = Field(&PdvSettings::EspacoEntreLinhas, 0,
                      [](P& p) -> int { return p.EspacoEntreLinhas(); },
                      [](P& p, int v) { p.SetEspacoEntreLinhas(Byte(v)); }),
       .option = {"--espaco-entre-linhas"},
       .control = {"seEspLinhas", "Espaços", kAtOnce}},
      {.section = kPosPrinter, .key = "LinhasBuffer", .kind = K::Integer,
       .minimum = 0, .maximum = 255,
       .field = Field(&PdvSettings::LinhasBuffer, 0,
                      [](P& p) { return p.LinhasBuffer(); },
                      [](P& p, int v) { p.SetLinhasBuffer(v); }),
       .option = {"--linhas-buffer"},
       .control = {"seLinhasBuffer", "Buffer", kAtOnce}},
      {.section = kPosPrinter, .key = "LinhasPular", .kind = K::Integer,
       .minimum = 0, .maximum = 255,
       .field = Field(&PdvSettings::LinhasPular, 0,
                      [](P& p) { return p.LinhasEntreCupons(); },
                      [](P& p, int v) { p.SetLinhasEntreCupons(v); }),
       .option = {"--linhas-pular"},
       .control = {"seLinhasPular", "Linhas Pular", kAtOnce}},
      {.section = kPosPrinter, .key = "CortarPapel", .kind = K::Boolean,
       .field = Field(&PdvSettings::CortarPapel, false,
                      [](P& p) { return p.CortaPapel(); },
                      [](P& p, bool v) { p.SetCortaPapel(v); }),
       .option = {"--cortar-papel"},
       .control = {"cbCortarPapel", "Cortar Papel", kAtOnce}},
      {.section = kPosPrinter, .key = "ControlePorta", .kind = K::Boolean,
       .field = Field(&PdvSettings::ControlePorta, false,
                      [](P& p) { return p.ControlePorta(); },
                      [](P& p, bool v) { p.SetControlePorta(v); }),
       .option = {"--controle-porta"},
       .control = {"cbControlePorta", "Controle Porta", kAtActivation}},
      {.section = kPosPrinter, .key = "TraduzirTags", .kind = K::Boolean,
       .field = Field(&PdvSettings::TraduzirTags, true,
                      [](P& p) { return p.TraduzirTags(); },
                      [](P& p, bool v) { p.SetTraduzirTags(v); }),
       .option = {"--traduzir-tags"},
       .control = {"cbTraduzirTags", "TraduzirTags", kAtActivation}},
      {.section = kPosPrinter, .key = "IgnorarTags", .kind = K::Boolean,
       .field = Field(&PdvSettings::IgnorarTags, false,
                      [](P& p) { return p.IgnorarTags(); },
                      [](P& p, bool v) { p.SetIgnorarTags(v); }),
       .option = {"--ignorar-tags"},
       .control = {"cbIgnorarTags", "IgnorarTags", kAtActivation}},
      {.section = kPosPrinter, .key = "ArqLog", .kind = K::Text,
       .field = Field(&PdvSettings::ArqLog, std::string(),
                      [](P& p) { return p.ArqLOG(); },
                      [](P& p, const std::string& v) { p.SetArqLOG(v); }),
       .option = {"--log"},
       .control = {"edLog", "Arq.Log:", kAtActivation}},
      {.section = kPosPrinter, .key = "PaginaDeCodigo", .kind = K::ListPosition,
       .minimum = 0, .maximum = kPaginaCodigoCount - 1, .itemName = PaginaCodigoName,
       .field = Field(&PdvSettings::PaginaDeCodigo, int{pc850},
                      [](P& p) -> int { return p.PaginaDeCodigo(); },
                      [](P& p, int v) { p.SetPaginaDeCodigo(static_cast<TDovraPosPaginaCodigo>(v)); }),
       .option = {"--pagina-codigo", "página de código desconhecida"},
       .control = {"cbxPagCodigo", "Pag.codigo", kAtOnce}},
      {.section = kBarras, .key = "Largura", .kind = K::Integer, .minimum = 0, .maximum = 5,
       .field = Field(&PdvSettings::BarrasLargura, 0,
                      [](P& p) { return p.ConfigBarras().LarguraLinha(); },
                      [](P& p, int v) { p.ConfigBarras().SetLarguraLinha(v); }),
       .control = {"seBarrasLargura", "Largura", kAtOnce}},
      {.section = kBarras, .key = "Altura", .kind = K::Integer, .minimum = 0, .maximum = 255,
       .field = Field(&PdvSettings::BarrasAltura, 0,
                      [](P& p) { return p.ConfigBarras().Altura(); },
                      [](P& p, int v) { p.ConfigBarras().SetAltura(v); }),
       .control = {"seBarrasAltura", "Altura", kAtOnce}},
      {.section = kBarras, .key = "HRI", .kind = K::Boolean,
       .field = Field(&PdvSettings::BarrasHRI, false,
                      [](P& p) { return p.ConfigBarras().MostrarCodigo(); },
                      [](P& p, bool v) { p.ConfigBarras().SetMostrarCodigo(v); }),
       .control = {"cbHRI", "Exibe Numero", kAtActivation}},
      {.section = kQRCode, .key = "Tipo", .kind = K::Integer, .minimum = 1, .maximum = 2,
       .field = Field(&PdvSettings::QRCodeTipo, 2,
                      [](P& p) { return p.ConfigQRCode().Tipo(); },
                      [](P& p, int v) { p.ConfigQRCode().SetTipo(v); }),
       .control = {"seQRCodeTipo", "Tipo", kAtOnce}},
      {.section = kQRCode, .key = "LarguraModulo", .kind = K::Integer, .minimum = 1, .maximum = 16,
       .field = Field(&PdvSettings::QRCodeLarguraModulo, 4,
                      [](P& p) { return p.ConfigQRCode().LarguraModulo(); },
                      [](P& p, int v) { p.ConfigQRCode().SetLarguraModulo(v); }),
       .control = {"seQRCodeLarguraModulo", "Largura Mod.", kAtOnce}},
      {.section = kQRCode, .key = "ErrorLevel", .kind = K::Integer, .minimum = 0, .maximum = 3,
       .field = Field(&PdvSettings::QRCodeErrorLevel, 0,
                      [](P& p) { return p.ConfigQRCode().ErrorLevel(); },
                      [](P& p, int v) { p.ConfigQRCode().SetErrorLevel(v); }),
       .control = {"seQRCodeErrorLevel", "ErrorLevel", kAtOnce}},
      {.section = kLogo, .key = "KC1", .kind = K::Integer, .minimum = 32, .maximum = 126,
       .field = Field(&PdvSettings::LogoKC1, 32,
                      [](P& p) -> int { return p.ConfigLogo().KeyCode1(); },
                      [](P& p, int v) { p.ConfigLogo().SetKeyCode1(Byte(v)); }),
       .option = {"--kc1"},
       .control = {"seLogoKC1", "KC1", kAtOnce}},
      {.section = kLogo, .key = "KC2", .kind = K::Integer, .minimum = 32, .maximum = 126,
       .field = Field(&PdvSettings::LogoKC2, 32,
                      [](P& p) -> int { return p.ConfigLogo().KeyCode2(); },
                      [](P& p, int v) { p.ConfigLogo().SetKeyCode2(Byte(v)); }),
       .option = {"--kc2"},
       .control = {"seLogoKC2", "KC2", kAtOnce}},
      {.section = kLogo, .key = "FatorX", .kind = K::Integer, .minimum = 1, .maximum = 4,
       .field = Field(&PdvSettings::LogoFatorX, 1,
                      [](P& p) -> int { return p.ConfigLogo().FatorX(); },
                      [](P& p, int v) { p.ConfigLogo().SetFatorX(Byte(v)); }),
       .control = {"seLogoFatorX", "FatorX", kAtOnce}},
      {.section = kLogo, .key = "FatorY", .kind = K::Integer, .minimum = 1, .maximum = 4,
       .field = Field(&PdvSettings::LogoFatorY, 1,
                      [](P& p) -> int { return p.ConfigLogo().FatorY(); },
                      [](P& p, int v) { p.ConfigLogo().SetFatorY(Byte(v)); }),
       .control = {"seLogoFatorY", "FatorY", kAtOnce}},
      // Written last, into the PosPrinter section that exists by then. The serial dialog
      // edits it; the window has no control of its own for it.
      {.section = kPosPrinter, .key = "SerialParams", .kind = K::SerialParams,
       .field = Field(&PdvSettings::SerialParams, std::string(),
                      [](P& p) { return p.Device().ParamsString(); },
                      [](P& p, const std::string& v) { p.Device().SetParamsString(v); }),
       .option = {"--serial"}},
  };
}

// A row whose value type does not fit its kind would store garbage; the table is checked once.
void CheckRow(const TPdvSetting& row) {
  // Starts false, so a kind that no case below handles is rejected.
  bool fits = false;
  switch (row.kind) {
    case K::Integer:
      // Needs an int field and a range that is not inverted; minimum == maximum passes.
      fits = std::holds_alternative<TPdvSettingField<int>>(row.field) && row.minimum <= row.maximum;
      break;
    case K::ListPosition:
      // Needs a function that names the items, and an unknownValue message whenever the row has a
      // command-line option.
      fits = std::holds_alternative<TPdvSettingField<int>>(row.field) && row.itemName != nullptr &&
             (row.option.name == nullptr || row.option.unknownValue != nullptr);
      break;
    case K::Boolean: fits = std::holds_alternative<TPdvSettingField<bool>>(row.field); break;
    // Both text kinds store a string; SerialParams differs only in how it is edited.
    case K::Text:
    case K::SerialParams:
      fits = std::holds_alternative<TPdvSettingField<std::string>>(row.field);
      break;
  }
  // The exception names the row's key so a bad row can be found; it is raised on the first call to
  // PdvSettingsTable.
  if (!fits) throw std::logic_error(std::string("Pdv.ini setting table: bad row ") + row.key);
}

}  // namespace

const std::vector<TPdvSetting>& PdvSettingsTable() {
  // A function-local static is initialised once, and thread-safely. If CheckRow throws, the
  // initialisation did not complete and the next call tries it again.
  static const std::vector<TPdvSetting> table = [] {
    std::vector<TPdvSetting> rows = Rows();
    // Every row is checked before any caller can see the table.
    for (const TPdvSetting& row : rows) CheckRow(row);
    return rows;
  }();
  return table;
}

}  // namespace dovra
