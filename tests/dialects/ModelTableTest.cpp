// The model table against what each model's dialect does: the printer is asked for status and
// identification exactly when the row says so, and status reading never raises.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include <dovrapos/dialects/DovraPosModels.h>
#include <dovrapos/engine/DovraPosPrinter.h>

namespace dovra {
namespace {

// Not derived from std::exception: what a hook port's owner might throw.
struct HookFailure {};

// A printer of one model on a hook port that counts what reaches it.
struct HookPortPrinter {
  explicit HookPortPrinter(const TDovraPosModel& model) {
    printer.SetModelo(model.modelo);
    printer.SetPorta("USB");
    printer.Device().HookEnviaString = [this](const std::string&) {
      ++exchanges;
      if (failSend) throw HookFailure{};
    };
    printer.Device().HookLeString = [this](int, int, std::string&) {
      ++exchanges;
      throw HookFailure{};
    };
  }
  TDovraPosPrinter printer;
  int exchanges = 0;
  bool failSend = false;
};

TEST(ModelTable, NamesFindTheirModelInAnyLetterCase) {
  for (const TDovraPosModel& m : Models()) {
    std::string upper = m.name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(FindModel(upper), nullptr) << m.name;
    EXPECT_EQ(FindModel(upper)->modelo, m.modelo);
    EXPECT_STREQ(NameOf(m.modelo), m.name);
    EXPECT_STREQ(DialectModelName(m.modelo), m.dialectName);
  }
  EXPECT_EQ(FindModel("EscElgin"), nullptr);  // a dialect's name is not a model's
  EXPECT_EQ(FindModel(""), nullptr);
  EXPECT_EQ(FindModel(static_cast<TDovraPosPrinterModelo>(Models().size())), nullptr);
}

// Status reading turns every failure of the exchange into stErroLeitura, whatever the port
// throws; a model that reads no status reports nothing and never touches the port.
TEST(ModelTable, StatusIsAskedAsTheRowSaysAndReadingNeverRaises) {
  for (bool failOnSend : {false, true}) {
    for (const TDovraPosModel& m : Models()) {
      SCOPED_TRACE(std::string(m.name) + (failOnSend ? " (send)" : " (read)"));
      HookPortPrinter p(m);
      p.failSend = failOnSend;
      TDovraPosStatusSet status;
      EXPECT_NO_THROW(p.printer.Dialect().ReadStatus(status));
      EXPECT_EQ(p.exchanges > 0, m.readsStatus);
      EXPECT_EQ(StatusToString(status),
                StatusToString(m.readsStatus ? TDovraPosStatusSet{stErroLeitura}
                                             : TDovraPosStatusSet{}));
    }
  }
}

TEST(ModelTable, IdentificationIsAskedAsTheRowSays) {
  for (const TDovraPosModel& m : Models()) {
    SCOPED_TRACE(m.name);
    HookPortPrinter p(m);
    if (m.readsIdentification)
      EXPECT_ANY_THROW(p.printer.Dialect().ReadInfo());  // the failed exchange reaches the caller
    else
      EXPECT_NO_THROW(p.printer.Dialect().ReadInfo());
    EXPECT_EQ(p.exchanges > 0, m.readsIdentification);
  }
}

}  // namespace
}  // namespace dovra
