// Ports that are paths: exists (and the USB printer driver), permission, not held by another
// program.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Accounts.h"
#include "Checks.h"
#include <dovrapos/util/FileDescriptor.h>
#include <dovrapos/util/UserFolders.h>

namespace dovra::diagnosis {
namespace {

// Keeps the permission and special bits and prints them as four octal digits; for example, a
// device with mode 020660 gives "0660". The eight-byte buffer holds the longest result, "7777",
// with its terminator.
std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// /dev/usb/lpN, or the stable name the package's udev rule gives the first one.
bool IsUsbPrinter(const std::string& path) {
  // A substring test, so /dev/usb/lp0 matches, and so does the same node under a replaced dev
  // root.
  return path.find("/usb/lp") != std::string::npos || path.ends_with("/impressora-pdv");
}

// /dev/usb/lp* present, in order.
std::vector<std::string> UsbPrinters(const TSystemRoots& roots) {
  std::vector<std::string> found;
  std::error_code ec;
  // The error_code overload ends the loop quietly when the usb folder is missing, leaving the list
  // empty; rfind at position 0 is a prefix test on the file name.
  for (const auto& entry : std::filesystem::directory_iterator(roots.dev + "/usb", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("lp", 0) == 0) found.push_back(entry.path().string());
  }
  // Sorting is by text, so lp10 comes before lp2.
  std::sort(found.begin(), found.end());
  return found;
}

bool UsblpLoaded(const TSystemRoots& roots) {
  std::error_code ec;
  // A usblp folder in the sys module tree counts first. Otherwise a line of the proc modules list
  // must begin with "usblp ", and the space keeps longer module names that share the prefix from
  // matching.
  if (std::filesystem::exists(roots.sys + "/module/usblp", ec)) return true;
  std::ifstream modules(roots.proc + "/modules");
  for (std::string line; std::getline(modules, line);)
    if (line.rfind("usblp ", 0) == 0) return true;
  return false;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// Why a USB printer's device is missing.
std::string MissingUsbPrinter(const TSystemRoots& roots) {
  // The hints go from the most basic cause up: no driver, then no printer attached, then a wrong
  // name while other printers are present.
  if (!UsblpLoaded(roots))
    return "não existe, e o driver de impressoras USB (usblp) não está carregado: carregue-o com "
           "\"sudo modprobe usblp\" (e tire-o da lista negra em /etc/modprobe.d, se estiver lá), "
           "depois ligue a impressora e confira o cabo";
  const std::vector<std::string> present = UsbPrinters(roots);
  if (present.empty())
    return "não existe: nenhuma impressora USB conectada (o driver usblp está carregado); ligue a "
           "impressora e confira o cabo";
  return "não existe; impressoras USB presentes: " + Joined(present) + " (use uma delas em --porta)";
}

// The group to suggest for a device that gives its group no access ("lp" for printers,
// "dialout" for serial lines).
std::string UsualGroupOf(const std::string& path) {
  // The "/lp" test runs first, so /dev/usb/lp0 gets "lp", /dev/ttyUSB0 gets "dialout", and
  // anything else gets no suggestion.
  if (path.find("/lp") != std::string::npos) return "lp";
  if (path.find("/tty") != std::string::npos) return "dialout";
  return "";
}

// What to do when this user may not use `path` (whose state is `st`).
std::string NoPermission(const std::string& path, const struct stat& st, const char* access) {
  const std::string user = UserName();
  const std::string group = GroupName(st.st_gid);
  std::string text = std::string("sem permissão de ") + access + " (dono " +
                     (st.st_uid == 0 ? std::string("root") : std::to_string(st.st_uid)) +
                     ", grupo " + group + ", modo " + Octal(st.st_mode) + ")";
  // The group counts as usable only when its write bit is set and it is not group 0; only then is
  // joining that group suggested.
  const bool groupMayUse = (st.st_mode & 020) != 0 && st.st_gid != 0;
  // The account is listed in the group by the databases, but the running process lacks the group.
  // The session predates the change, so a new login or newgrp is suggested rather than usermod.
  if (groupMayUse && AccountInGroup(user, st.st_gid) && !ProcessHasGroup(st.st_gid))
    return text + ": " + user + " já está no grupo " + group +
           ", mas esta sessão começou antes; saia e entre de novo na sessão (ou use \"newgrp " +
           group + "\")";
  if (groupMayUse)
    return text + ": entre no grupo " + group + " (\"sudo usermod -aG " + group + " " + user +
           "\") e abra a sessão de novo";
  // When the group may not use the node, a USB printer gets the udev remedy before the generic
  // group suggestion is considered.
  const std::string usual = UsualGroupOf(path);
  if (IsUsbPrinter(path))
    return text + ": o grupo não pode usá-la; instale a regra do udev do pacote dovrapos (grupo lp, "
                  "modo 0660), reconecte a impressora e entre no grupo lp";
  if (!usual.empty())
    return text + ": dê acesso ao grupo " + usual + " (\"sudo chgrp " + usual + " " + path +
           "\" e \"sudo chmod g+rw " + path + "\") e entre nele";
  return text + ": peça ao administrador acesso a " + path;
}

// Programs known to take ports, with what to do about them.
struct TKnownHolder {
  const char* program;
  const char* remedy;
};
// Matched against the exact process name read from comm, so a program under any other name gets no
// remedy.
constexpr TKnownHolder kKnownHolders[] = {
    {"cupsd", "o CUPS imprime nela: imprima pela fila do CUPS (--porta RAW:fila) ou remova a fila "
              "(\"sudo lpadmin -x fila\")"},
    {"ModemManager", "o ModemManager testa portas seriais: \"sudo systemctl disable --now "
                     "ModemManager\""},
    {"brltty", "o brltty toma adaptadores USB-serial: \"sudo apt remove brltty\""},
};

// The first line of the process's comm file, or an empty name when it cannot be read.
std::string ProgramOf(const std::string& procFolder) {
  std::ifstream comm(procFolder + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// Other processes that hold `path` open (those this user may look at).
std::vector<std::pair<long, std::string>> Holders(const std::string& path, const TSystemRoots& roots) {
  std::vector<std::pair<long, std::string>> holders;
  std::error_code ec;
  // Resolving symlinks lets an alias such as a udev link match the real node that the fd links
  // point at. A path that cannot be resolved gives no holders.
  const std::filesystem::path target = std::filesystem::canonical(path, ec);
  if (ec) return holders;
  // CheckNode still has its own probe descriptor in scope on the node while this runs, so the
  // current process is skipped; otherwise it would list itself.
  const long self = static_cast<long>(::getpid());
  for (const auto& process : std::filesystem::directory_iterator(roots.proc, ec)) {
    const std::string name = process.path().filename().string();
    // Only all-digit entries of the proc folder are processes.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::stol(name);
    if (pid == self) continue;
    std::error_code fdError;
    // Processes whose fd folder this user may not read fail with fdError and are passed over
    // silently. The break records each process once, even if it holds several descriptors on the
    // node.
    for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", fdError)) {
      std::error_code linkError;
      if (std::filesystem::read_symlink(fd.path(), linkError) == target) {
        holders.emplace_back(pid, ProgramOf(process.path().string()));
        break;
      }
    }
  }
  return holders;
}

std::string Busy(const std::string& path, const std::vector<std::pair<long, std::string>>& holders) {
  // No holder was found although the check is failing, so the owner is hidden from this user, and
  // fuser under sudo is suggested.
  if (holders.empty())
    return "ocupada: outro programa a abriu com exclusividade; veja qual com \"sudo fuser -v " + path +
           "\" e feche-o";
  std::string who, remedies;
  for (const auto& [pid, program] : holders) {
    who += (who.empty() ? "" : ", ") + program + " (PID " + std::to_string(pid) + ")";
    // Each known remedy is appended once, even when several holders run the same program.
    for (const TKnownHolder& known : kKnownHolders)
      if (program == known.program && remedies.find(known.remedy) == std::string::npos)
        remedies += std::string("; ") + known.remedy;
  }
  return "em uso por " + who + ": feche-o antes de imprimir" + remedies;
}

}  // namespace

bool CheckNode(TChecks& checks, const std::string& path, bool writeOnly,
               const TSystemRoots& roots) {
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (writeOnly) {
    // A file port: the file is created (emptied) at activation, in a folder that must exist.
    const std::string folder = FolderOf(path);
    struct stat folderSt {};
    // A missing file port is judged by its folder. The folder must exist as a directory and allow
    // writing and searching, which creating the file needs.
    if (!exists) {
      if (::stat(folder.c_str(), &folderSt) != 0 || !S_ISDIR(folderSt.st_mode))
        return Add(checks, "pasta " + folder, "não existe: crie-a ou escolha outro arquivo");
      if (!Add(checks, "pasta " + folder))
        return false;
      return Add(checks, "permissão de escrita na pasta " + folder,
                 ::access(folder.c_str(), W_OK | X_OK) == 0 ? "" : NoPermission(folder, folderSt, "escrita"));
    }
    // An existing file port must not be a directory; otherwise only write permission is checked,
    // because the port is only written.
    if (S_ISDIR(st.st_mode)) return Add(checks, "arquivo " + path, "é uma pasta: informe um arquivo");
    Add(checks, "arquivo " + path);
    return Add(checks, "permissão de escrita em " + path,
               ::access(path.c_str(), W_OK) == 0 ? "" : NoPermission(path, st, "escrita"));
  }

  if (!exists)
    return Add(checks, "porta " + path,
               IsUsbPrinter(path) ? MissingUsbPrinter(roots)
                                  : std::string("não existe: confira o nome e se o dispositivo está "
                                                "conectado (dovrapos portas lista as portas)"));
  Add(checks, "porta " + path);
  if (!Add(checks, "permissão de leitura e escrita em " + path,
           ::access(path.c_str(), R_OK | W_OK) == 0 ? "" : NoPermission(path, st, "leitura e escrita")))
    return false;
  // A regular file passes here, so the open test below applies only to devices.
  if (S_ISREG(st.st_mode)) return true;

  // A device another program holds: usblp takes one user at a time, and a serial line opened
  // with TIOCEXCL refuses everybody else (EBUSY).
  const FileDescriptor fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  // errno is taken at once, before Holders makes more system calls that could change it.
  // O_NONBLOCK keeps the open of a serial line from waiting, and O_NOCTTY keeps the line from
  // becoming this process's controlling terminal.
  const int err = fd.Valid() ? 0 : errno;
  const auto holders = Holders(path, roots);
  // Holders found by the fd scan fail the check even when this open itself succeeded.
  if (err == EBUSY || !holders.empty()) return Add(checks, path + " livre", Busy(path, holders));
  // ENXIO and ENODEV mean the node exists but there is no device behind it.
  if (err == ENXIO || err == ENODEV)
    return Add(checks, path + " livre",
               "não há dispositivo por trás de " + path +
                   " (porta serial sem placa, impressora desligada ou desconectada)");
  // Any other open error is reported with its system text.
  if (err != 0) return Add(checks, path + " livre", "não abre: " + SystemReason(err));
  return Add(checks, path + " livre");
}

}  // namespace dovra::diagnosis
