// The print service's JSON reader on arbitrary bytes. Checked: the reader either takes the text
// or raises EJsonError; what it takes, written and read again, is the same value, and writing it
// a second time gives the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <dovrapos/service/Json.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dovra::service;
  TJson value;
  try {
    value = ParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const EJsonError&) {
    return 0;
  }
  const std::string text = WriteJson(value);
  const TJson again = ParseJson(text);
  if (!(again == value) || WriteJson(again) != text) std::abort();
  return 0;
}
