/*
 * Reads, clamps, loads, saves and applies Pdv.ini settings by looping over a table of rows. Each
 * row holds an INI section and key, a kind, a range, and a pointer to a bool, int or string member
 * of PdvSettings, along with read, apply and startup-default values. WithValue resolves a row's
 * variant to the member it points at, so every operation works on that member. Settings flow from
 * the printer or an INI file into a PdvSettings, are clamped to their shown ranges, and are
 * written back to the printer or the file.
 */
#include <dovrapos/engine/PdvIni.h>

#include <algorithm>
#include <stdexcept>

#include <dovrapos/util/IniFile.h>

namespace dovra {
namespace {

// std::get throws std::bad_variant_access when the field holds another type, so calling Text on a
// numeric row fails.
template <class T>
const TPdvSettingField<T>& FieldOf(const TPdvSetting& row) {
  return std::get<TPdvSettingField<T>>(row.field);
}

// Visits the row's field with the value it designates in `s`.
template <class Settings, class Visitor>
decltype(auto) WithValue(const TPdvSetting& row, Settings& s, Visitor&& visit) {
  return std::visit([&](const auto& field) -> decltype(auto) { return visit(s.*field.member, field); },
                    row.field);
}

}  // namespace

PdvSettings::PdvSettings() {
  for (const TPdvSetting& row : PdvSettingsTable())
    WithValue(row, *this, [](auto& value, const auto& field) { value = field.startupDefault; });
}

// A boolean reads as 1 or 0; any other row must hold an int field.
int TPdvSetting::Number(const PdvSettings& s) const {
  if (const auto* flag = std::get_if<TPdvSettingField<bool>>(&field)) return s.*flag->member ? 1 : 0;
  return s.*FieldOf<int>(*this).member;
}

// Any nonzero value sets a boolean to true.
void TPdvSetting::SetNumber(PdvSettings& s, int value) const {
  if (const auto* flag = std::get_if<TPdvSettingField<bool>>(&field)) {
    s.*flag->member = value != 0;
    return;
  }
  s.*FieldOf<int>(*this).member = value;
}

const std::string& TPdvSetting::Text(const PdvSettings& s) const {
  return s.*FieldOf<std::string>(*this).member;
}

void TPdvSetting::SetText(PdvSettings& s, std::string value) const {
  s.*FieldOf<std::string>(*this).member = std::move(value);
}

// An integer is pulled into [minimum, maximum], so 300 with range 0..255 becomes 255. A list
// position outside the range becomes -1 instead of the nearest end, and ApplyTo then skips it.
void TPdvSetting::Clamp(PdvSettings& s) const {
  switch (kind) {
    case TPdvSettingKind::Integer:
      SetNumber(s, std::clamp(Number(s), minimum, maximum));
      break;
    case TPdvSettingKind::ListPosition:
      if (Number(s) < minimum || Number(s) > maximum) SetNumber(s, -1);
      break;
    case TPdvSettingKind::Boolean:
    case TPdvSettingKind::Text:
    case TPdvSettingKind::SerialParams:
      break;
  }
}

void TPdvSetting::ReadFrom(TDovraPosPrinter& printer, PdvSettings& s) const {
  WithValue(*this, s, [&](auto& value, const auto& f) { value = f.read(printer); });
}

// Clamps a copy, so the caller's settings stay as given.
void TPdvSetting::ApplyTo(const PdvSettings& settings, TDovraPosPrinter& printer) const {
  PdvSettings s = settings;
  Clamp(s);
  if (kind == TPdvSettingKind::ListPosition && Number(s) < 0) return;
  WithValue(*this, s, [&](const auto& value, const auto& f) { f.apply(printer, value); });
}

// A missing key falls back to the defaults' value, except serial parameters, which fall back to
// empty. The result is clamped.
void TPdvSetting::Load(const TIniFile& ini, const PdvSettings& defaults, PdvSettings& s) const {
  switch (kind) {
    case TPdvSettingKind::Integer:
    case TPdvSettingKind::ListPosition:
      SetNumber(s, ini.ReadInteger(section, key, Number(defaults)));
      break;
    case TPdvSettingKind::Boolean:
      SetNumber(s, ini.ReadBool(section, key, Number(defaults) != 0));
      break;
    case TPdvSettingKind::Text:
      SetText(s, ini.ReadString(section, key, Text(defaults)));
      break;
    case TPdvSettingKind::SerialParams:
      SetText(s, ini.ReadString(section, key, ""));
      break;
  }
  Clamp(s);
}

void TPdvSetting::Save(TIniFile& ini, const PdvSettings& s) const {
  switch (kind) {
    case TPdvSettingKind::Integer:
    case TPdvSettingKind::ListPosition:
      ini.WriteInteger(section, key, Number(s));
      break;
    case TPdvSettingKind::Boolean:
      ini.WriteBool(section, key, Number(s) != 0);
      break;
    case TPdvSettingKind::Text:
    case TPdvSettingKind::SerialParams:
      ini.WriteString(section, key, Text(s));
      break;
  }
}

// Throws std::out_of_range for an unknown key.
const TPdvSetting& PdvSettingOf(std::string_view key) {
  for (const TPdvSetting& row : PdvSettingsTable())
    if (key == row.key) return row;
  throw std::out_of_range("no Pdv.ini setting " + std::string(key));
}

void ClampToShownRanges(PdvSettings& s) {
  for (const TPdvSetting& row : PdvSettingsTable()) row.Clamp(s);
}

// Unlike FromPrinter, this leaves serial parameters at their startup default from the PdvSettings
// constructor.
PdvSettings DefaultsFrom(TDovraPosPrinter& printer) {
  PdvSettings s;
  for (const TPdvSetting& row : PdvSettingsTable()) {
    // A file without serial parameters means the line defaults, whatever the device holds.
    if (row.kind != TPdvSettingKind::SerialParams) row.ReadFrom(printer, s);
  }
  ClampToShownRanges(s);
  return s;
}

PdvSettings FromPrinter(TDovraPosPrinter& printer) {
  PdvSettings s;
  for (const TPdvSetting& row : PdvSettingsTable()) row.ReadFrom(printer, s);
  ClampToShownRanges(s);
  return s;
}

// No ClampToShownRanges call is needed here, because each Load clamps its own row.
PdvSettings ReadPdvSettings(const TIniFile& ini, const PdvSettings& defaults) {
  PdvSettings s;
  for (const TPdvSetting& row : PdvSettingsTable()) row.Load(ini, defaults, s);
  return s;
}

PdvSettings LoadPdvIni(const std::string& path, const PdvSettings& defaults) {
  return ReadPdvSettings(TIniFile(path), defaults);
}

void WritePdvSettings(TIniFile& ini, const PdvSettings& s) {
  for (const TPdvSetting& row : PdvSettingsTable()) row.Save(ini, s);
}

void SavePdvIni(const std::string& path, const PdvSettings& s) {
  TIniFile ini(path);
  WritePdvSettings(ini, s);
  ini.Save();
}

void ApplyToPrinter(const PdvSettings& s, TDovraPosPrinter& printer) {
  for (const TPdvSetting& row : PdvSettingsTable()) row.ApplyTo(s, printer);
}

// Table startup defaults come from the PdvSettings constructor; the barcode margin and ignoring
// the logo are then set outside the table.
void ApplyConfiguratorStartupDefaults(TDovraPosPrinter& printer) {
  ApplyToPrinter(PdvSettings{}, printer);
  printer.ConfigBarras().SetMargem(0);
  printer.ConfigLogo().SetIgnorarLogo(true);
}

}  // namespace dovra
