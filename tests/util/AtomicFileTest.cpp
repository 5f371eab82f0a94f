// Whole-file replacement: whatever sits at the path, the result is a regular file with the new
// contents, no link is written through and no temporary file is left.
#include <dovrapos/util/AtomicFile.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace dovra {
namespace {

namespace fs = std::filesystem;

class ReplaceFileAtomicallyTest : public testing::TempFolderTest {
 protected:
  // Sorted names of everything in the folder, so a temporary file left behind shows up as an extra
  // name.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.Path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ReplaceFileAtomicallyTest, WhatEverIsAtThePathBecomesARegularFile) {
  struct Case {
    const char* name;
    void (*plant)(const testing::TempFolder& f);
  };
  // The older file is longer than "novo", so reading back exactly "novo" shows that no old
  // trailing bytes remain.
  const std::vector<Case> cases = {
      {"nothing", [](const testing::TempFolder&) {}},
      {"an older file", [](const testing::TempFolder& f) { testing::WriteFile(f.File("saida"), "velho, mais longo"); }},
      {"a link to another file",
       [](const testing::TempFolder& f) { fs::create_symlink(f.File("alvo"), f.File("saida")); }},
      {"a link to nowhere",
       [](const testing::TempFolder& f) { fs::create_symlink(f.File("nenhum"), f.File("saida")); }},
  };
  // Each case starts from a fresh `alvo` and no `saida`, so cases don't carry over. symlink_status
  // reports a link at `saida` as not regular, and an unchanged `alvo` shows nothing was written
  // through the link.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder.File("saida"));
    testing::WriteFile(folder.File("alvo"), "intacto");
    c.plant(folder);
    ASSERT_TRUE(ReplaceFileAtomically(folder.File("saida"), "novo"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.File("saida"))));
    EXPECT_EQ(testing::ReadFile(folder.File("saida")), "novo");
    EXPECT_EQ(testing::ReadFile(folder.File("alvo")), "intacto");
    EXPECT_EQ(Names(), (std::vector<std::string>{"alvo", "saida"})) << "no temporary file left";
  }
  // The folder's mask decides the mode, as for any new file.
  const mode_t mask = ::umask(022);
  // Under umask 022, a new file's 0666 becomes 0644. The old mask is restored right after the
  // call.
  ASSERT_TRUE(ReplaceFileAtomically(folder.File("saida"), "x"));
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(folder.File("saida").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(ReplaceFileAtomicallyTest, FailsWithTheReasonAndLeavesNothingBehind) {
  // errno is cleared first, so ENOENT can only come from the call, here because the parent folder
  // does not exist.
  errno = 0;
  EXPECT_FALSE(ReplaceFileAtomically(folder.File("falta/saida"), "x"));
  EXPECT_EQ(errno, ENOENT);
  fs::create_directory(folder.File("pasta"));
  EXPECT_FALSE(ReplaceFileAtomically(folder.File("pasta"), "x")) << "a folder is not replaced";
  // Both failures leave only the planted folder and no temporary file.
  EXPECT_EQ(Names(), std::vector<std::string>{"pasta"});
}

}  // namespace
}  // namespace dovra
