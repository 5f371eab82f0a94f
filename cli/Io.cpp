/*
 * Reads the input text and writes output bytes for the command-line program. Read, open, write and
 * close failures become file errors carrying the errno captured right after the failing call.
 * OutputFile opens its target only on the first Write or on Finish. It closes only a file it
 * opened itself, never standard output.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "cli/Commands.h"
#include <dovrapos/util/FileDescriptor.h>
#include <dovrapos/util/LineBreaks.h>

namespace dovra::cli {
namespace {

// No name, or "-", means the standard stream.
bool IsStdio(const std::optional<std::string>& name) { return !name || *name == "-"; }

std::string ReadAllOf(int fd, const std::string& what) {
  std::string data;
  if (!ReadAll(fd, data)) {
    // errno is copied before the message is built, because building the string can change it.
    const int err = errno;
    RaiseFileError("EReadError", "Não foi possível ler " + what, err);
  }
  return data;
}

void WriteAllTo(int fd, const std::string& bytes, const std::string& what) {
  if (!WriteAll(fd, bytes)) {
    const int err = errno;
    RaiseFileError("EWriteError", "Não foi possível gravar " + what, err);
  }
}

}  // namespace

std::string ReadInputText(const std::optional<std::string>& arquivo) {
  std::string text;
  if (IsStdio(arquivo)) {
    text = ReadAllOf(STDIN_FILENO, "a entrada padrão");
  } else {
    const FileDescriptor fd(::open(arquivo->c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
      const int err = errno;
      RaiseFileError("EFOpenError", "Não foi possível abrir o arquivo " + *arquivo, err);
    }
    text = ReadAllOf(fd.Get(), "o arquivo " + *arquivo);
  }
  // Drops only one trailing break: "a\n\n" becomes "a\n".
  text.resize(WithoutOneFinalLineBreak(text).size());
  return text;
}

OutputFile::OutputFile(const std::optional<std::string>& saida)
    : saida_(IsStdio(saida) ? std::nullopt : saida) {}

// Closes a file it opened, without reporting errors, when Finish was never reached.
OutputFile::~OutputFile() {
  if (saida_ && fd_ >= 0) ::close(fd_);
}

void OutputFile::Open() {
  if (fd_ >= 0) return;
  if (!saida_) {
    // Flushes stdout so that text already buffered by printf comes out before the bytes written
    // straight to descriptor 1.
    std::fflush(stdout);
    fd_ = STDOUT_FILENO;
    return;
  }
  // O_TRUNC runs only here, on the first write or on Finish, so a command that fails earlier
  // leaves an existing file untouched.
  fd_ = ::open(saida_->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    const int err = errno;
    RaiseFileError("EFCreateError", "Não foi possível criar o arquivo " + *saida_, err);
  }
}

void OutputFile::Write(const std::string& bytes) {
  Open();
  WriteAllTo(fd_, bytes, saida_ ? "o arquivo " + *saida_ : std::string("a saída padrão"));
}

void OutputFile::Finish() {
  Open();
  // For standard output, Finish only makes sure Open ran.
  if (!saida_) return;
  const int fd = fd_;
  // fd_ is cleared before close, so the destructor never closes the descriptor a second time, even
  // when close fails and raises.
  fd_ = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    RaiseFileError("EWriteError", "Não foi possível gravar o arquivo " + *saida_, err);
  }
}

}  // namespace dovra::cli
