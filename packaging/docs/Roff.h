// Help texts as the programs print them for --help, turned into manual-page markup (roff).
#pragma once

#include <string>

namespace dovra::docs {

// Text for a roff line: backslashes, hyphens and a leading "." or "'" escaped.
std::string RoffEscape(const std::string& text);

// A help text in roff. Unindented lines are running text (a blank line starts a paragraph);
// a line "  --option ARG   description" is an option, followed by its indented continuation
// lines; any other indented line is kept as it is (no filling), as examples and lists are.
std::string RoffFromHelp(const std::string& help);

}  // namespace dovra::docs
