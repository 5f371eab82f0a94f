// The queue options: what the PPDs offer, what the filter takes, and where it finds them.
#include <gtest/gtest.h>

#include "cups/CupsOptions.h"
#include "cups/Filtro.h"
#include "cups/Ppd.h"
#include "cups/QueueOptions.h"

namespace dovra::cups {
namespace {

// Round trip for every option: each choice the PPD lists is set on fresh default settings and read
// back with ChoiceOf, which must return the same string. A choice that maps to another value, or a
// value that ChoiceOf spells differently, fails here and names the option.
TEST(QueueOptionsTest, EveryChoiceThePpdOffersIsTakenAsItself) {
  for (const TQueueOption& option : QueueOptions()) {
    for (const std::string& choice : option.Choices()) {
      PdvSettings s;
      option.Set(s, choice);
      EXPECT_EQ(option.ChoiceOf(s), choice) << option.Name();
    }
  }
}

TEST(QueueOptionsTest, EachModelsPpdDefaultsAreTheStartupSettingsWithThatModel) {
  const TPdvSetting& modelo = PdvSettingOf("Modelo");
  // Walks every number in the Modelo setting's range, from minimum to maximum inclusive. The
  // expected settings are the defaults with only Modelo changed to that number.
  for (int m = modelo.minimum; m <= modelo.maximum; ++m) {
    PdvSettings expected;
    modelo.SetNumber(expected, m);
    // The PPD built for model m is read through LerTrabalho with one copy and no job options. Its
    // parsed defaults must therefore equal the startup settings plus the model, and nothing else.
    const std::string ppd = PpdOf(static_cast<TDovraPosPrinterModelo>(m), "1.0");
    EXPECT_EQ(LerTrabalho("1", "", ppd).settings, expected) << modelo.itemName(m);
  }
}

// Set accepts enum names in any case ("ppescdaruma" gives ppEscDaruma) and booleans as yes, OFF or
// 1. Numbers may have leading zeros ("042" gives 42).
TEST(QueueOptionsTest, ValuesAreReadInTheirUsualSpellings) {
  PdvSettings s;
  FindQueueOption("Modelo")->Set(s, "ppescdaruma");
  FindQueueOption("CortarPapel")->Set(s, "yes");
  FindQueueOption("TraduzirTags")->Set(s, "OFF");
  FindQueueOption("BarrasHRI")->Set(s, "1");
  FindQueueOption("Colunas")->Set(s, "042");
  EXPECT_EQ(s.Modelo, ppEscDaruma);
  EXPECT_TRUE(s.CortarPapel);
  EXPECT_FALSE(s.TraduzirTags);
  EXPECT_TRUE(s.BarrasHRI);
  EXPECT_EQ(s.Colunas, 42);
}

TEST(QueueOptionsTest, AValueOutsideTheOptionIsRefusedSayingWhatItTakes) {
  // Each case gives an option, a value it must refuse, and the text that lists what the option
  // does take. The list covers below and above the range, non-digits, empty, negative and a number
  // too big for an int.
  const struct {
    const char* option;
    const char* value;
    const char* takes;
  } cases[] = {
      {"Colunas", "0", "de 1 a 999"},
      {"Colunas", "1000", "de 1 a 999"},
      {"Colunas", "abc", "de 1 a 999"},
      {"Colunas", "", "de 1 a 999"},
      {"Colunas", "-5", "de 1 a 999"},
      {"Colunas", "99999999999", "de 1 a 999"},
      {"LogoKC1", "31", "de 32 a 126"},
      {"Modelo", "ppNenhum", "ppTexto, ppEscPosEpson, ppEscBematech, ppEscDaruma, ppEscVox, "
                             "ppEscDiebold, ppEscEpsonP2"},
      {"PaginaDeCodigo", "2", "pcNone, pc437"},
      {"CortarPapel", "talvez", "True ou False"},
  };
  for (const auto& c : cases) {
    PdvSettings s;
    try {
      // Any value that Set accepts is recorded as a failure, but the loop goes on, so the check on
      // the settings below still runs for that case.
      FindQueueOption(c.option)->Set(s, c.value);
      ADD_FAILURE() << c.option << "=" << c.value << " foi aceito";
    } catch (const EOpcaoInvalida& e) {
      const std::string message = e.what();
      // The message must quote the option and the value, e.g. Colunas: "0", and must also contain
      // the accepted range or list.
      EXPECT_NE(message.find(std::string(c.option) + ": \"" + c.value + "\""), std::string::npos)
          << message;
      EXPECT_NE(message.find(c.takes), std::string::npos) << message;
    }
    // A refused value must leave the settings exactly at their defaults, so Set may not change
    // anything before it throws.
    EXPECT_EQ(s, PdvSettings{}) << c.option << "=" << c.value;
  }
}

TEST(CupsOptionsTest, JobOptionsAsCupsWritesThem) {
  // Expected tokens in their input order. A bare name means "true" and a "no" prefix means
  // "false", but a lone "no" stays an option named "no". A backslash-escaped space, single quotes,
  // double quotes and braces, even nested ones, all keep their inner spaces. "vazio=" gives an
  // empty value.
  const TOptionList expected = {
      {"Colunas", "42"},       {"CortarPapel", "true"}, {"TraduzirTags", "false"},
      {"Titulo", "a b"},       {"q1", "x y"},           {"q2", "p 'q'"},
      {"media-col", "{media-size={x-dimension=8000} media-type=roll}"},
      {"vazio", ""},           {"number-up", "1"},      {"no", "true"},
  };
  // Leading and trailing spaces and the tab between tokens are skipped.
  EXPECT_EQ(ParseJobOptions("  Colunas=42 CortarPapel\tnoTraduzirTags Titulo=a\\ b q1='x y' "
                            "q2=\"p 'q'\" media-col={media-size={x-dimension=8000} "
                            "media-type=roll} vazio= number-up=1 no  "),
            expected);
  // Empty input gives an empty list, not an error.
  EXPECT_TRUE(ParseJobOptions("").empty());
}

TEST(CupsOptionsTest, PpdDefaultsFromTheirLines) {
  const TOptionList expected = {{"Colunas", "42"}, {"CortarPapel", "True"}, {"PageSize", "Rolo80"}};
  // Only "*Default<Name>:" lines count. Both CR LF and LF endings work, the space after the colon
  // is optional, and trailing spaces are cut. A "*%" comment line is skipped even if it holds a
  // *Default, and a last line without a newline is still read. Values keep the PPD's spelling
  // ("True").
  EXPECT_EQ(PpdDefaults("*PPD-Adobe: \"4.3\"\r\n*DefaultColunas: 42\r\n*Colunas 42/42: \"\"\n"
                        "*DefaultCortarPapel:True  \n*% *DefaultNada: 1\n*DefaultPageSize: Rolo80"),
            expected);
}

TEST(LerTrabalhoTest, JobOptionsOverThePpdsDefaultsOverTheStartupSettings) {
  const std::string ppd =
      "*DefaultModelo: ppEscDaruma\n*DefaultColunas: 42\n*DefaultBarrasAltura: 80\n";
  const TTrabalho trabalho =
      LerTrabalho("3", "Colunas=40 CortarPapel job-uuid=urn:x Altura=9", ppd);
  PdvSettings expected;
  expected.Modelo = ppEscDaruma;
  expected.Colunas = 40;
  expected.BarrasAltura = 80;
  expected.CortarPapel = true;
  EXPECT_EQ(trabalho.settings, expected);
  // The copies string "3" becomes the count 3.
  EXPECT_EQ(trabalho.copias, 3);
}

TEST(LerTrabalhoTest, TheStationsOwnSettingsCannotBeSetByAJob) {
  // A job must not choose where the server writes or which port it opens.
  const TTrabalho trabalho = LerTrabalho(
      "1", "ArqLog=/tmp/x Porta=TCP:10.0.0.9 SerialParams=BAUD=1200 ControlePorta LinhasBuffer=3",
      "*DefaultArqLog: /etc/x\n*DefaultPorta: /dev/usb/lp0\n");
  // ArqLog, Porta, SerialParams, ControlePorta and LinhasBuffer are dropped both from the job and
  // from the PPD, so the result stays the defaults.
  EXPECT_EQ(trabalho.settings, PdvSettings{});
}

TEST(LerTrabalhoTest, BadCopiesOrABadPpdDefaultFailTheJob) {
  // Copies must be a whole positive number with nothing after it. Zero, empty, letters, negative,
  // trailing characters and this eight-digit count all throw.
  for (const char* copias : {"0", "", "x", "-1", "2a", "99999999"})
    EXPECT_THROW(LerTrabalho(copias, "", ""), EOpcaoInvalida) << copias;
  // A PPD default outside its option's range (Colunas takes 1 to 999) fails the whole job instead
  // of being skipped.
  EXPECT_THROW(LerTrabalho("1", "", "*DefaultColunas: 2000\n"), EOpcaoInvalida);
}

}  // namespace
}  // namespace dovra::cups
