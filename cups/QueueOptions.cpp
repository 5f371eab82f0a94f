/*
 * Turns rows of the settings table into CUPS queue options and converts between a row's stored
 * integer and the text a PPD lists as its choices. QueueOptions builds the list on its first call.
 * It drops text and serial-parameter rows and the station-only keys, and names each remaining
 * option after its key. Each TQueueOption keeps a pointer to its table row: Choices and ChoiceOf
 * render values, and Set parses a value and stores it through the row. Refuse raises
 * EOpcaoInvalida listing what the option accepts.
 */
#include "cups/QueueOptions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include <dovrapos/util/TextFit.h>

namespace dovra::cups {

namespace {

// Settings that belong to the station, not to a queue.
constexpr std::array<std::string_view, 2> kStationOnly = {"ControlePorta", "LinhasBuffer"};

// Text and serial-parameter rows are dropped whatever their key; every other row is kept unless
// its key is listed in kStationOnly.
bool IsQueueSetting(const TPdvSetting& row) {
  if (row.kind == TPdvSettingKind::Text || row.kind == TPdvSettingKind::SerialParams) return false;
  return std::find(kStationOnly.begin(), kStationOnly.end(), row.key) == kStationOnly.end();
}

// A PosPrinter row keeps its bare key; any other section is joined in front with no separator, so
// section "Barras" and key "Altura" give "BarrasAltura".
std::string OptionName(const TPdvSetting& row) {
  return std::strcmp(row.section, "PosPrinter") == 0 ? row.key
                                                      : std::string(row.section) + row.key;
}

bool OneOf(std::string_view value, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view w) { return EqualsIgnoringCase(value, w); });
}

// Plain decimal digits of a value within the int range, or -1.
long DecimalValue(std::string_view value) {
  // Nine digits at most keep the number below 1,000,000,000, so std::stol can neither overflow nor
  // throw; a sign, blank, empty text or any non-digit gives -1.
  if (value.empty() || value.size() > 9 ||
      !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); }))
    return -1;
  return std::stol(std::string(value));
}

}  // namespace

std::vector<std::string> TQueueOption::Choices() const {
  const TPdvSetting& row = *row_;
  std::vector<std::string> choices;
  switch (row.kind) {
    case TPdvSettingKind::Boolean:
      choices = {"True", "False"};
      break;
    case TPdvSettingKind::ListPosition:
      // Positions run from minimum to maximum, so the choice at index k names position minimum +
      // k.
      for (int i = row.minimum; i <= row.maximum; ++i) choices.emplace_back(row.itemName(i));
      break;
    default:
      for (int i = row.minimum; i <= row.maximum; ++i) choices.push_back(std::to_string(i));
      break;
  }
  return choices;
}

std::string TQueueOption::ChoiceOf(const PdvSettings& s) const {
  // Any nonzero stored number reads as "True".
  const int n = row_->Number(s);
  switch (row_->kind) {
    case TPdvSettingKind::Boolean: return n != 0 ? "True" : "False";
    case TPdvSettingKind::ListPosition: return row_->itemName(n);
    default: return std::to_string(n);
  }
}

void TQueueOption::Set(PdvSettings& s, std::string_view value) const {
  const TPdvSetting& row = *row_;
  switch (row.kind) {
    case TPdvSettingKind::Boolean:
      // The spellings are compared ignoring case, so "YES" or "On" store 1; anything not listed
      // falls through to Refuse.
      if (OneOf(value, {"true", "yes", "on", "1"})) return row.SetNumber(s, 1);
      if (OneOf(value, {"false", "no", "off", "0"})) return row.SetNumber(s, 0);
      break;
    case TPdvSettingKind::ListPosition:
      // Names are tried in position order, and the first case-insensitive match is stored.
      for (int i = row.minimum; i <= row.maximum; ++i)
        if (EqualsIgnoringCase(value, row.itemName(i))) return row.SetNumber(s, i);
      break;
    default:
      // With a range of 1..999, "080" stores 80, while "1000" or "8a" fail the check and are
      // refused.
      if (const long n = DecimalValue(value); n >= row.minimum && n <= row.maximum)
        return row.SetNumber(s, static_cast<int>(n));
      break;
  }
  // Reached only when no case stored a value; Refuse never returns, so Set either stores or
  // throws.
  Refuse(value);
}

void TQueueOption::Refuse(std::string_view value) const {
  const TPdvSetting& row = *row_;
  std::string takes;
  switch (row.kind) {
    case TPdvSettingKind::Boolean:
      takes = "True ou False";
      break;
    case TPdvSettingKind::ListPosition:
      for (const std::string& choice : Choices()) takes += (takes.empty() ? "" : ", ") + choice;
      break;
    default:
      // A range of 1..999 yields "de 1 a 999".
      takes = "de " + std::to_string(row.minimum) + " a " + std::to_string(row.maximum);
      break;
  }
  throw EOpcaoInvalida("Valor inválido para a opção " + name_ + ": \"" + std::string(value) +
                       "\" (aceita " + takes + ")");
}

const std::vector<TQueueOption>& QueueOptions() {
  // A function-local static builds the list once, even with concurrent first callers; every later
  // call returns the same vector, so pointers from FindQueueOption stay valid.
  static const std::vector<TQueueOption> options = [] {
    std::vector<TQueueOption> list;
    for (const TPdvSetting& row : PdvSettingsTable())
      if (IsQueueSetting(row)) list.emplace_back(OptionName(row), row);
    return list;
  }();
  return options;
}

const TQueueOption* FindQueueOption(std::string_view name) {
  // A linear scan in table order with exact, case-sensitive comparison.
  for (const TQueueOption& option : QueueOptions())
    if (option.Name() == name) return &option;
  return nullptr;
}

}  // namespace dovra::cups
