// Writing bytes and log lines to files, and the log time stamps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "tests/support/Bounded.h"
#include "tests/support/TempFolder.h"
#include <dovrapos/util/DovraErrors.h>
#include <dovrapos/util/LogFile.h>

namespace dovra {
namespace {

namespace fs = std::filesystem;
using LogFile = testing::TempFolderTest;
using testing::ReadFile;
using testing::WriteFile;

// Each call adds CR LF after its text. With the last argument true, control bytes go in bracket
// notation; with false, the ESC is written raw.
TEST_F(LogFile, AppendLogTextAddsOneLinePerCall) {
  const std::string log = folder.File("pdv.log");
  AppendLogText(log, "primeira", false);
  AppendLogText(log, "\x1B@OK\r\n", true);
  AppendLogText(log, "\x1B", false);
  EXPECT_EQ(ReadFile(log), "primeira\r\n[ESC]@OK[CR][LF]\r\n\x1B\r\n");
}

// A missing folder, a directory and an empty path all fail to open, and each failure is swallowed.
TEST_F(LogFile, AppendLogTextNeverFails) {
  const std::string inMissingFolder = folder.File("nao-existe/pdv.log");
  EXPECT_NO_THROW(AppendLogText(inMissingFolder, "linha", false));
  EXPECT_FALSE(fs::exists(folder.Path() / "nao-existe"));  // no folder is created for a log

  EXPECT_NO_THROW(AppendLogText(folder.Path().string(), "linha", true));  // a folder, not a file
  EXPECT_NO_THROW(AppendLogText("", "linha", false));
}

// A log named after a FIFO is skipped without waiting: the print goes on.
TEST_F(LogFile, AppendLogTextSkipsWhatIsNotARegularFile) {
  const std::string fifo = folder.File("log.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing without O_NONBLOCK blocks until a reader appears, so this call runs
  // under a ten-second limit.
  testing::WithinOrEnd(std::chrono::seconds(10), "gravar o log numa FIFO sem leitor",
                       [&] { AppendLogText(fifo, "linha", false); });
  // With a reader waiting, still nothing is written to it.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  AppendLogText(fifo, "linha", false);
  char c;
  // The writer side is closed and no data arrived, so read returns 0; any written byte would have
  // been returned instead.
  EXPECT_EQ(::read(reader, &c, 1), 0);
  ::close(reader);
  // The FIFO is left in place and not replaced by a regular file.
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(LogFile, EmptyBytesCreateAMissingFileButLeaveAnExistingOne) {
  const std::string withBreak = folder.File("a.txt");
  // The arguments after the bytes are append, add CR LF and create folders. Here the file is
  // missing, so the break alone is written.
  WriteBytesToFile(withBreak, "", true, true, false);
  EXPECT_EQ(ReadFile(withBreak), "\r\n");

  const std::string withoutBreak = folder.File("b.txt");
  WriteBytesToFile(withoutBreak, "", false, false, false);
  ASSERT_TRUE(fs::exists(withoutBreak));
  EXPECT_EQ(fs::file_size(withoutBreak), 0u);

  // Not even emptied when append is off.
  const std::string existing = folder.File("c.txt");
  WriteFile(existing, "dados");
  WriteBytesToFile(existing, "", false, true, false);
  EXPECT_EQ(ReadFile(existing), "dados");
}

TEST_F(LogFile, AppendOrReplace) {
  const std::string file = folder.File("f.bin");
  WriteFile(file, "abc");
  // A third argument of true appends after "abc".
  WriteBytesToFile(file, std::string("\x00\xFF", 2), true, false, false);
  EXPECT_EQ(ReadFile(file), std::string("abc\x00\xFF", 5));
  // With append off, the old content is replaced, and the fourth argument adds CR LF.
  WriteBytesToFile(file, "z", false, true, false);
  EXPECT_EQ(ReadFile(file), "z\r\n");
  // Append to a missing file creates it.
  WriteBytesToFile(folder.File("novo.txt"), "x", true, false, false);
  EXPECT_EQ(ReadFile(folder.File("novo.txt")), "x");
}

TEST_F(LogFile, CreatesMissingFoldersOnlyWhenAsked) {
  const std::string nested = folder.File("um/dois/tres.txt");
  // Without the fifth argument, a missing parent raises EFCreateError, whose message holds the
  // path and the ENOENT reason, and no folder is left behind.
  try {
    WriteBytesToFile(nested, "x", true, true, false);
    FAIL() << "no error raised";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.ClassName(), "EFCreateError");
    const std::string message = e.what();
    EXPECT_NE(message.find(nested), std::string::npos) << message;
    EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
  }
  EXPECT_FALSE(fs::exists(folder.Path() / "um"));

  // With it, the whole um/dois chain is created before the write.
  WriteBytesToFile(nested, "x", true, true, true);
  EXPECT_EQ(ReadFile(nested), "x\r\n");
}

TEST_F(LogFile, WriteErrorsAreRaised) {
  // A directory path raises in both append and replace mode, while an empty path is accepted with
  // every option on.
  EXPECT_THROW(WriteBytesToFile(folder.Path().string(), "x", true, false, false), EFileError);
  EXPECT_THROW(WriteBytesToFile(folder.Path().string(), "x", false, false, false), EFileError);
  EXPECT_NO_THROW(WriteBytesToFile("", "x", true, true, true));
}

TEST(LogTimestamp, Patterns) {
  // LogTimestamp has two two-digit date fields and a time whose last field has three digits;
  // LogDateTime adds a third date field.
  EXPECT_TRUE(std::regex_match(LogTimestamp(), std::regex(R"(\d\d/\d\d \d\d:\d\d:\d\d:\d\d\d)")))
      << LogTimestamp();
  EXPECT_TRUE(
      std::regex_match(LogDateTime(), std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d:\d\d\d)")))
      << LogDateTime();
}

}  // namespace
}  // namespace dovra
