// The demo page in headless Chromium, served from its own origin, printing through dovrapos
// servir to the virtual printer and showing the printer's status.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/service/ServiceRig.h"
#include "tests/service/WebDriver.h"
#include "tests/support/TempFolder.h"

namespace dovra::service {
namespace {

// The web POS's own server: the files of web/ on a loopback port.
class TPageServer {
 public:
  TPageServer() {
    server_.set_mount_point("/", WEB_DIR);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~TPageServer() {
    server_.stop();
    thread_.join();
  }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A value for a URL's fragment: everything but letters and digits percent-encoded.
std::string Encoded(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string FromBase64(const std::string& text) {
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(digits, c);
    if (c == '\0' || !at) continue;
    bits = (bits << 6) | static_cast<unsigned>(at - digits);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

class Browser : public testing::TempFolderTest {
 protected:
  // `visit` makes each address a page of its own, loaded anew (a change of fragment alone is not).
  std::string DemoPage(const std::string& origin, const std::string& url, const std::string& token,
                       int visit) {
    return origin + "/demo.html?visita=" + std::to_string(visit) + "#endereco=" + Encoded(url) +
           "&token=" + Encoded(token);
  }
};

TEST_F(Browser, TheDemoPagePrintsAReceiptAndShowsThePrinterStatus) {
  TPageServer page;
  test::TServiceRig rig(folder.Path(), EMULATOR_PATH, DOVRAPOS_PATH);
  rig.StartPrinter({"--estado", "pouco-papel"});
  rig.StartService({"--origem", page.Origin()});

  test::TBrowser browser(folder.Path());
  browser.Open(DemoPage(page.Origin(), rig.Url(), rig.Token(), 1));
  // With the token given, the page reads the status as it opens.
  EXPECT_EQ(browser.WaitForText("#status", "stPoucoPapel"), "status: stPoucoPapel,") << rig.ServiceLog();

  browser.Click("#imprimir");
  const std::string estado = browser.WaitForText("#estado-impressao", "impresso");
  EXPECT_EQ(estado, "impressão 1: impresso (tentativas: 1)") << rig.ServiceLog();

  // For the README: DOVRA_PAGE_SCREENSHOT=docs/servico-demo.png keeps a picture of the page.
  if (const char* picture = std::getenv("DOVRA_PAGE_SCREENSHOT")) {
    testing::WriteFile(picture, FromBase64(browser.ScreenshotBase64()));
  }

  std::vector<std::string> receipts;
  for (int i = 0; i < 500 && receipts.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    receipts = rig.Transcripts();
  }
  ASSERT_EQ(receipts.size(), 1u);
  EXPECT_NE(receipts[0].find("PADARIA PÃO QUENTE"), std::string::npos) << receipts[0];
  EXPECT_NE(receipts[0].find("Obrigado e volte sempre!"), std::string::npos) << receipts[0];
  EXPECT_NE(receipts[0].find("[CORTE TOTAL]"), std::string::npos) << receipts[0];

  // A wrong token: the page shows the service's refusal.
  browser.Open(DemoPage(page.Origin(), rig.Url(), "errado", 2));
  EXPECT_EQ(browser.WaitForText("#status", "Erro"),
            "Erro: Token ausente ou inválido (cabeçalho Authorization: Bearer ...)");
}

}  // namespace
}  // namespace dovra::service
