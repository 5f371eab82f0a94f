// What the configurator's preview shows: the receipts the chosen model would print for a
// text with the settings the window's controls show, with no port opened.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <dovrapos/engine/PdvIni.h>
#include <dovrapos/receipt/Receipt.h>

namespace dovra {

class IPrintSpooler;

struct TPreview {
  std::vector<receipt::TReceipt> receipts;
  // The paper's width in columns of the normal font (8 to 255).
  int columns = 48;
};

// Translates `text` (UTF-8, lines ended by CR LF) on a printer of its own, set up from
// `settings` as an activation sets up the configurator's printer but on a hook port that is
// never really opened, without a log file or serial settings; then reads the bytes back as
// the printer of that model would. `spooler` serves the printer's device (it is not asked).
TPreview ComposePreview(const PdvSettings& settings, const std::string& text,
                        std::shared_ptr<IPrintSpooler> spooler);

}  // namespace dovra
