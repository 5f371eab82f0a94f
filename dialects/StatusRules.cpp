/*
 * Runs each query of a status reading in order. For each query it sends the command, then ANDs one
 * reply byte with each rule's mask and compares the result with the rule's value. Every match adds
 * the rule's status to the set. A short reply adds stErroLeitura and then either stops the reading
 * or skips that query's rules. Any exception adds stErroLeitura.
 */
#include <dovrapos/dialects/StatusRules.h>

#include <dovrapos/dialects/DovraPosPrinterClass.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/util/Bytes.h>

namespace dovra {

void ReadStatusByRules(TDovraPosPrinter& printer, const TStatusReading& reading,
                       TDovraPosStatusSet& status) {
  try {
    if (reading.opensPort) printer.SetDeviceActive(true);
    for (const TStatusQuery& query : reading.queries) {
      const std::string reply =
          printer.SendAndReceive(Hex(query.command), query.replyLength, kReplyTimeOutMs, false);
      if (reply.size() < query.neededLength) {
        status.Include(stErroLeitura);
        if (reading.shortReplyEndsReading) return;
        continue;
      }
      // A rule whose byte lies beyond the reply is skipped.
      for (const TStatusRule& rule : query.rules)
        if (rule.byte < reply.size() &&
            (static_cast<std::uint8_t>(reply[rule.byte]) & rule.mask) == rule.value)
          status.Include(rule.status);
    }
  } catch (...) {  // whatever the port (or a hook port's owner) throws
    status.Include(stErroLeitura);
  }
}

}  // namespace dovra
