// Storing the shop's logo in the printer (GravarLogo, ApagarLogo).
#include <algorithm>

#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/image/PictureLoader.h>

namespace dovra {

// Throws when the dialect lacks either the store or the delete builder, so GravarLogo and
// ApagarLogo both fail before logging or sending anything.
const TDovraPosPictureCommands& TDovraPosPrinter::LogoStoreCommands() const {
  const TDovraPosPictureCommands& commands = dialect_->Pictures();
  if (commands.storeLogo == nullptr || commands.deleteLogo == nullptr)
    throw EPosPrinterException("O modelo " + dialect_->ModelName() +
                               " não grava logotipos na impressora");
  return commands;
}

void TDovraPosPrinter::SendLogoCommand(const std::string& bytes) {
  ActivateForSending();
  EnviarStringDevice(bytes);
}

void TDovraPosPrinter::GravarLogo(const std::string& arquivo) {
  const TDovraPosPictureCommands& commands = LogoStoreCommands();
  // Both key codes come from ConfigLogo, so they select the slot that the current configuration
  // names.
  const int kc1 = configLogo_.KeyCode1(), kc2 = configLogo_.KeyCode2();
  if (LogEnabled())
    WriteLogLine("GravarLogo(" + arquivo + ", KC1=" + std::to_string(kc1) +
                     ", KC2=" + std::to_string(kc2) + ")",
                 false, true);
  // Printed FatorX times as wide, the logo is stored at that fraction of the line.
  const int width = std::max(8, image::PaperWidthDots(colunasFonteNormal_) /
                                    std::max<int>(1, configLogo_.FatorX()));
  // Width is the paper's dots for the normal-font columns divided by FatorX, with FatorX below 1
  // counted as 1, and never under 8. If PaperWidthDots gives 576 and FatorX is 2, the picture
  // loads 288 dots wide.
  SendLogoCommand(commands.storeLogo(image::LoadPicture(arquivo, width), kc1, kc2));
}

void TDovraPosPrinter::ApagarLogo() {
  const TDovraPosPictureCommands& commands = LogoStoreCommands();
  const int kc1 = configLogo_.KeyCode1(), kc2 = configLogo_.KeyCode2();
  if (LogEnabled())
    WriteLogLine("ApagarLogo(KC1=" + std::to_string(kc1) + ", KC2=" + std::to_string(kc2) + ")",
                 false, true);
  // Deletion uses the same KC1/KC2 as storage, so it targets whatever slot those key codes
  // currently name.
  SendLogoCommand(commands.deleteLogo(kc1, kc2));
}

}  // namespace dovra
