/*
 * Maps each printer model to its dialect class through one constant table of model, name and
 * factory function. CreateDialect and DialectModelName both find a model in that table by linear
 * search. When the model is absent, both fall back to the plain text dialect of the first entry.
 */
#include <iterator>

#include <dovrapos/dialects/DovraPosPrinterClass.h>
#include <dovrapos/dialects/DovraEscBematech.h>
#include <dovrapos/dialects/DovraEscDaruma.h>
#include <dovrapos/dialects/DovraEscElgin.h>
#include <dovrapos/dialects/DovraEscDiebold.h>
#include <dovrapos/dialects/DovraEscEpsonP2.h>
#include <dovrapos/dialects/DovraEscPosEpson.h>

namespace dovra {

namespace {

using DialectMaker = std::unique_ptr<TDovraPosPrinterClass> (*)(TDovraPosPrinter&);

// One instantiation per dialect gives a plain function pointer for the table.
template <typename Dialect>
std::unique_ptr<TDovraPosPrinterClass> Make(TDovraPosPrinter& printer) {
  return std::make_unique<Dialect>(printer);
}

struct DialectEntry {
  TDovraPosPrinterModelo modelo;
  const char* modelName;
  DialectMaker make;
};

// One line per model, in the order of the enumeration.
constexpr DialectEntry kDialects[] = {
    {ppTexto, "Texto", Make<TDovraPosPrinterClass>},
    {ppEscPosEpson, "EscPosEpson", Make<TDovraEscPosEpson>},
    {ppEscBematech, "EscBematech", Make<TDovraEscBematech>},
    {ppEscDaruma, "EscDaruma", Make<TDovraEscDaruma>},
    {ppEscVox, "EscElgin", Make<TDovraEscElgin>},
    {ppEscDiebold, "EscDiebold", Make<TDovraEscDiebold>},
    {ppEscEpsonP2, "EscEpsonP2", Make<TDovraEscEpsonP2>},
};
// Only the count is checked against kModeloCount, not the order or duplicate models.
static_assert(std::size(kDialects) == kModeloCount);

const DialectEntry* EntryOf(TDovraPosPrinterModelo modelo) {
  for (const DialectEntry& e : kDialects)
    if (e.modelo == modelo) return &e;
  return nullptr;
}

}  // namespace

std::unique_ptr<TDovraPosPrinterClass> CreateDialect(TDovraPosPrinterModelo modelo,
                                                     TDovraPosPrinter& printer) {
  const DialectEntry* e = EntryOf(modelo);
  // An unknown model still gets an object: the base class, which is also what ppTexto builds.
  return e ? e->make(printer) : Make<TDovraPosPrinterClass>(printer);
}

const char* DialectModelName(TDovraPosPrinterModelo modelo) {
  const DialectEntry* e = EntryOf(modelo);
  return e ? e->modelName : kDialects[0].modelName;
}

}  // namespace dovra
