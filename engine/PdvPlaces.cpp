/*
 * Works out where the ini file and the logs live, and loads an ini file onto a printer.
 * FindPdvPlaces takes the given program folder, or the running executable's folder, and calls the
 * setup portable when that folder is writable and is not a system program folder. A portable setup
 * keeps the ini file and the logs in that folder; any other setup uses the user's config and state
 * folders. IniFileToRead falls back to the system-wide file, and PrepareLogFile puts bare log
 * names under logFolder and creates that folder.
 */
#include <dovrapos/engine/PdvPlaces.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include <dovrapos/engine/PdvIni.h>

#ifndef DOVRA_INSTALL_BINDIR
#define DOVRA_INSTALL_BINDIR "/usr/bin"
#endif

namespace dovra {
namespace {

// Adds a trailing slash so that folder + name joins correctly; an empty folder becomes "/".
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// lstat does not follow links, so a dangling symlink still counts as existing.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// stat follows links, so a link to a regular file counts, while a directory or a missing target
// does not.
bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Folders that hold installed programs: root may write them, but they are never a program's
// own folder.
bool IsSystemProgramFolder(const std::string& folder) {
  // Built once, on the first call; the configured bindir may repeat a fixed entry, which does no
  // harm to a membership test.
  static const std::array<std::string, 5> kFolders = {
      WithSlash(DOVRA_INSTALL_BINDIR), "/usr/bin/", "/usr/local/bin/", "/bin/", "/usr/sbin/"};
  std::error_code ec;
  // Resolves links and ".." in the part of the path that exists, so "/usr/local/../bin" compares
  // equal to "/usr/bin/". On error only the literal comparison counts.
  const std::string real = WithSlash(std::filesystem::weakly_canonical(folder, ec).string());
  for (const std::string& system : kFolders)
    if (folder == system || (!ec && real == system)) return true;
  return false;
}

}  // namespace

// For example "/opt/pdv/bin/tool" gives "/opt/pdv/bin/"; where /proc cannot be read, this falls
// back to "./".
std::string RunningProgramFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  return WithSlash(exe.parent_path().string());
}

TPdvPlaces FindPdvPlaces(const TPdvSurroundings& surroundings) {
  TPdvPlaces places;
  places.programFolder = WithSlash(surroundings.programFolder.empty() ? RunningProgramFolder()
                                                                      : surroundings.programFolder);
  places.systemIniFile = WithSlash(surroundings.systemFolder) + kPdvIniFileName;
  // access tests the real user and group IDs, so a writable system folder such as /usr/bin under
  // root is still excluded.
  places.portable = ::access(places.programFolder.c_str(), W_OK) == 0 &&
                    !IsSystemProgramFolder(places.programFolder);
  if (places.portable) {
    places.iniFile = places.programFolder + kPdvIniFileName;
    places.logFolder = places.programFolder;
  } else {
    try {
      // If UserConfigFolder throws, both fields stay empty; if only UserStateFolder throws,
      // iniFile keeps its value.
      places.iniFile = UserConfigFolder(surroundings.environment) + "/dovrapos/" + kPdvIniFileName;
      places.logFolder = UserStateFolder(surroundings.environment) + "/dovrapos/";
    } catch (const EFileError&) {
      // An account without a home folder: no file of its own (saving says so), logs where
      // they are named.
    }
  }
  return places;
}

std::string TPdvPlaces::IniFileToRead() const {
  // Only a non-portable setup falls back, and only when no user file exists and the system file is
  // a regular file.
  if (!portable && !Exists(iniFile) && IsRegularFile(systemIniFile)) return systemIniFile;
  return iniFile;
}

std::string TPdvPlaces::LogFile(const std::string& name) const {
  // A name containing '/' is used as given; "pos.log" becomes logFolder + "pos.log". With an empty
  // logFolder the bare name stays relative to the working directory.
  return name.find('/') != std::string::npos ? name : logFolder + name;
}

void TPdvPlaces::MakeIniFolder() const { MakeFolders(FolderOf(iniFile)); }

void TPdvPlaces::MakeLogFolder() const { MakeFolders(logFolder); }

std::string TPdvPlaces::PrepareLogFile(const std::string& name) const {
  const std::string path = LogFile(name);
  // The folder is created only when LogFile added a prefix; a creation failure is ignored and the
  // path is still returned.
  if (path != name) {
    try {
      MakeLogFolder();
    } catch (const std::exception&) {
    }
  }
  return path;
}

void ApplyPdvIniFile(const std::string& path, TDovraPosPrinter& printer, const TPdvPlaces& places) {
  if (!IsRegularFile(path))
    throw EFileError("EFOpenError", "Arquivo de configuração não encontrado: " + path);
  PdvSettings settings = LoadPdvIni(path, DefaultsFrom(printer));
  // Resolved before ApplyToPrinter so the printer gets the full path; an empty ArqLog stays empty.
  if (!settings.ArqLog.empty()) settings.ArqLog = places.PrepareLogFile(settings.ArqLog);
  ApplyToPrinter(settings, printer);
}

}  // namespace dovra
