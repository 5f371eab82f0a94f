// The PPD of a DovraPos queue: one per model, naming the filter that turns tagged text into
// the model's bytes, with every queue option (QueueOptions.h) and its default.
#pragma once

#include <string>

#include <dovrapos/engine/DovraPosTypes.h>

namespace dovra::cups {

// The MIME type of tagged UTF-8 text, which the queue takes, and the filter's name.
inline constexpr const char* kTextoComTags = "text/x-dovrapos";
inline constexpr const char* kFiltro = "dovrapos-filtro";

// The PPD's text: its options default to the configurator's startup settings, with `modelo` as
// the model. The file is named NameOf(modelo) + ".ppd".
std::string PpdOf(TDovraPosPrinterModelo modelo, const std::string& version);

}  // namespace dovra::cups
