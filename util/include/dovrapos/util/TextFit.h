#pragma once
#include <string>
#include <string_view>

namespace dovra {

// Fill to width with `fill`, or cut to the first `width` bytes. A width of 0 or less gives "".
std::string FitLeftAligned(std::string_view text, int width, char fill = ' ');
std::string FitRightAligned(std::string_view text, int width, char fill = ' ');
std::string FitCentered(std::string_view text, int width, char fill = ' ');
// The same, written at the end of `out`.
void AppendFitLeftAligned(std::string& out, std::string_view text, int width, char fill = ' ');
void AppendFitRightAligned(std::string& out, std::string_view text, int width, char fill = ' ');
void AppendFitCentered(std::string& out, std::string_view text, int width, char fill = ' ');

// `text` laid out after `lead` in lines of at most `width` characters (a UTF-8 character counts
// once), broken between words; every line after the first is indented by lead's width, and
// each line ends with "\n". A word longer than a line gets a line of its own.
std::string WrapWords(std::string_view lead, std::string_view text, std::size_t width);

// Text without the bytes of codes 0 to 32 (blanks and control characters) at both ends.
std::string_view TrimBlanks(std::string_view text);

// Whether `word` occurs in `text` with the letters A to Z taken without regard to case.
bool ContainsIgnoringCase(std::string_view text, std::string_view word);
// Whether `a` and `b` are the same text with the letters A to Z taken without regard to case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The bytes "0" to "9" of text, in order.
std::string KeepDigits(std::string_view text);
// The bytes of text that occur in `allowed`, in order.
std::string KeepCharsInSet(std::string_view text, std::string_view allowed);

}  // namespace dovra
