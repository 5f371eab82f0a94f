// Where Pdv.ini and the printer's log files live.
//
// A copy of the program in a folder its user may write (unpacked somewhere, a portable copy)
// keeps both beside the program. An installed program keeps each user's Pdv.ini in
// $XDG_CONFIG_HOME/dovrapos/ (~/.config/dovrapos/), starts from the system-wide
// /etc/dovrapos/Pdv.ini that an installer may leave while the user has none yet, and writes a
// log file named without a folder into $XDG_STATE_HOME/dovrapos/ (~/.local/state/dovrapos/).
// The configurator, dovrapos and dovrapos servir all find their Pdv.ini here.
#pragma once

#include <string>

#include <dovrapos/util/UserFolders.h>

namespace dovra {

class TDovraPosPrinter;

// The folder of the settings an installer leaves for every account.
inline constexpr const char* kSystemPdvFolder = "/etc/dovrapos";

// What the places depend on; tests replace it.
struct TPdvSurroundings {
  // The running program's folder; empty: the folder of the running executable.
  std::string programFolder;
  // The folder of the system-wide Pdv.ini.
  std::string systemFolder = kSystemPdvFolder;
  TEnvironment environment = ProcessEnvironment;
};

struct TPdvPlaces {
  // The program's folder is its own (writable, not a system folder such as /usr/bin).
  bool portable = false;
  // Folders end in "/".
  std::string programFolder;
  // The Pdv.ini read and written (empty for an installed program run by an account without a
  // home folder).
  std::string iniFile;
  // The system-wide Pdv.ini (read only).
  std::string systemIniFile;
  // Where a log file named without a folder goes.
  std::string logFolder;

  // The file the settings are read from: iniFile when it exists, otherwise the system-wide
  // file when that exists (an installed program's first start), otherwise iniFile (which does
  // not exist: the defaults hold).
  std::string IniFileToRead() const;
  // A log file's path: a name with a "/" as it is, any other name in logFolder (an empty name
  // is the folder itself).
  std::string LogFile(const std::string& name) const;
  // The folders of iniFile and of the logs, created when missing (an installed program's
  // first save, its first log). Raise EFileError.
  void MakeIniFolder() const;
  void MakeLogFolder() const;
  // LogFile(name), its folder created when it is the log folder. Never fails: a folder that
  // cannot be made leaves the log unwritten, as the log writer does with any failure.
  std::string PrepareLogFile(const std::string& name) const;
};

TPdvPlaces FindPdvPlaces(const TPdvSurroundings& surroundings = {});

// The settings of an existing Pdv.ini applied to the printer as dovrapos and the print service
// apply them: the printer's values stand for missing keys, and a log named without a folder
// goes to the log folder of `places`. Raises EFileError ("Arquivo de configuração não
// encontrado: ...") when `path` is not a regular file; errors of the printer propagate.
void ApplyPdvIniFile(const std::string& path, TDovraPosPrinter& printer, const TPdvPlaces& places);

// The folder of the running executable, with its trailing "/".
std::string RunningProgramFolder();

}  // namespace dovra
