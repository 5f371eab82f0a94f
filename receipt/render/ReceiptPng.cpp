#include <dovrapos/receipt/ReceiptPng.h>

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <dovrapos/receipt/ReceiptRenderer.h>
#include <dovrapos/util/AtomicFile.h>

namespace dovra::receipt {

struct TRenderSession::TImpl {
  // QGuiApplication keeps references to argc and argv for its whole life.
  int argc = 3;
  char name[24] = "pdv-impressora-virtual";
  char option[10] = "-platform";
  char platform[10] = "offscreen";
  char* argv[4] = {name, option, platform, nullptr};
  std::unique_ptr<QGuiApplication> app;
};

TRenderSession::TRenderSession() : impl_(std::make_unique<TImpl>()) {
  if (QCoreApplication::instance()) return;
  // The program's standard error is for its own complaints: Qt's notes about its
  // surroundings (no XDG_RUNTIME_DIR, ...) stay out of it, its serious errors do not.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
      std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  });
  impl_->app = std::make_unique<QGuiApplication>(impl_->argc, impl_->argv);
}

TRenderSession::~TRenderSession() = default;

std::string PngPathFor(const std::string& transcriptPath) {
  return std::filesystem::path(transcriptPath).replace_extension(".png").string();
}

void WriteReceiptPng(const TReceipt& receipt, const std::string& path) {
  const QImage picture = RenderReceipt(receipt);
  QByteArray png;
  QBuffer buffer(&png);
  const bool encoded = !picture.isNull() && buffer.open(QIODevice::WriteOnly) &&
                       picture.save(&buffer, "PNG");
  if (!encoded || !ReplaceFileAtomically(path, std::string_view(png.constData(),
                                                                static_cast<std::size_t>(png.size())))) {
    throw std::runtime_error("não foi possível gravar " + path);
  }
}

}  // namespace dovra::receipt
