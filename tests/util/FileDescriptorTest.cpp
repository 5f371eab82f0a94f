// Owning descriptors, whole reads and writes, and the errors of the file writers.
#include <dovrapos/util/FileDescriptor.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "tests/support/TempFolder.h"
#include <dovrapos/util/DovraErrors.h>

namespace dovra {
namespace {

// F_GETFD fails with -1 on a number that is not open, so this checks whether a descriptor was
// closed without changing its flags.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// A move leaves the source invalid, and a move assignment closes the target's old descriptor
// before taking the new one.
TEST(FileDescriptor, ClosesWhatItOwnsExactlyOnce) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const int readEnd = ends[0];
  const int writeEnd = ends[1];
  {
    FileDescriptor a(readEnd);
    FileDescriptor b(std::move(a));
    EXPECT_FALSE(a.Valid());
    EXPECT_EQ(b.Get(), readEnd);
    FileDescriptor c(writeEnd);
    c = std::move(b);  // the write end it held is closed, the read end taken over
    EXPECT_FALSE(IsOpen(writeEnd));
    EXPECT_EQ(c.Get(), readEnd);
    EXPECT_EQ(c.Close(), 0);
    EXPECT_FALSE(c.Valid());
    EXPECT_EQ(c.Close(), 0) << "a second close must not reach the system";
  }
  // `c` was closed explicitly and `a` and `b` are empty, so leaving the scope must not close the
  // read-end number a second time.
  EXPECT_FALSE(IsOpen(readEnd));

  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  {
    FileDescriptor kept(ends[0]);
    // Release gives the number back and drops ownership, so the destructor leaves it open and the
    // test closes both ends itself.
    EXPECT_EQ(kept.Release(), ends[0]);
  }
  EXPECT_TRUE(IsOpen(ends[0])) << "a released descriptor stays open";
  ::close(ends[0]);
  ::close(ends[1]);
}

// More than a pipe holds, so both sides go through many partial transfers.
TEST(FileDescriptor, WriteAllAndReadAllMoveEveryByte) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  FileDescriptor in(ends[0]);
  FileDescriptor out(ends[1]);
  // 3 << 20 is 3,145,728 bytes. Because of the i / 4096 term, each 4096-byte block is shifted by
  // one (byte 4096 is 28673 mod 256 = 1), so a lost or repeated block changes the data.
  std::string data(3 << 20, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 4096);
  bool written = false;
  // The writer needs its own thread because the pipe holds far less than the data. The close after
  // WriteAll is what lets ReadAll see the end of the stream.
  std::thread writer([&] {
    written = WriteAll(out.Get(), data);
    out.Close();
  });
  // `got` starts non-empty to show that ReadAll appends rather than replaces.
  std::string got = "antes:";
  const bool read = ReadAll(in.Get(), got);
  writer.join();
  EXPECT_TRUE(written);
  EXPECT_TRUE(read);
  EXPECT_TRUE(got == "antes:" + data) << got.size() << " bytes";

  // errno is cleared so the EBADF checked next can only come from this call.
  errno = 0;
  EXPECT_FALSE(WriteAll(in.Get(), "x"));  // the read end cannot be written
  EXPECT_EQ(errno, EBADF);
  EXPECT_FALSE(ReadAll(-1, got));
  EXPECT_EQ(errno, EBADF);
}

TEST(OutputFile, ErrorsNameTheFileAndTheSystemReason) {
  testing::TempFolder folder;
  const std::string missing = folder.File("sem-pasta/cupom.prn");
  const std::string dir = folder.Path().string();
  // Only EFileError is caught here, so any other exception still fails the test through gtest.
  auto expect = [](const char* what, const std::string& className, const std::string& message,
                   auto action) {
    try {
      action();
      ADD_FAILURE() << what << ": no error";
    } catch (const EFileError& e) {
      EXPECT_EQ(e.ClassName(), className) << what;
      EXPECT_EQ(std::string(e.what()), message) << what;
    }
  };
  // Opening a directory for writing fails with EISDIR, and that is reported as EFOpenError.
  expect("append to a folder", "EFOpenError",
         "Não foi possível abrir o arquivo \"" + dir + "\": Is a directory",
         [&] { OutputFile(dir, O_WRONLY | O_APPEND, true); });
  expect("create in a missing folder", "EFCreateError",
         "Não foi possível criar o arquivo \"" + missing + "\": No such file or directory",
         [&] { OutputFile(missing, O_WRONLY | O_CREAT | O_TRUNC, false); });
  // /dev/full opens normally, but every write to it fails with ENOSPC. The case is skipped where
  // the device cannot be written.
  if (::access("/dev/full", W_OK) == 0) {
    expect("write to a full device", "EWriteError",
           "Erro ao gravar no arquivo \"/dev/full\": No space left on device", [] {
             OutputFile full("/dev/full", O_WRONLY, false);
             full.Write("x");
           });
  }

  const std::string ok = folder.File("cupom.prn");
  OutputFile file(ok, O_WRONLY | O_CREAT | O_TRUNC, false);
  // The length 3 keeps the NUL byte, and the two Write calls land in order.
  file.Write(std::string("\x1B@\x00", 3));
  file.Write("fim");
  file.Close();
  EXPECT_EQ(testing::ReadFile(ok), std::string("\x1B@\x00" "fim", 6));
}

TEST(RaiseFileError, MessageEndsWithTheSystemReason) {
  try {
    // The message is the text, then ": ", then strerror of the given code.
    RaiseFileError("EReadError", "Não foi possível ler a entrada padrão", EIO);
    FAIL() << "no error";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.ClassName(), "EReadError");
    EXPECT_STREQ(e.what(), "Não foi possível ler a entrada padrão: Input/output error");
  }
}

}  // namespace
}  // namespace dovra
