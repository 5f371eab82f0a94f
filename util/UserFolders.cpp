/*
 * Finds the user's config and state folders from the XDG variables, falling back to HOME and then
 * to the home folder in the account database, and creates folder chains. Lookups go through a
 * TEnvironment callable; ProcessEnvironment is the one that reads the real process environment.
 */
#include <dovrapos/util/UserFolders.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <dovrapos/util/DovraErrors.h>
#include <dovrapos/util/FileDescriptor.h>

namespace dovra {
namespace {

// A relative value counts as unset.
bool Absolute(const std::optional<std::string>& path) { return path && path->starts_with('/'); }

std::optional<std::string> AccountHome() {
  // getpwuid_r fails when the entry does not fit this buffer, and that case also gives no result.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir || found->pw_dir[0] != '/')
    return std::nullopt;
  return std::string(found->pw_dir);
}

std::string XdgFolder(const TEnvironment& env, const char* variable, const char* inHome) {
  if (std::optional<std::string> value = env(variable); Absolute(value)) return *value;
  std::optional<std::string> home = env("HOME");
  if (!Absolute(home)) home = AccountHome();
  if (!home) {
    throw EFileError("EFOpenError", std::string("Nem ") + variable +
                                        " nem HOME estão definidos: não há pasta do usuário");
  }
  // Example: XDG_CONFIG_HOME unset and HOME "/home/u" give "/home/u/.config".
  return *home + "/" + inHome;
}

}  // namespace

// "a/b" gives "a", "/x" gives "/", and "x" gives ".".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> ProcessEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string UserConfigFolder(const TEnvironment& env) {
  return XdgFolder(env, "XDG_CONFIG_HOME", ".config");
}

std::string UserStateFolder(const TEnvironment& env) {
  return XdgFolder(env, "XDG_STATE_HOME", ".local/state");
}

void MakeFolders(const std::string& path) {
  if (path.empty()) return;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return;
    throw EFileError("EFCreateError", "Não é uma pasta: " + path);
  }
  const std::string parent = FolderOf(path);
  // Parents are made first. The recursion stops at "/" or ".", whose FolderOf is itself.
  if (parent != path) MakeFolders(parent);
  // EEXIST is accepted in case the folder appeared between stat and mkdir. Mode 0700 applies only
  // to folders created here.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    RaiseFileError("EFCreateError", "Não foi possível criar a pasta " + path, errno);
  }
}

}  // namespace dovra
