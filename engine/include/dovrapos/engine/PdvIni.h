#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <dovrapos/engine/DovraPosPrinter.h>

namespace dovra {

class TIniFile;

// The configuration file from which the point-of-sale application takes the receipt
// printer's settings: sections PosPrinter, Barras, QRCode and Logo, 23 keys.
inline constexpr const char* kPdvIniFileName = "Pdv.ini";

// The 23 settings as the configurator's controls hold them. The model and the code page
// are positions in their lists (the enumeration ordinals), -1 when none is chosen.
// A default-constructed value holds the configurator's startup defaults (those of the
// settings table, PdvSettingsTable()).
struct PdvSettings {
  PdvSettings();

  int Modelo{};
  std::string Porta;
  int Colunas{};
  int EspacoEntreLinhas{};
  int LinhasBuffer{};
  int LinhasPular{};
  bool CortarPapel{};
  bool ControlePorta{};
  bool TraduzirTags{};
  bool IgnorarTags{};
  std::string ArqLog;
  int PaginaDeCodigo{};
  int BarrasLargura{};
  int BarrasAltura{};
  bool BarrasHRI{};
  int QRCodeTipo{};
  int QRCodeLarguraModulo{};
  int QRCodeErrorLevel{};
  int LogoKC1{};
  int LogoKC2{};
  int LogoFatorX{};
  int LogoFatorY{};
  // The device's serial parameter string with only the non-default settings.
  std::string SerialParams;

  bool operator==(const PdvSettings&) const = default;
};

// ---------------------------------------------------------------------------------------
// The settings table: one row per setting, in the order the file is written and read. The
// file, the clamping, the printer, the command line and the configurator's window all take
// their settings from it, so a new setting is a field above and a row in the table.

// How a setting is stored and which values it takes.
enum class TPdvSettingKind {
  Integer,       // decimal (hexadecimal after "0x" on reading), clamped to its range
  Boolean,       // "1" or "0"; any non-zero number reads as true
  Text,          // as it is
  ListPosition,  // a position in a list of names; outside the list: none chosen (-1)
  SerialParams,  // the device's serial parameter string; a missing key means the line defaults
};

// Where a setting's value lives, in PdvSettings and in the printer.
template <class T>
struct TPdvSettingField {
  T PdvSettings::*member;
  T startupDefault;
  std::function<T(TDovraPosPrinter&)> read;
  std::function<void(TDovraPosPrinter&, const T&)> apply;
};
using TPdvSettingFieldOf =
    std::variant<TPdvSettingField<int>, TPdvSettingField<bool>, TPdvSettingField<std::string>>;

// How the command line offers a setting.
struct TPdvSettingOption {
  const char* name = nullptr;  // "--colunas"; none: not on the command line
  // For a list: what the error says of a name the list lacks ("modelo desconhecido").
  const char* unknownValue = nullptr;
};

// How the configurator's window shows a setting.
struct TPdvSettingControl {
  const char* name = nullptr;   // the control's object name; none: the setting has no control
  const char* label = nullptr;  // its label (a check box's caption)
  // Its change handler gives the value to the printer at once; otherwise the printer gets
  // it at the next activation.
  bool appliesAtOnce = false;
};

struct TPdvSetting {
  const char* section;
  const char* key;
  TPdvSettingKind kind;
  // Integer: the range shown and clamped to. ListPosition: 0 and the last position.
  int minimum = 0;
  int maximum = 0;
  // ListPosition: the name of the entry at a position.
  const char* (*itemName)(int position) = nullptr;
  // int for Integer and ListPosition, bool for Boolean, std::string for the others.
  TPdvSettingFieldOf field;
  TPdvSettingOption option = {};
  TPdvSettingControl control = {};

  // The value held in `s`: numbers for Integer, ListPosition and Boolean (0 or 1), text
  // for Text and SerialParams.
  int Number(const PdvSettings& s) const;
  void SetNumber(PdvSettings& s, int value) const;
  const std::string& Text(const PdvSettings& s) const;
  void SetText(PdvSettings& s, std::string value) const;

  // Brings the value in `s` into its range; a list position outside the list becomes -1.
  void Clamp(PdvSettings& s) const;
  // The printer's value into `s` (not clamped).
  void ReadFrom(TDovraPosPrinter& printer, PdvSettings& s) const;
  // The value in `s`, clamped, to the printer; a list with no entry chosen leaves the
  // printer's value. Errors of the printer or the device propagate.
  void ApplyTo(const PdvSettings& s, TDovraPosPrinter& printer) const;
  // From the file into `s`, `defaults` giving the value of a missing or unreadable key;
  // clamped. Into the file from `s`.
  void Load(const TIniFile& ini, const PdvSettings& defaults, PdvSettings& s) const;
  void Save(TIniFile& ini, const PdvSettings& s) const;
};

// The 23 settings in the file's order (SerialParams last).
const std::vector<TPdvSetting>& PdvSettingsTable();
// The row of a key (as the table spells it); raises std::out_of_range for another name.
const TPdvSetting& PdvSettingOf(std::string_view key);

// ---------------------------------------------------------------------------------------

// Brings every value into its range (Colunas 1..999, EspacoEntreLinhas 0..255, ...,
// KC1 32..126, FatorX 1..4); a model or code page outside its list becomes -1.
void ClampToShownRanges(PdvSettings& s);

// The printer's current values as defaults for loading (SerialParams empty), clamped.
PdvSettings DefaultsFrom(TDovraPosPrinter& printer);
// The printer's current values, SerialParams included, clamped.
PdvSettings FromPrinter(TDovraPosPrinter& printer);

// Reads the 23 keys; a missing file, section or key, or a value that is not a whole
// number, takes the value from `defaults`. Every value is clamped (ClampToShownRanges).
// An unreadable file raises EFileError.
PdvSettings LoadPdvIni(const std::string& path, const PdvSettings& defaults);
// The same from a file already read.
PdvSettings ReadPdvSettings(const TIniFile& ini, const PdvSettings& defaults);

// Writes the 23 keys in their order (SerialParams last, into PosPrinter), keeping every
// other line of the file. Raises EFileError naming the file; the old file then stays intact.
void SavePdvIni(const std::string& path, const PdvSettings& s);
// The same into a file held in memory, without saving it.
void WritePdvSettings(TIniFile& ini, const PdvSettings& s);

// Applies every setting to the printer in the table's order (model first, the serial
// parameters last, through Device().SetParamsString). A model or code page of -1 leaves the
// printer's value as it is. Values are clamped first. Errors of the printer or the device (a
// port change while active, a bad baud rate) propagate.
void ApplyToPrinter(const PdvSettings& s, TDovraPosPrinter& printer);

// What the configurator sets on a new printer before loading the file: every setting's
// startup default (Modelo ppEscPosEpson, LinhasEntreCupons 0, CortaPapel false, ConfigBarras
// all zero, ConfigQRCode Tipo 2, LarguraModulo 4, ErrorLevel 0, ...), ConfigBarras.Margem 0
// and ConfigLogo.IgnorarLogo true.
void ApplyConfiguratorStartupDefaults(TDovraPosPrinter& printer);

}  // namespace dovra
