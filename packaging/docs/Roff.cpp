/*
 * Converts --help text to roff line by line, using a three-state machine: running text, an option
 * entry and a no-fill literal block. A blank line closes a literal block and defers a .PP to the
 * next text. RoffEscape guards every piece of text emitted and is also used directly by the
 * man-page builders.
 */
#include "packaging/docs/Roff.h"

#include <sstream>
#include <vector>

namespace dovra::docs {
namespace {

// Counts the leading blanks; a line of only blanks counts as its full length.
std::size_t Indent(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? line.size() : first;
}

// An option line is two blanks then "-"; three or more blanks before the "-" do not match.
bool IsOption(const std::string& line) { return line.rfind("  -", 0) == 0; }

// "--modelo M" in bold and italics.
std::string OptionTag(const std::string& spec) {
  // "--modelo M" gives a bold "--modelo" and an italic "M"; "-o" alone gives only the bold part.
  const std::size_t blank = spec.find(' ');
  std::string tag = "\\fB" + RoffEscape(spec.substr(0, blank)) + "\\fR";
  if (blank != std::string::npos) tag += " \\fI" + RoffEscape(spec.substr(blank + 1)) + "\\fR";
  return tag;
}

}  // namespace

// A backslash becomes \e, and each '-' becomes \- so it prints as a minus. A leading "." or "'"
// would be read as a request, so \& is put before it; only the first character is checked.
std::string RoffEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// Lines are split with getline, so a trailing newline adds no empty last line.
std::string RoffFromHelp(const std::string& help) {
  std::vector<std::string> lines;
  std::istringstream in(help);
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  std::string out;
  enum class Mode { Text, Option, Literal } mode = Mode::Text;
  bool paragraphPending = false;
  // A blank line closes a literal block, returns to Text and defers a .PP. An option line clears
  // the deferred .PP, because .TP already separates entries.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find_first_not_of(' ') == std::string::npos) {
      if (mode == Mode::Literal) out += ".fi\n";
      mode = Mode::Text;
      paragraphPending = true;
      continue;
    }
    const std::size_t indent = Indent(line);
    // Lines indented more than two blanks continue the current option's description, with the
    // indent removed. A line indented one or two blanks instead opens a literal block.
    if (mode == Mode::Option && indent > 2 && !IsOption(line)) {
      out += RoffEscape(line.substr(indent)) + "\n";
      continue;
    }
    if (IsOption(line)) {
      if (mode == Mode::Literal) out += ".fi\n";
      const std::string rest = line.substr(2);
      // The description starts after the first run of two blanks: "  --modelo M   Modelo" gives
      // spec "--modelo M" and description "Modelo". With no double blank, or only blanks after it,
      // no description line is written.
      const std::size_t gap = rest.find("  ");
      const std::string spec = rest.substr(0, gap);
      const std::size_t description = gap == std::string::npos ? rest.size() : rest.find_first_not_of(' ', gap);
      out += ".TP\n" + OptionTag(spec) + "\n";
      if (description != std::string::npos && description < rest.size())
        out += RoffEscape(rest.substr(description)) + "\n";
      mode = Mode::Option;
      paragraphPending = false;
      continue;
    }
    if (indent > 0) {
      if (mode != Mode::Literal) {
        // The .PP keeps a literal block that follows a blank line or an option from running into
        // the paragraph above it.
        out += paragraphPending || mode == Mode::Option ? ".PP\n.nf\n" : ".nf\n";
        mode = Mode::Literal;
        paragraphPending = false;
      }
      out += RoffEscape(line) + "\n";
      continue;
    }
    if (mode == Mode::Literal) out += ".fi\n";
    if (paragraphPending || mode == Mode::Option) out += ".PP\n";
    paragraphPending = false;
    mode = Mode::Text;
    out += RoffEscape(line) + "\n";
  }
  // Closes an open literal block, so no-fill mode does not carry into the next section.
  if (mode == Mode::Literal) out += ".fi\n";
  return out;
}

}  // namespace dovra::docs
