// The model table. A new printer language is its dialect's file pair, its value in
// TDovraPosPrinterModelo and one row here.
#include <dovrapos/dialects/DovraPosModels.h>

#include <iterator>

#include <dovrapos/dialects/DovraEscBematech.h>
#include <dovrapos/dialects/DovraEscDaruma.h>
#include <dovrapos/dialects/DovraEscDiebold.h>
#include <dovrapos/dialects/DovraEscElgin.h>
#include <dovrapos/dialects/DovraEscEpsonP2.h>
#include <dovrapos/dialects/DovraEscPosEpson.h>
#include <dovrapos/dialects/DovraPosPrinterClass.h>
#include <dovrapos/util/TextFit.h>

namespace dovra {

namespace {

template <typename Dialect>
std::unique_ptr<TDovraPosPrinterClass> Make(TDovraPosPrinter& printer) {
  return std::make_unique<Dialect>(printer);
}

constexpr bool kAsks = true;
constexpr bool kSilent = false;

// Pictures. Diebold printers take ESC/POS raster images, but their `</logo>` prints the logos
// numbered by their own command (GS 0 9 n), not the graphics stored under key codes, so they
// get no store command. The other languages have no raster command the toolkit speaks.
constexpr TDovraPosPictureCommands kNoPictures{};
constexpr TDovraPosPictureCommands kEscPosPictures{EscPosPrintPicture, EscPosStoreLogo,
                                                   EscPosDeleteLogo};
constexpr TDovraPosPictureCommands kEscPosPrintOnly{EscPosPrintPicture, nullptr, nullptr};

// ppEscVox has no class of its own: its printers speak Elgin's language.
constexpr TDovraPosModel kModels[] = {
    // value         name              dialect        factory                        status   identification  pictures
    {ppTexto,       "ppTexto",       "Texto",       Make<TDovraPosPrinterClass>, kSilent, kSilent, kNoPictures},
    {ppEscPosEpson, "ppEscPosEpson", "EscPosEpson", Make<TDovraEscPosEpson>,     kAsks,   kAsks,   kEscPosPictures},
    {ppEscBematech, "ppEscBematech", "EscBematech", Make<TDovraEscBematech>,     kAsks,   kAsks,   kNoPictures},
    {ppEscDaruma,   "ppEscDaruma",   "EscDaruma",   Make<TDovraEscDaruma>,       kAsks,   kAsks,   kNoPictures},
    {ppEscVox,      "ppEscVox",      "EscElgin",    Make<TDovraEscElgin>,        kAsks,   kAsks,   kNoPictures},
    {ppEscDiebold,  "ppEscDiebold",  "EscDiebold",  Make<TDovraEscDiebold>,      kAsks,   kSilent, kEscPosPrintOnly},
    {ppEscEpsonP2,  "ppEscEpsonP2",  "EscEpsonP2",  Make<TDovraEscEpsonP2>,      kSilent, kSilent, kNoPictures},
};

constexpr bool RowsFollowTheEnumeration() {
  for (std::size_t i = 0; i < std::size(kModels); ++i)
    if (kModels[i].modelo != static_cast<TDovraPosPrinterModelo>(i)) return false;
  return std::size(kModels) == kModeloCount;
}
static_assert(RowsFollowTheEnumeration(), "one row per model, in the order of the enumeration");

}  // namespace

std::span<const TDovraPosModel> Models() { return kModels; }

const TDovraPosModel* FindModel(TDovraPosPrinterModelo modelo) {
  const int i = static_cast<int>(modelo);
  if (i < 0 || static_cast<std::size_t>(i) >= std::size(kModels)) return nullptr;
  return &kModels[i];
}

const TDovraPosModel* FindModel(std::string_view name) {
  for (const TDovraPosModel& m : kModels)
    if (EqualsIgnoringCase(name, m.name)) return &m;
  return nullptr;
}

std::unique_ptr<TDovraPosPrinterClass> CreateDialect(TDovraPosPrinterModelo modelo,
                                                     TDovraPosPrinter& printer) {
  const TDovraPosModel* m = FindModel(modelo);
  if (m == nullptr) m = &kModels[ppTexto];
  std::unique_ptr<TDovraPosPrinterClass> dialect = m->createDialect(printer);
  dialect->modelName_ = m->dialectName;
  dialect->pictures_ = m->pictures;
  return dialect;
}

const char* DialectModelName(TDovraPosPrinterModelo modelo) {
  const TDovraPosModel* m = FindModel(modelo);
  return m ? m->dialectName : kModels[ppTexto].dialectName;
}

}  // namespace dovra
