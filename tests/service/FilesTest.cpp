// The token file and the queue folder's lock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dovrapos/service/Files.h>
#include <dovrapos/util/DovraErrors.h>
#include "tests/support/TempFolder.h"

namespace dovra::service {
namespace {

using testing::TempFolderTest;

// Masks st_mode down to its permission bits, so the comparisons against 0600 and 0700 ignore the
// file-type bits that st_mode also carries.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

// TempFolderTest gives each test a fresh folder, reached through folder.File and folder.Path, so
// tokens and locks from one test never reach another.
class Files : public TempFolderTest {};

TEST_F(Files, TheFirstStartCreatesAPrivateRandomTokenThatLaterStartsReuse) {
  // Neither "config" nor "dovrapos" exists yet, so the call must create the parent folders too;
  // the 0700 check below is on the folder it made.
  const std::string path = folder.File("config/dovrapos/token");
  const std::string token = LoadOrCreateToken(path);
  // 64 lowercase hex digits, which is 32 random bytes written out as text.
  EXPECT_EQ(token.size(), 64u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(ModeOf(folder.File("config/dovrapos")), 0700u);
  // The file holds the token and a newline; the second call reads it back, and a different path
  // gets a token of its own.
  EXPECT_EQ(testing::ReadFile(path), token + "\n");
  EXPECT_EQ(LoadOrCreateToken(path), token);
  EXPECT_NE(LoadOrCreateToken(folder.File("outro")), token);
  // No temporary file is left next to it.
  int entries = 0;
  // Counting the folder's entries catches a temporary file left behind by writing the token; only
  // the token file may be there.
  for (const auto& e : std::filesystem::directory_iterator(folder.File("config/dovrapos"))) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(Files, ATokenFileOthersCouldReadIsMadePrivate) {
  const std::string path = folder.File("token");
  // Surrounding spaces and the newline are trimmed from a token the user wrote, and a 0644 file is
  // tightened to 0600 rather than refused.
  testing::WriteFile(path, "  meu-token-escolhido \n");
  ::chmod(path.c_str(), 0644);
  EXPECT_EQ(LoadOrCreateToken(path), "meu-token-escolhido");
  EXPECT_EQ(ModeOf(path), 0600u);
}

TEST_F(Files, ATokenThatIsNoTokenFileIsRefusedWithoutWaiting) {
  const std::string empty = folder.File("vazio");
  testing::WriteFile(empty, " \n");
  const std::string fifo = folder.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = folder.File("link");
  testing::WriteFile(folder.File("alvo"), "segredo");
  ASSERT_EQ(::symlink(folder.File("alvo").c_str(), link.c_str()), 0);
  const std::string big = folder.File("grande");
  testing::WriteFile(big, std::string(5000, 'a'));
  // Each is refused with EFileError: blank after trimming, a FIFO (a plain read would block until
  // a writer appears), a symlink, a 5000-byte file, and the folder itself.
  for (const std::string& path : {empty, fifo, link, big, folder.Path().string()}) {
    EXPECT_THROW(LoadOrCreateToken(path), EFileError) << path;
  }
}

TEST_F(Files, OnlyOneServiceUsesAQueueFolder) {
  const std::string path = folder.File("fila.lock");
  {
    // The lock lasts as long as the TFolderLock object, so the second one on the same path must
    // throw while first is alive.
    TFolderLock first(path);
    try {
      TFolderLock second(path);
      FAIL() << "two locks on one folder";
    } catch (const EFileError& e) {
      EXPECT_EQ(std::string(e.what()), "Outro \"dovrapos servir\" já usa a fila em " + folder.Path().string());
    }
  }
  // Leaving the block destroyed first, which must have released the lock for a new one to succeed.
  EXPECT_NO_THROW(TFolderLock again(path));
}

TEST_F(Files, FoldersAreCreatedWithTheirParentsButNotOverAFile) {
  // MakeFolders creates missing parents; an existing file at the path, or on the way to it, throws
  // EFileError.
  MakeFolders(folder.File("a/b/c"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.File("a/b/c")));
  testing::WriteFile(folder.File("arquivo"), "");
  EXPECT_THROW(MakeFolders(folder.File("arquivo")), EFileError);
  EXPECT_THROW(MakeFolders(folder.File("arquivo/sub")), EFileError);
}

}  // namespace
}  // namespace dovra::service
