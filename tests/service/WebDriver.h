// Headless Chromium driven through chromedriver (the W3C WebDriver protocol over loopback HTTP).
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/service/HttpClient.h"
#include "tests/service/Program.h"

namespace dovra::service::test {

// A port nobody listens on now (the kernel's choice for port 0).
inline int FreeLoopbackPort() {
  // Binding to port 0 makes the kernel pick a free port, and getsockname reads it back. The socket
  // is closed before the number is returned.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  // The port is held in network byte order.
  return ntohs(addr.sin_port);
}

// Wraps one chromedriver program and one WebDriver session; every page call goes through Call
// under the session_ path.
class TBrowser {
 public:
  // Starts chromedriver and one headless Chromium session with a fresh profile in `folder`.
  explicit TBrowser(const std::filesystem::path& folder) {
    const int port = FreeLoopbackPort();
    driver_ = std::make_unique<TProgram>("/usr/bin/chromedriver", std::vector<std::string>{"--port=" + std::to_string(port)},
                                         (folder / "chromedriver.out").string(),
                                         (folder / "chromedriver.err").string());
    client_ = std::make_unique<THttpClient>("http://127.0.0.1:" + std::to_string(port));
    // Polls /status for up to 200 × 50 ms, which is 10 s. If chromedriver is still not ready, the
    // session request below fails and shows its reply.
    for (int i = 0; i < 200 && client_->Get("/status").status != 200; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Without these Chromium waits for the network it does not have (updates, sync, QUIC).
    TJson args = TJson::Array();
    for (const char* a : {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                          "--disable-background-networking", "--disable-component-update", "--disable-sync",
                          "--disable-dev-shm-usage", "--window-size=900,760"}) {
      args.Push(a);
    }
    // A profile inside `folder` keeps each browser's state apart from other runs.
    args.Push("--user-data-dir=" + (folder / "chromium-perfil").string());
    const TJson options = TJson::Object({{"binary", "/usr/bin/chromium"}, {"args", args}});
    // W3C new-session body: capabilities.alwaysMatch carrying the browser name and the Chromium
    // options.
    const TJson caps = TJson::Object(
        {{"capabilities", TJson::Object({{"alwaysMatch", TJson::Object({{"browserName", "chrome"},
                                                                        {"goog:chromeOptions", options}})}})}});
    const TReply r = client_->Post("/session", caps);
    const TJson* value = r.body.Find("value");
    const TJson* id = value ? value->Find("sessionId") : nullptr;
    if (r.status != 200 || !id) {
      throw std::runtime_error("chromedriver não abriu o Chromium: " + WriteJson(r.body));
    }
    // Prefix for every later call, in the form /session/<id>.
    session_ = "/session/" + id->String();
  }

  // Not run when the constructor throws; in that case driver_'s own destructor kills chromedriver.
  ~TBrowser() {
    if (!session_.empty()) client_->Send("DELETE", session_);
    // A chromedriver still running after 5 s is killed when driver_ is destroyed.
    driver_->Signal(SIGTERM);
    driver_->Wait(std::chrono::seconds(5));
  }

  void Open(const std::string& url) { Call("POST", "/url", TJson::Object({{"url", url}})); }

  // The element is looked up again on each call, so a page that re-rendered still gets its current
  // node.
  void Click(const std::string& css) { Call("POST", "/element/" + Element(css) + "/click", TJson::Object()); }

  std::string Text(const std::string& css) { return Call("GET", "/element/" + Element(css) + "/text").String(); }

  // Waits until the element's text contains `part`; the last text seen either way.
  std::string WaitForText(const std::string& css, const std::string& part,
                          std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The text is read at least once, even with a zero limit.
    std::string text = Text(css);
    while (text.find(part) == std::string::npos && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      text = Text(css);
    }
    return text;
  }

  // The page as a PNG, base64-encoded.
  std::string ScreenshotBase64() { return Call("GET", "/screenshot").String(); }

 private:
  TJson Call(const std::string& method, const std::string& path, const TJson& body = TJson()) {
    // A null body goes out as an empty string, as GET and DELETE need.
    const TReply r = client_->Send(method, session_ + path, body.IsNull() ? "" : WriteJson(body));
    const TJson* value = r.body.Find("value");
    // Any status other than 200, or a reply without "value", throws with the method, path and
    // reply.
    if (r.status != 200 || !value) {
      throw std::runtime_error("WebDriver " + method + " " + path + ": " + WriteJson(r.body));
    }
    return *value;
  }

  std::string Element(const std::string& css) {
    const TJson found =
        Call("POST", "/element", TJson::Object({{"using", "css selector"}, {"value", css}}));
    // The reply's value is an object whose first member holds the element id.
    return found.Members().front().second.String();
  }

  // driver_ is declared first, so it is destroyed last, after client_.
  std::unique_ptr<TProgram> driver_;
  std::unique_ptr<THttpClient> client_;
  std::string session_;
};

}  // namespace dovra::service::test
