// DovraPos queues under a private cupsd: each model's PPD and the filter turn tagged text into
// exactly what `dovrapos traduzir` gives for the same settings; the queue's and the job's
// options show in the bytes; a bad job fails whole with nothing printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <dovrapos/engine/PdvIni.h>
#include "tests/support/RunProgram.h"
#include "tests/support/CupsTestServer.h"
#include "tests/support/TempFolder.h"

namespace dovra {
namespace {

using testing::ReadFile;
using testing::RunProgram;
using testing::TCupsTestServer;
using testing::WriteFile;

// A receipt with something for every part of the translation: accents (code page), alignment
// and columns, fonts, a barcode, a QR code, the logo, a cut and a final line break.
const std::string kPedido =
    "<ce><e>PADARIA S\xC3\x83O JO\xC3\x83O</e></ce>\n"
    "<n>Pedido 12</n> - mesa 4\n"
    "<ad>P\xC3\xA3o de queijo  R$ 7,00</ad>\n"
    "</linha_simples>\n"
    "<ean13>789123456789</ean13>\n"
    "<qrcode>https://example.com/p/12</qrcode>\n"
    "</logo>\n"
    "</corte_total>\n";

const std::string kDocumentFormat = "document-format=text/x-dovrapos";

class CupsQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.UseFilter(DOVRAPOS_FILTRO_PATH);
    server_.UseMimeFile(DOVRAPOS_TYPES_PATH);
    std::string why;
    if (!server_.Start(why)) GTEST_SKIP() << "cupsd não pôde ser iniciado: " << why;
    WriteFile(Pedido(), kPedido);
  }

  void AddQueue(const std::string& name, const std::string& model) {
    ASSERT_TRUE(server_.AddPpdQueue(name, std::string(DOVRAPOS_PPD_DIR) + "/" + model + ".ppd"))
        << server_.LastToolOutput();
  }
  std::string Pedido() const { return dir_.File("pedido.dovrapos"); }

  // What `dovrapos traduzir` gives for the text with these settings.
  std::string Traduzir(const PdvSettings& s, const std::string& file, int copias = 1) {
    const std::string ini = dir_.File("Pdv.ini");
    SavePdvIni(ini, s);
    const auto result = RunProgram(DOVRAPOS_PATH, {"traduzir", "--config", ini, "--copias",
                                                   std::to_string(copias), file});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  }

  // Prints and waits for the job to end; the bytes the printer got, "" when none.
  std::string Print(const std::string& queue, const std::string& file,
                    const std::vector<std::string>& options, const std::string& endState) {
    const int id = server_.Submit(queue, file, options);
    EXPECT_GT(id, 0) << server_.LastToolOutput();
    EXPECT_EQ(server_.WaitForJobEnd(id), endState) << server_.LogTail();
    for (const auto& job : server_.CapturedJobs())
      if (job.id == id) return job.data;
    return "";
  }

  testing::TempFolder dir_;
  TCupsTestServer server_;
};

TEST_F(CupsQueueTest, EveryModelPrintsWhatTraduzirGives) {
  const TPdvSetting& modelo = PdvSettingOf("Modelo");
  for (int m = modelo.minimum; m <= modelo.maximum; ++m) {
    const std::string model = modelo.itemName(m);
    AddQueue("fila_" + model, model);
    PdvSettings s;
    s.Modelo = m;
    const std::string expected = Traduzir(s, Pedido());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Print("fila_" + model, Pedido(), {kDocumentFormat}, "completed"), expected) << model;
  }
}

TEST_F(CupsQueueTest, TheQueuesAndTheJobsOptionsShowInTheBytes) {
  AddQueue("cozinha", "ppEscPosEpson");
  PdvSettings s;
  const std::string before = Print("cozinha", Pedido(), {kDocumentFormat}, "completed");
  EXPECT_EQ(before, Traduzir(s, Pedido()));

  ASSERT_TRUE(server_.SetQueueOptions("cozinha", {"Colunas=42", "CortarPapel=True"}))
      << server_.LastToolOutput();
  s.Colunas = 42;
  s.CortarPapel = true;
  const std::string queueOptions = Print("cozinha", Pedido(), {kDocumentFormat}, "completed");
  EXPECT_EQ(queueOptions, Traduzir(s, Pedido()));
  EXPECT_NE(queueOptions, before);

  s.PaginaDeCodigo = pc437;
  s.QRCodeLarguraModulo = 6;
  EXPECT_EQ(Print("cozinha", Pedido(),
                  {kDocumentFormat, "PaginaDeCodigo=pc437", "QRCodeLarguraModulo=6", "copies=2"},
                  "completed"),
            Traduzir(s, Pedido(), 2));
}

TEST_F(CupsQueueTest, ADotDovraposFileIsTaggedTextWithoutSayingSo) {
  AddQueue("balcao", "ppEscBematech");
  PdvSettings s;
  s.Modelo = ppEscBematech;
  EXPECT_EQ(Print("balcao", Pedido(), {}, "completed"), Traduzir(s, Pedido()));
  // Any other file is not offered to the queue: its printer would print the tags as they are.
  const std::string txt = dir_.File("pedido.txt");
  WriteFile(txt, kPedido);
  EXPECT_EQ(server_.Submit("balcao", txt), -1);
}

TEST_F(CupsQueueTest, ABadJobFailsWholeAndTheNextOnePrints) {
  AddQueue("caixa", "ppEscPosEpson");
  const std::string latin1 = dir_.File("latin1.dovrapos");
  WriteFile(latin1, "P\xE3o de queijo\n</corte_total>\n");

  EXPECT_EQ(Print("caixa", latin1, {kDocumentFormat}, "stopped"), "");
  EXPECT_EQ(Print("caixa", Pedido(), {kDocumentFormat, "Colunas=0"}, "stopped"), "");
  const std::string log = server_.ErrorLog();
  EXPECT_NE(log.find("O documento não é texto UTF-8 (byte inválido na posição 2)"),
            std::string::npos);
  EXPECT_NE(log.find("Valor inválido para a opção Colunas: \\\"0\\\""), std::string::npos);

  EXPECT_EQ(Print("caixa", Pedido(), {kDocumentFormat}, "completed"), Traduzir({}, Pedido()));
}

}  // namespace
}  // namespace dovra
