// The printer's tag translation, which hands each tag found to its vocabulary rows, against the
// naive reference translator calling the printer's per-tag operations (TraduzirTag and
// TraduzirTagBloco) on a twin printer: same bytes and same printer state, for every model, on
// random receipt-like texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <dovrapos/dialects/DovraPosModels.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/util/LineBreaks.h>
#include "tests/engine/ReferenceTagTranslator.h"

namespace dovra {
namespace {

// Besides the vocabulary's tags, the pieces include an unknown tag, a bare "<" or ">", "a < b" and
// all three line-break forms. Both translators must therefore agree on text that is not well
// formed.
const std::vector<std::string> kPieces = {
    "<n>", "</n>", "<e>", "</e>", "<c>", "</c>", "<i>", "</i>", "<in>", "</in>", "<s>", "</s>",
    "<a>", "</a>", "</fn>", "</fa>", "</fb>", "</ae>", "</ce>", "</ad>", "</zera>", "</reset>",
    "</lf>", "</cr>", "</beep>", "</linha_simples>", "</linha_dupla>", "</corte_total>",
    "</corte_parcial>", "</abre_gaveta>", "</logo>", "<mp>", "</mp>", "</mp_configurar>",
    "<ce>", "<ad>", "<ae>", "<ean13>", "</ean13>", "<code128>", "</code128>", "<qrcode>",
    "</qrcode>", "<abre_gaveta>", "</abre_gaveta>", "<barra_altura>", "</barra_altura>",
    "<mp_direcao>", "</mp_direcao>", "<logo_imprimir>", "</logo_imprimir>", "<ignorar_tags>",
    "</ignorar_tags>", "<obs>", "<", ">", "a < b", "7,00", "12", "Cafe expresso duplo",
    "x", " ", "\r\n", "\n", "\r", "0",
};

// Joins 0 to 39 random pieces, so the empty text is also tried. About one piece in four has its
// lower-case letters upper-cased, which tag matching must disregard.
std::string RandomText(std::mt19937& rng) {
  std::string text;
  for (std::size_t n = rng() % 40; n > 0; --n) {
    std::string piece = kPieces[rng() % kPieces.size()];
    if (rng() % 4 == 0)
      for (char& c : piece)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    text += piece;
  }
  return text;
}

// Copies each tag row's name and block flag into the reference and routes its per-tag translations
// to twin, so twin's state moves exactly as the reference walks the text. The returned Translator
// holds twin by reference and must not outlive it.
reference::Translator ReferenceOn(TDovraPosPrinter& twin) {
  reference::Translator ref;
  const TDovraTags& tags = twin.TagProcessor().Tags();
  for (std::size_t i = 0; i < tags.Count(); ++i) ref.tags.push_back({tags[i].Name(), tags[i].IsBlock()});
  ref.onTag = [&twin](const std::string& tag) { return twin.TraduzirTag(tag); };
  ref.onBlock = [&twin](const std::string& tag, const std::string& content) {
    return twin.TraduzirTagBloco(tag, content);
  };
  return ref;
}

// Compares the state tags can change: font bits, alignment, the initialised flag, and the settings
// written by blocks (bar height, page-mode direction, logo ignoring).
void ExpectSameState(TDovraPosPrinter& a, TDovraPosPrinter& b, const std::string& text) {
  EXPECT_EQ(a.FontState().Bits(), b.FontState().Bits()) << testing::PrintToString(text);
  EXPECT_EQ(a.Alignment(), b.Alignment()) << testing::PrintToString(text);
  EXPECT_EQ(a.Initialized(), b.Initialized()) << testing::PrintToString(text);
  EXPECT_EQ(a.ConfigBarras().Altura(), b.ConfigBarras().Altura());
  EXPECT_EQ(a.ConfigModoPagina().Direcao(), b.ConfigModoPagina().Direcao());
  EXPECT_EQ(a.ConfigLogo().IgnorarLogo(), b.ConfigLogo().IgnorarLogo());
}

TEST(TranslationDifferentialTest, EveryModelMatchesTheReference) {
  // A fixed seed makes the random texts the same on every run, and each failure prints its text.
  std::mt19937 rng(20240501);
  for (const TDovraPosModel& model : Models()) {
    SCOPED_TRACE(model.name);
    TDovraPosPrinter printer, twin;
    // Both printers get the same model, 20 normal-font columns and 1 line between receipts.
    // Alignment fills, rule lines and feeds therefore come out the same length on both sides.
    for (TDovraPosPrinter* p : {&printer, &twin}) {
      p->SetModelo(model.modelo);
      p->SetColunasFonteNormal(20);
      p->SetLinhasEntreCupons(1);
    }
    reference::Translator ref = ReferenceOn(twin);
    // Neither printer is reset between rounds, so state carried over from earlier texts is
    // compared too.
    for (int round = 0; round < 400; ++round) {
      const std::string text = RandomText(rng);
      // About one round in eight runs with tag ignoring switched on, on both sides.
      const bool ignorar = rng() % 8 == 0;
      printer.SetIgnorarTags(ignorar);
      ref.ignorarTags = ignorar;
      // ASSERT returns from the whole test at the first mismatch, skipping the remaining rounds
      // and models.
      ASSERT_EQ(printer.TagProcessor().TranslateText(text), ref.TranslateText(text))
          << testing::PrintToString(text) << " ignorar " << ignorar;
      ExpectSameState(printer, twin, text);
    }
  }
}

// Line breaks are made the dialect's while the tags are translated; the result is as if the
// whole text had been normalised first (plain text: CR LF, and no initialisation command).
TEST(TranslationDifferentialTest, LineBreaksAreNormalisedAsAWholeTextWouldBe) {
  std::mt19937 rng(99);
  // Default-constructed printers. Following the comment above, the expected bytes use CR LF breaks
  // and no initialisation command.
  TDovraPosPrinter printer, twin;
  reference::Translator ref = ReferenceOn(twin);
  for (int round = 0; round < 1000; ++round) {
    const std::string text = RandomText(rng);
    std::string composed;
    // composed keeps only the last chunk the callback receives.
    printer.Compor(text, false, true, false, 1,
                   [&composed](const std::string& bytes) { composed = bytes; });
    // The reference translates a text whose breaks were all replaced with CR LF up front. Compor,
    // which replaces breaks while translating, must produce the same bytes.
    EXPECT_EQ(composed, ref.TranslateText(ReplaceLineBreaks(text, "\r\n")))
        << testing::PrintToString(text);
    // printer and twin both keep their state across rounds, so the font bits are compared after
    // the whole sequence of texts so far.
    EXPECT_EQ(printer.FontState().Bits(), twin.FontState().Bits()) << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace dovra
