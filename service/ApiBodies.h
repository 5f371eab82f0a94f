// The JSON bodies of the HTTP API, apart from the HTTP layer.
#pragma once

#include <string>
#include <vector>

#include <dovrapos/engine/DovraPosTypes.h>
#include <dovrapos/service/Job.h>
#include <dovrapos/service/Json.h>
#include <dovrapos/service/PrinterLink.h>

namespace dovra::service {

struct TPrintRequest {
  std::string texto;
  int copias = 1;
};

// {"texto": "...", "copias": n}; raises EJsonError with the message for the caller.
TPrintRequest ParsePrintRequest(const std::string& body, int maxCopias);

TJson ErrorBody(const std::string& message);
TJson JobBody(const TJob& job);
TJson StatusBody(TDovraPosStatusSet status);
// "Fabricante=EPSON\r\nModelo=TM-T20\r\n" -> {"info": {"Fabricante": "EPSON", ...}, "texto": ...}.
TJson InfoBody(const std::string& info);
TJson TagsBody(const std::vector<TTagHelp>& tags);

}  // namespace dovra::service
