// Status reading written as data: the queries a dialect sends, how many bytes each reply has,
// and which bits of which byte mean which status. A dialect points its statusReading_ at one
// of these and the base ReadStatus runs it.
#pragma once

#include <cstdint>
#include <span>

#include <dovrapos/engine/DovraPosTypes.h>

namespace dovra {

class TDovraPosPrinter;

// `status` holds when (reply[byte] & mask) == value.
struct TStatusRule {
  std::uint8_t byte;
  std::uint8_t mask;
  std::uint8_t value;
  TDovraPosTipoStatus status;
};

// Bit `bit` (0 = least significant) of reply byte `byte` set, or clear; all bits of `mask` set.
constexpr TStatusRule IfSet(int byte, int bit, TDovraPosTipoStatus s) {
  const auto m = static_cast<std::uint8_t>(1u << bit);
  return {static_cast<std::uint8_t>(byte), m, m, s};
}
constexpr TStatusRule IfClear(int byte, int bit, TDovraPosTipoStatus s) {
  return {static_cast<std::uint8_t>(byte), static_cast<std::uint8_t>(1u << bit), 0, s};
}
constexpr TStatusRule IfAllSet(int byte, std::uint8_t mask, TDovraPosTipoStatus s) {
  return {static_cast<std::uint8_t>(byte), mask, mask, s};
}

struct TStatusQuery {
  const char* command;         // hexadecimal, "10 04 01"
  std::uint8_t replyLength;    // bytes read, no terminator
  std::uint8_t neededLength;   // bytes the rules look at; a shorter reply is a read error
  std::span<const TStatusRule> rules;
};

struct TStatusReading {
  std::span<const TStatusQuery> queries;
  bool opensPort;             // the port is opened first (a no-op when it is open)
  bool shortReplyEndsReading;  // false: the next queries are still sent
};

// Sends the queries in order through the printer's SendAndReceive and adds the status of every
// rule that holds. A reply too short to decode adds stErroLeitura; any error of the exchange
// adds stErroLeitura and ends the reading, keeping what was found: status reading never raises.
void ReadStatusByRules(TDovraPosPrinter& printer, const TStatusReading& reading,
                       TDovraPosStatusSet& status);

}  // namespace dovra
