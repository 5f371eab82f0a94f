/*
 * Maps printer enums to their names and code-page numbers, and formats a status set as text. Each
 * enum value's underlying int indexes a fixed table, and an out-of-range ordinal gives an empty
 * name or code page 0. Model names come from the model registry through FindModel rather than from
 * a table. The static_asserts tie the page and status tables to their enum counts, so adding a
 * value without a table entry fails to compile.
 */
#include <dovrapos/engine/DovraPosTypes.h>

#include <iterator>

#include <dovrapos/dialects/DovraPosModels.h>

namespace dovra {

namespace {

// Any ordinal outside [0, N) gives the empty string; for example, ordinal 7 on the seven-entry
// page table.
template <std::size_t N>
const char* NameAt(const char* const (&names)[N], int ordinal) {
  if (ordinal < 0 || static_cast<std::size_t>(ordinal) >= N) return "";
  return names[ordinal];
}

constexpr const char* kPaginaNames[] = {"pcNone", "pc437",  "pc850", "pc852",
                                        "pc860",  "pcUTF8", "pc1252"};
constexpr const char* kStatusNames[] = {
    "stErro",       "stNaoSerial", "stPoucoPapel",  "stSemPapel",   "stGavetaAberta",
    "stImprimindo", "stOffLine",   "stTampaAberta", "stErroLeitura"};
constexpr const char* kFontKindNames[] = {
    "fkNormal",   "fkCondensed", "fkExpanded", "fkBold",        "fkUnderline",
    "fkInverted", "fkItalic",    "fkFontB",    "fkDoubleHeight"};
constexpr int kCodePageNumbers[] = {0, 437, 850, 852, 860, 65001, 1252};

// The page table and the code-page table are indexed by the same ordinal, so both must have
// exactly kPaginaCodigoCount entries.
static_assert(std::size(kPaginaNames) == kPaginaCodigoCount);
static_assert(std::size(kStatusNames) == kTipoStatusCount);
static_assert(std::size(kCodePageNumbers) == kPaginaCodigoCount);

}  // namespace

const char* NameOf(TDovraPosPrinterModelo v) {
  const TDovraPosModel* m = FindModel(v);
  return m ? m->name : "";
}
const char* NameOf(TDovraPosPaginaCodigo v) { return NameAt(kPaginaNames, static_cast<int>(v)); }
const char* NameOf(TDovraPosTipoStatus v) { return NameAt(kStatusNames, static_cast<int>(v)); }
const char* NameOf(TDovraPosFontKind v) { return NameAt(kFontKindNames, static_cast<int>(v)); }

int CodePageNumber(TDovraPosPaginaCodigo page) {
  const int i = static_cast<int>(page);
  if (i < 0 || i >= kPaginaCodigoCount) return 0;
  return kCodePageNumbers[i];
}

// Walks the statuses in enum order and appends each one present followed by ", ". A set holding
// stSemPapel and stOffLine gives "stSemPapel, stOffLine, ", and an empty set gives "".
std::string StatusToString(TDovraPosStatusSet status) {
  std::string s;
  for (int i = 0; i < kTipoStatusCount; ++i) {
    const auto v = static_cast<TDovraPosTipoStatus>(i);
    if (status.Contains(v)) {
      s += kStatusNames[i];
      s += ", ";
    }
  }
  return s;
}

// An empty set gives a fixed message rather than the empty string that StatusToString would
// return.
std::string StatusLine(TDovraPosStatusSet status) {
  return status.Empty() ? std::string("Nennhum Erro encontrado") : StatusToString(status);
}

}  // namespace dovra
