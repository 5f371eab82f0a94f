/*
 * Parses the two text forms in which CUPS options arrive into ordered name/value lists: the job's
 * options argument and a PPD's "*Default" lines. Nothing is looked up or validated here.
 * Duplicates are kept in order, so whoever applies the list lets later pairs win.
 */
#include "cups/CupsOptions.h"

#include <cctype>

namespace dovra::cups {

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Reads a value at text[at], up to the next unquoted blank; quotes and escapes are removed, a
// collection is kept with its braces.
std::string ReadValue(std::string_view text, std::size_t& at) {
  std::string value;
  int depth = 0;  // inside {...}
  char quote = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\\' && at + 1 < text.size()) {
      value += text[++at];
    } else if (quote != 0) {
      if (c == quote) quote = 0;
      else value += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (depth == 0 && IsBlank(c)) {
      break;
    } else {
      if (c == '{') ++depth;
      // An unmatched '}' is kept without driving depth below zero.
      if (c == '}' && depth > 0) --depth;
      value += c;
    }
  }
  return value;
}

}  // namespace

TOptionList ParseJobOptions(std::string_view text) {
  TOptionList options;
  std::size_t at = 0;
  while (at < text.size()) {
    if (IsBlank(text[at])) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < text.size() && text[at] != '=' && !IsBlank(text[at])) ++at;
    std::string name(text.substr(start, at - start));
    if (at < text.size() && text[at] == '=') {
      ++at;
      options.emplace_back(std::move(name), ReadValue(text, at));
    } else if (name.size() > 2 && std::tolower(static_cast<unsigned char>(name[0])) == 'n' &&
               std::tolower(static_cast<unsigned char>(name[1])) == 'o') {
      options.emplace_back(name.substr(2), "false");
    } else {
      options.emplace_back(std::move(name), "true");
    }
  }
  return options;
}

TOptionList PpdDefaults(std::string_view ppd) {
  TOptionList defaults;
  constexpr std::string_view kDefault = "*Default";
  std::size_t at = 0;
  while (at < ppd.size()) {
    // A CR LF pair leaves an empty line between them, which the prefix test skips.
    std::size_t end = ppd.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = ppd.size();
    const std::string_view line = ppd.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(kDefault)) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
    while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
    // For example, "*DefaultColunas: 42" gives name "Colunas" (from after "*Default" to the colon)
    // and value "42" with blanks trimmed.
    defaults.emplace_back(std::string(line.substr(kDefault.size(), colon - kDefault.size())),
                          std::string(value));
  }
  return defaults;
}

}  // namespace dovra::cups
