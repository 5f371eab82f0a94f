#include "emulator/transcript/TranscriptWriter.h"

#include <filesystem>
#include <stdexcept>

#include "emulator/transcript/ReceiptFiles.h"
#include <dovrapos/receipt/Transcript.h>
#include <dovrapos/util/AtomicFile.h>

namespace dovra::emulator {

std::string TTranscriptWriter::Write(const receipt::TReceipt& receipt) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir_, ec);
  const std::string path = (fs::path(dir_) / (ReceiptBaseName(receipt.number) + ".txt")).string();
  // Readers never see a half-written transcript, and no link planted in the folder is followed.
  if (!ReplaceFileAtomically(path, receipt::TranscriptText(receipt))) {
    throw std::runtime_error("não foi possível gravar " + path);
  }
  return path;
}

}  // namespace dovra::emulator
