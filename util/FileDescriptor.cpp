/*
 * FileDescriptor owns a POSIX descriptor, with -1 meaning none, and closes it on destruction or
 * move-assignment unless Release hands it over first. WriteAll and ReadAll loop over write and
 * read, retrying on EINTR and leaving errno set on failure. OutputFile opens its file on
 * construction and raises EFileError, with the system reason appended, for failed opens, writes
 * and closes.
 */
#include <dovrapos/util/FileDescriptor.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <dovrapos/util/DovraErrors.h>

namespace dovra {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    Close();
    // Release leaves other at -1, so its destructor closes nothing.
    fd_ = other.Release();
  }
  return *this;
}

FileDescriptor::~FileDescriptor() { Close(); }

int FileDescriptor::Release() noexcept {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

int FileDescriptor::Close() noexcept {
  if (fd_ < 0) return 0;
  // Release runs first, so fd_ is -1 even when close fails; the caller gets close's result.
  return ::close(Release());
}

bool WriteAll(int fd, std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A short write only advances the pointer; the loop writes the rest.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, std::string& data, std::size_t limit) {
  // A regular file gets a buffer of its size up front: receipts may be megabytes long.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    data.reserve(data.size() + std::min(static_cast<std::size_t>(st.st_size), limit));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      // limit minus min(limit, size) cannot wrap: with limit 100 and 90 bytes held, a read of 20
      // fails with EFBIG, and the 90 bytes stay in data.
      if (static_cast<std::size_t>(n) > limit - std::min(limit, data.size())) {
        errno = EFBIG;
        return false;
      }
      data.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
}

std::string SystemReason(int err) { return std::generic_category().message(err); }

void RaiseFileError(const std::string& className, const std::string& message, int err) {
  throw EFileError(className, message + ": " + SystemReason(err), err);
}

OutputFile::OutputFile(const std::string& fileName, int flags, bool appending)
    : fileName_(fileName), fd_(::open(fileName.c_str(), flags, 0666)) {
  if (fd_.Valid()) return;
  // errno is saved before the message strings are built, since building them may change it.
  const int err = errno;
  if (appending) RaiseFileError("EFOpenError", "Não foi possível abrir o arquivo " + Quoted(), err);
  RaiseFileError("EFCreateError", "Não foi possível criar o arquivo " + Quoted(), err);
}

void OutputFile::Write(std::string_view data) {
  if (WriteAll(fd_.Get(), data)) return;
  RaiseWriteError(errno);
}

void OutputFile::Close() {
  // Close has already released the descriptor, so an EINTR failure is taken as done rather than
  // retried.
  if (fd_.Close() == 0 || errno == EINTR) return;
  RaiseWriteError(errno);
}

void OutputFile::RaiseWriteError(int err) const {
  RaiseFileError("EWriteError", "Erro ao gravar no arquivo " + Quoted(), err);
}

std::string OutputFile::Quoted() const { return "\"" + fileName_ + "\""; }

}  // namespace dovra
