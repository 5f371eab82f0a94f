// Where the service keeps its files, the token file and the lock that keeps a second service
// off the same queue.
#pragma once

#include <string>

#include <dovrapos/util/FileDescriptor.h>
#include <dovrapos/util/UserFolders.h>  // MakeFolders

namespace dovra::service {

// The Pdv.ini read when --config is not given: the one dovrapos and the configurator use
// (FindPdvPlaces, PdvPlaces.h).
std::string DefaultPdvIniPath();
// The token file without --dados: $XDG_CONFIG_HOME/dovrapos/token (~/.config/dovrapos/token).
std::string DefaultTokenPath();
// The folder of the queue without --dados: $XDG_STATE_HOME/dovrapos (~/.local/state/dovrapos).
std::string DefaultDataFolder();

// The token in the file at `path` (without surrounding blanks). At first use the file is
// created with a new random token, readable and writable by its owner only; an existing file
// that others may read is made private. Raises EFileError when the file cannot be read or
// written, is not a regular file, or holds no token.
std::string LoadOrCreateToken(const std::string& path);

// Holds an exclusive lock on the file at `path` (created when missing) for its lifetime.
// Raises EFileError when another process holds it.
class TFolderLock {
 public:
  explicit TFolderLock(const std::string& path);

 private:
  FileDescriptor fd_;
};

}  // namespace dovra::service
