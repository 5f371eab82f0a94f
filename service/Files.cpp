/*
 * Gives the default ini, token and data paths, loads or creates the access token file, and takes
 * an exclusive lock on the queue folder. A token is 32 random bytes written as 64 hex digits.
 * LoadOrCreateToken reads an existing file first and creates one only when there is none, so
 * restarts keep the same token. TFolderLock holds a non-blocking flock while its descriptor stays
 * open.
 */
#include <dovrapos/service/Files.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include <dovrapos/engine/PdvPlaces.h>
#include <dovrapos/util/DovraErrors.h>
#include <dovrapos/util/TextFit.h>
#include <dovrapos/util/UserFolders.h>

namespace dovra::service {

namespace {

constexpr std::size_t kTokenBytes = 32;
constexpr std::size_t kLongestTokenFile = 4096;

std::string NewToken() {
  unsigned char bytes[kTokenBytes];
  std::size_t got = 0;
  // getrandom may fill fewer bytes than asked or be interrupted. The loop retries on EINTR and
  // keeps filling until all 32 bytes are in, and raises on any other error or a zero return.
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) RaiseFileError("EFCreateError", "Não foi possível gerar o token", errno);
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  // Each byte becomes two lowercase hex digits, high nibble first, so 0xA7 gives "a7".
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

// The token of an existing file; nothing when there is no file.
std::optional<std::string> ReadToken(const std::string& path) {
  // O_NOFOLLOW refuses a symlink at the path, and O_NONBLOCK keeps a FIFO there from blocking the
  // open. The fstat check then rejects anything that is not a regular file or is larger than 4096
  // bytes.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.Valid()) {
    if (errno == ENOENT) return std::nullopt;
    RaiseFileError("EFOpenError", "Não foi possível ler o token " + path, errno);
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::size_t>(st.st_size) > kLongestTokenFile) {
    throw EFileError("EFOpenError", "O token " + path + " não é um arquivo de token");
  }
  // A token open to group or others is narrowed to 0600, but only when the current user owns the
  // file.
  if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid()) ::fchmod(fd.Get(), 0600);
  std::string text;
  if (!ReadAll(fd.Get(), text)) RaiseFileError("EReadError", "Não foi possível ler o token " + path, errno);
  // Surrounding blanks such as the trailing newline are dropped. A file holding only blanks is an
  // error rather than an empty token.
  std::string token(TrimBlanks(text));
  if (token.empty()) throw EFileError("EReadError", "O arquivo de token " + path + " está vazio");
  return token;
}

}  // namespace

std::string DefaultPdvIniPath() { return FindPdvPlaces().IniFileToRead(); }

std::string DefaultTokenPath() { return UserConfigFolder() + "/dovrapos/token"; }

std::string DefaultDataFolder() { return UserStateFolder() + "/dovrapos"; }

std::string LoadOrCreateToken(const std::string& path) {
  if (std::optional<std::string> token = ReadToken(path)) return *token;
  MakeFolders(FolderOf(path));
  // Written whole under a temporary name, then linked into place: whoever reads the file sees
  // a whole token, and of two first starts at once the second one takes the first one's.
  std::string temporary = path + ".XXXXXX";
  FileDescriptor fd(::mkstemp(temporary.data()));
  if (!fd.Valid()) RaiseFileError("EFCreateError", "Não foi possível criar o token " + path, errno);
  const std::string token = NewToken();
  const bool written = ::fchmod(fd.Get(), 0600) == 0 && WriteAll(fd.Get(), token + "\n") &&
                       ::fsync(fd.Get()) == 0 && fd.Close() == 0;
  // errno is saved at once because link and unlink below overwrite it.
  const int err = errno;
  // link fails with EEXIST when another process put its token in place first. That is accepted,
  // and the file is read back below, so both processes end with the same token.
  const bool linked = written && ::link(temporary.c_str(), path.c_str()) == 0;
  const int linkErr = errno;
  ::unlink(temporary.c_str());
  if (!written) RaiseFileError("EWriteError", "Não foi possível gravar o token " + path, err);
  if (!linked && linkErr != EEXIST) {
    RaiseFileError("EFCreateError", "Não foi possível criar o token " + path, linkErr);
  }
  if (std::optional<std::string> stored = ReadToken(path)) return *stored;
  throw EFileError("EFOpenError", "O token " + path + " sumiu");
}

TFolderLock::TFolderLock(const std::string& path)
    : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
  if (!fd_.Valid()) RaiseFileError("EFOpenError", "Não foi possível abrir " + path, errno);
  // LOCK_NB makes a second holder fail at once with EWOULDBLOCK instead of waiting, and that case
  // is reported as another server using the queue.
  if (::flock(fd_.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      throw EFileError("EFOpenError", "Outro \"dovrapos servir\" já usa a fila em " + FolderOf(path));
    }
    RaiseFileError("EFOpenError", "Não foi possível travar " + path, errno);
  }
}

}  // namespace dovra::service
