// The user's own folders for settings and state, by the XDG base directory rules.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace dovra {

// Looks up an environment variable; nothing when it is not set.
using TEnvironment = std::function<std::optional<std::string>(const std::string& name)>;
// The process's own environment.
std::optional<std::string> ProcessEnvironment(const std::string& name);

// $XDG_CONFIG_HOME, or ~/.config when it is unset or not an absolute path.
std::string UserConfigFolder(const TEnvironment& env = ProcessEnvironment);
// $XDG_STATE_HOME, or ~/.local/state.
std::string UserStateFolder(const TEnvironment& env = ProcessEnvironment);
// ~ is $HOME when it is an absolute path, else the account's home folder. Without either,
// both raise EFileError naming the variables.

// Creates the folder and any missing parents, new ones readable by the user only. Raises
// EFileError naming the folder.
void MakeFolders(const std::string& path);

// The folder part of `path`: what comes before its last "/" ("/" for "/x", "." for a bare name).
std::string FolderOf(const std::string& path);

}  // namespace dovra
