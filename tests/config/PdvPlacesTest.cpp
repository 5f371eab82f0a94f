// Where Pdv.ini and the logs live: beside a portable copy, in the user's folders for an
// installed program, starting from the system-wide file.
#include <dovrapos/engine/PdvPlaces.h>

#include <gtest/gtest.h>

#include <map>

#include <dovrapos/engine/DovraPosPrinter.h>
#include "tests/support/TempFolder.h"

namespace dovra {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Builds a TEnvironment from a fixed map. A name missing from the map gives nullopt, which differs
// from a name present with an empty value such as XDG_STATE_HOME "". The map is captured by value,
// so the lookup outlives the argument.
TEnvironment Environment(std::map<std::string, std::string> variables) {
  return [variables](const std::string& name) -> std::optional<std::string> {
    const auto it = variables.find(name);
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
}

TEST(PdvPlaces, PortableCopyOrInstalledProgram) {
  TempFolder dir;
  const std::string home = dir.File("home");
  struct Case {
    const char* what;
    std::string programFolder;
    std::map<std::string, std::string> environment;
    std::string iniFile;
    std::string logFolder;
  };
  // A program folder the user may write makes a portable copy: both the ini and the logs live in
  // it. /usr/bin, with or without a trailing slash, counts as installed. XDG folders are used only
  // when absolute; a relative or empty one falls back to HOME/.config and HOME/.local/state. The
  // log folder always ends in a slash.
  const std::vector<Case> cases = {
      {"a folder the user may write: a portable copy", dir.File("pdv"), {{"HOME", home}},
       dir.File("pdv/Pdv.ini"), dir.File("pdv/")},
      {"a system folder, even when root may write it", "/usr/bin", {{"HOME", home}},
       home + "/.config/dovrapos/Pdv.ini", home + "/.local/state/dovrapos/"},
      {"the XDG folders", "/usr/bin/",
       {{"HOME", home}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_STATE_HOME", "/st"}},
       "/cfg/dovrapos/Pdv.ini", "/st/dovrapos/"},
      {"relative XDG folders do not count", "/usr/bin",
       {{"HOME", home}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_STATE_HOME", ""}},
       home + "/.config/dovrapos/Pdv.ini", home + "/.local/state/dovrapos/"},
  };
  // The portable case needs its folder to exist before FindPdvPlaces looks at it.
  std::filesystem::create_directory(dir.File("pdv"));
  for (const Case& c : cases) {
    const TPdvPlaces places =
        FindPdvPlaces({c.programFolder, "/nonexistent", Environment(c.environment)});
    EXPECT_EQ(places.iniFile, c.iniFile) << c.what;
    EXPECT_EQ(places.logFolder, c.logFolder) << c.what;
    EXPECT_EQ(places.LogFile("pdv.log"), c.logFolder + "pdv.log") << c.what;
    EXPECT_EQ(places.LogFile("/var/log/pdv.log"), "/var/log/pdv.log") << c.what;
    EXPECT_EQ(places.IniFileToRead(), c.iniFile) << c.what;
  }
}

TEST(PdvPlaces, AnInstalledProgramStartsFromTheSystemWideFileUntilTheUserHasOne) {
  TempFolder dir;
  const TEnvironment env = Environment({{"XDG_CONFIG_HOME", dir.File("cfg")}});
  WriteFile(dir.File("Pdv.ini"), "[PosPrinter]\nColunas=42\n");
  const TPdvPlaces installed = FindPdvPlaces({"/usr/bin", dir.File(""), env});
  EXPECT_EQ(installed.systemIniFile, dir.File("Pdv.ini"));
  EXPECT_EQ(installed.IniFileToRead(), dir.File("Pdv.ini"));

  // MakeIniFolder creates the folder of iniFile under XDG_CONFIG_HOME, which the WriteFile below
  // needs. Once that file exists, even empty, it is read instead of the system-wide one.
  installed.MakeIniFolder();
  WriteFile(installed.iniFile, "");
  EXPECT_EQ(installed.IniFileToRead(), installed.iniFile);

  // A portable copy keeps to its own folder.
  std::filesystem::create_directory(dir.File("pdv"));
  // The system-wide file still exists here, yet a portable copy reads only the file in its own
  // folder.
  const TPdvPlaces portable = FindPdvPlaces({dir.File("pdv"), dir.File(""), env});
  EXPECT_EQ(portable.IniFileToRead(), dir.File("pdv/Pdv.ini"));
}

// A log named in Pdv.ini without a folder is written in the log folder, made when missing.
TEST(PdvPlaces, TheLogOfAPdvIniIsWrittenInTheLogFolder) {
  TempFolder dir;
  const TPdvPlaces places = FindPdvPlaces(
      {"/usr/bin", "/nonexistent", Environment({{"XDG_STATE_HOME", dir.File("state")}})});
  const std::string ini = dir.File("Pdv.ini");
  WriteFile(ini, "[PosPrinter]\nModelo=0\nPorta=FILE:" + dir.File("out.txt") + "\nArqLog=pdv.log\n");

  TDovraPosPrinter printer;
  ApplyPdvIniFile(ini, printer, places);
  // The bare name pdv.log becomes state/dovrapos/pdv.log. That folder did not exist beforehand,
  // and printing must create it and write the receipt text into it.
  EXPECT_EQ(printer.ArqLOG(), dir.File("state/dovrapos/pdv.log"));
  printer.Ativar();
  printer.Imprimir("cupom", false, true, true, 1);
  printer.Desativar();
  EXPECT_NE(ReadFile(dir.File("state/dovrapos/pdv.log")).find("cupom"), std::string::npos);

  // Unlike LoadPdvIni on a missing path, ApplyPdvIniFile throws EFileError for a file that does
  // not exist.
  EXPECT_THROW(ApplyPdvIniFile(dir.File("nenhum.ini"), printer, places), EFileError);
}

}  // namespace
}  // namespace dovra
