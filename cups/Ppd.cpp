/*
 * Writes the PPD of a DovraPos queue for one model. It gives a fixed header, a single 80 mm roll
 * size, and one UI option for each queue option. Each option's default is taken from settings that
 * have only Modelo set to that model. The cupsFilter2 line sends kTextoComTags documents through
 * kFiltro as raw printer data. The filter later reads these same "*Default" lines back through
 * PpdDefaults.
 */
#include "cups/Ppd.h"

#include <sstream>

#include "cups/QueueOptions.h"

namespace dovra::cups {

namespace {

// A receipt roll has no pages; CUPS and print dialogs want one size all the same.
void WritePaper(std::ostream& out) {
  // Sizes are in points: 80 mm is 80 / 25.4 × 72 ≈ 227. The height is a fixed 842.
  out << "*OpenUI *PageSize/Papel: PickOne\n"
         "*OrderDependency: 10 AnySetup *PageSize\n"
         "*DefaultPageSize: Rolo80\n"
         "*PageSize Rolo80/Rolo de 80 mm: \"\"\n"
         "*CloseUI: *PageSize\n"
         "*OpenUI *PageRegion/Papel: PickOne\n"
         "*OrderDependency: 10 AnySetup *PageRegion\n"
         "*DefaultPageRegion: Rolo80\n"
         "*PageRegion Rolo80/Rolo de 80 mm: \"\"\n"
         "*CloseUI: *PageRegion\n"
         "*DefaultImageableArea: Rolo80\n"
         "*ImageableArea Rolo80/Rolo de 80 mm: \"0 0 227 842\"\n"
         "*DefaultPaperDimension: Rolo80\n"
         "*PaperDimension Rolo80/Rolo de 80 mm: \"227 842\"\n";
}

void WriteOption(std::ostream& out, const TQueueOption& option, const PdvSettings& defaults) {
  const std::string& name = option.Name();
  // Boolean rows become Boolean UI options whose choices are labelled Sim for "True" and Nao for
  // any other. Every other kind is PickOne, labelled with the choice itself.
  const bool yesNo = option.Row().kind == TPdvSettingKind::Boolean;
  out << "*OpenUI *" << name << "/" << name << ": " << (yesNo ? "Boolean" : "PickOne") << "\n"
      << "*OrderDependency: 20 AnySetup *" << name << "\n"
      << "*Default" << name << ": " << option.ChoiceOf(defaults) << "\n";
  for (const std::string& choice : option.Choices()) {
    const std::string label = !yesNo ? choice : choice == "True" ? "Sim" : "Nao";
    out << "*" << name << " " << choice << "/" << label << ": \"\"\n";
  }
  out << "*CloseUI: *" << name << "\n";
}

}  // namespace

std::string PpdOf(TDovraPosPrinterModelo modelo, const std::string& version) {
  const std::string model = NameOf(modelo);
  std::ostringstream out;
  out << "*PPD-Adobe: \"4.3\"\n"
         "*% DovraPos: texto com tags traduzido para o modelo " << model << "\n"
         "*FormatVersion: \"4.3\"\n"
         "*FileVersion: \"" << version << "\"\n"
         "*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n"
         "*PCFileName: \"DOVRA" << static_cast<int>(modelo) << ".PPD\"\n"
         "*Manufacturer: \"DovraPos\"\n"
         "*Product: \"(DovraPos " << model << ")\"\n"
         "*ModelName: \"DovraPos " << model << "\"\n"
         "*ShortNickName: \"DovraPos " << model << "\"\n"
         "*NickName: \"DovraPos " << model << ", texto com tags\"\n"
         "*PSVersion: \"(3010.000) 0\"\n"
         "*LanguageLevel: \"3\"\n"
         "*ColorDevice: False\n"
         "*DefaultColorSpace: Gray\n"
         "*FileSystem: False\n"
         "*Throughput: \"1\"\n"
         "*TTRasterizer: Type42\n"
         "*cupsVersion: 2.4\n"
         "*cupsFilter2: \"" << kTextoComTags << " application/vnd.cups-raw 0 " << kFiltro << "\"\n";
  WritePaper(out);
  // Only the model is set, so each option's default is the one the settings give for that model.
  PdvSettings defaults;
  PdvSettingOf("Modelo").SetNumber(defaults, modelo);
  out << "*OpenGroup: DovraPos/DovraPos\n";
  for (const TQueueOption& option : QueueOptions()) WriteOption(out, option, defaults);
  out << "*CloseGroup: DovraPos\n"
         "*% fim de " << model << ".ppd\n";
  return out.str();
}

}  // namespace dovra::cups
