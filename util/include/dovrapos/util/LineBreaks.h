#pragma once
#include <string>
#include <string_view>

namespace dovra {

// CR LF, lone CR and lone LF all become newBreak, unless the text holds only
// blanks and control characters (codes 0 to 32), which comes back unchanged.
std::string ReplaceLineBreaks(std::string_view text, std::string_view newBreak);

// True when ReplaceLineBreaks(text, newBreak) would certainly return text unchanged (a cheap
// test that lets callers skip the copy); false means it may change it.
bool LineBreaksUnchanged(std::string_view text, std::string_view newBreak);

// Every CR LF, lone CR and lone LF of text written as newBreak at the end of out, with no
// exception for texts of blanks (that is ReplaceLineBreaks' decision on a whole text). A text
// may be given in pieces cut anywhere but between a CR and an LF.
void AppendReplacingLineBreaks(std::string_view text, std::string_view newBreak, std::string& out);

// The text without one final line break (CR LF or LF), as a text file's last line is read.
std::string_view WithoutOneFinalLineBreak(std::string_view text);

}  // namespace dovra
