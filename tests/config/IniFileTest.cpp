#include <dovrapos/util/IniFile.h>

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "tests/support/Bounded.h"
#include "tests/support/TempFolder.h"

namespace dovra {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

constexpr uid_t kNobody = 65534;

TIniFile FromText(const std::string& text) {
  TIniFile ini;
  ini.LoadFromText(text);
  return ini;
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct ReadCase {
  const char* what;
  std::string text;
  const char* section;
  const char* key;
  const char* expected;  // "<padrão>" is the default passed in
};

TEST(IniFileRead, MatchesLikeThePrivateProfileFunctions) {
  const std::vector<ReadCase> cases = {
      {"byte-order mark before the first section", "\xEF\xBB\xBF[PosPrinter]\r\nPorta=COM1\r\n",
       "PosPrinter", "Porta", "COM1"},
      {"names without regard to case, value trimmed", "[posprinter]\r\n  PORTA =  COM3  \r\n",
       "PosPrinter", "Porta", "COM3"},
      {"first of two equal keys", "[S]\nk=1\nK=2\n", "S", "k", "1"},
      {"only the first of two equal sections", "[S]\na=1\n[s]\nb=2\n", "S", "b", "<padrão>"},
      {"comment lines are no keys", "[S]\n;k=1\n # k=2\n", "S", "k", "<padrão>"},
      {"a line without = is no key", "[S]\nk\n", "S", "k", "<padrão>"},
      {"keys before the first section belong to none", "k=1\n[S]\n", "S", "k", "<padrão>"},
      {"section name trimmed, last line without break", "[ QRCode ]\nTipo=1", "QRCode", "Tipo",
       "1"},
      {"text after ] ignored", "[S] ; x\nk=1\n", "S", "k", "1"},
      {"empty value is a value", "[S]\nk=\n", "S", "k", ""},
      {"value keeps later =", "[S]\nk=a=b\n", "S", "k", "a=b"},
      {"missing section", "", "S", "k", "<padrão>"},
      {"key of the next section not seen", "[S]\n[T]\nk=1\n", "S", "k", "<padrão>"},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(FromText(c.text).ReadString(c.section, c.key, "<padrão>"), c.expected) << c.what;
  }
}

// A CR alone ends a line as LF and CR LF do; the file still comes back byte for byte.
TEST(IniFileRead, ALoneCarriageReturnEndsALine) {
  const std::string text = "[PosPrinter]\rPorta=COM1\rArqLog=a\rb\r\nColunas=42\n\r[Logo]\rKC1=40";
  TIniFile ini = FromText(text);
  EXPECT_EQ(ini.ReadString("PosPrinter", "Porta", ""), "COM1");
  EXPECT_EQ(ini.ReadString("PosPrinter", "ArqLog", ""), "a");
  EXPECT_EQ(ini.ReadInteger("PosPrinter", "Colunas", 0), 42);
  EXPECT_EQ(ini.ReadInteger("Logo", "KC1", 0), 40);
  EXPECT_EQ(ini.Text(), text);

  ini.WriteString("PosPrinter", "ArqLog", "pdv.log");
  ini.WriteString("PosPrinter", "Modelo", "1");
  EXPECT_EQ(ini.Text(), "[PosPrinter]\rPorta=COM1\rArqLog=pdv.log\rb\r\nColunas=42\nModelo=1\n\r[Logo]\rKC1=40");
}

TEST(IniFileRead, IntegersAndBooleans) {
  struct IntCase {
    const char* text;
    std::optional<int> expected;
  };
  const std::vector<IntCase> cases = {
      {"48", 48},           {"0x30", 48},         {"0X1f", 31},       {" 12 ", 12},
      {"-5", -5},           {"+7", 7},            {"007", 7},         {"0x", std::nullopt},
      {"", std::nullopt},   {"abc", std::nullopt}, {"12a", std::nullopt}, {"-", std::nullopt},
      {"0x1g", std::nullopt}, {"1.5", std::nullopt}, {"2147483647", INT_MAX},
      {"2147483648", std::nullopt}, {"-2147483648", INT_MIN}, {"0x7FFFFFFF", INT_MAX},
      {"0x80000000", std::nullopt}, {"99999999999999999999", std::nullopt},
  };
  for (const IntCase& c : cases) EXPECT_EQ(ParseIniInteger(c.text), c.expected) << c.text;

  TIniFile ini = FromText("[S]\nseven=7\nzero=0\nword=abc\nhex=0x30\nempty=\n");
  EXPECT_TRUE(ini.ReadBool("S", "seven", false));
  EXPECT_FALSE(ini.ReadBool("S", "zero", true));
  EXPECT_TRUE(ini.ReadBool("S", "word", true));
  EXPECT_FALSE(ini.ReadBool("S", "word", false));
  EXPECT_EQ(ini.ReadInteger("S", "hex", 1), 48);
  EXPECT_EQ(ini.ReadInteger("S", "empty", 9), 9);
  EXPECT_EQ(ini.ReadInteger("S", "missing", 9), 9);
}

TEST(IniFileWrite, ChangesOnlyTheLinesWritten) {
  TIniFile ini = FromText(
      "; Configuração do PDV\r\n"
      "[PosPrinter]\r\n"
      "Modelo=1\r\n"
      "  Porta = COM1\r\n"
      "Extra=mantido\r\n"
      "\r\n"
      "; fim da seção\r\n"
      "[Outra]\n"
      "Chave=valor\n"
      "[Barras]\n"
      "Altura=10");
  ini.WriteString("posprinter", "PORTA", "COM2");
  ini.WriteString("PosPrinter", "Modelo", "1");
  ini.WriteString("PosPrinter", "Colunas", "48");
  ini.WriteInteger("Barras", "Largura", -5);
  ini.WriteBool("Logo", "Ligado", true);
  ini.WriteString("Logo", "KC1", "32");
  EXPECT_EQ(ini.Text(),
            "; Configuração do PDV\r\n"
            "[PosPrinter]\r\n"
            "Modelo=1\r\n"
            "  Porta = COM2\r\n"
            "Extra=mantido\r\n"
            "Colunas=48\n"
            "\r\n"
            "; fim da seção\r\n"
            "[Outra]\n"
            "Chave=valor\n"
            "[Barras]\n"
            "Altura=10\n"
            "Largura=-5\n"
            "[Logo]\n"
            "Ligado=1\n"
            "KC1=32\n");
}

TEST(IniFileWrite, NewKeyInAnEmptySectionFollowsItsHeader) {
  TIniFile ini = FromText("[S]\r\n[T]\r\nk=1\r\n");
  ini.WriteString("S", "k", "2");
  EXPECT_EQ(ini.Text(), "[S]\r\nk=2\n[T]\r\nk=1\r\n");
  EXPECT_EQ(ini.ReadString("T", "k", ""), "1");
}

TEST(IniFileWrite, RefusesWhatCouldNotBeReadBack) {
  struct BadWrite {
    const char* section;
    const char* key;
    const char* value;
  };
  const std::vector<BadWrite> cases = {
      {"", "k", "v"},   {"  ", "k", "v"},  {"S]", "k", "v"},  {"S\n", "k", "v"},
      {"S", "", "v"},   {"S", "a=b", "v"}, {"S", ";k", "v"},  {"S", "[k", "v"},
      {"S", "#k", "v"}, {"S", "k\r", "v"}, {"S", "k", "a\nb"}, {"S", "k", "a\rb"},
  };
  const std::string original = "[S]\nk=1\n";
  for (const BadWrite& c : cases) {
    TIniFile ini = FromText(original);
    EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EDovraError)
        << '"' << c.section << "\" \"" << c.key << "\" \"" << c.value << '"';
    EXPECT_EQ(ini.Text(), original);
  }
}

TEST(IniFileSave, CreatesAMissingFileAndKeepsTheFolderClean) {
  TempFolder dir;
  const std::string path = dir.File("Pdv.ini");
  TIniFile ini(path);
  EXPECT_EQ(ini.Text(), "");
  ini.WriteString("S", "k", "v");
  ini.Save();
  ini.Save();
  EXPECT_EQ(ReadFile(path), "[S]\nk=v\n");
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"Pdv.ini"});
}

TEST(IniFileSave, KeepsPermissionsAndFollowsSymbolicLinks) {
  TempFolder dir;
  const std::string real = dir.File("real.ini");
  const std::string link = dir.File("link.ini");
  WriteFile(real, "[S]\nk=1\n");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  std::filesystem::create_symlink(real, link);

  TIniFile ini(link);
  ini.WriteString("S", "k", "2");
  ini.Save();

  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(real), "[S]\nk=2\n");
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Each way a save can fail must raise a file error naming the file and leave the file that
// was there before untouched, with no temporary file left behind. (A folder that takes no new
// file is no failure: the file is rewritten in place, see below.)
TEST(IniFileSave, FailureKeepsTheOldFileAndNamesIt) {
  enum class Failure { MissingFolder, DiskFull };
  for (Failure failure : {Failure::MissingFolder, Failure::DiskFull}) {
    SCOPED_TRACE(static_cast<int>(failure));
    TempFolder dir;
    const std::string old = "[S]\nk=antigo\n";
    std::string path = dir.File("Pdv.ini");
    if (failure == Failure::MissingFolder) {
      path = dir.File("nao-existe/Pdv.ini");
    } else {
      WriteFile(path, old);
    }
    TIniFile ini(path);
    ini.WriteString("S", "k", std::string(4096, 'x'));

    struct rlimit saved {};
    void (*savedHandler)(int) = SIG_DFL;
    if (failure == Failure::DiskFull) {
      // A file size limit makes write() fail half-way, as a full disk does.
      ::getrlimit(RLIMIT_FSIZE, &saved);
      struct rlimit small = saved;
      small.rlim_cur = 100;
      savedHandler = std::signal(SIGXFSZ, SIG_IGN);
      ::setrlimit(RLIMIT_FSIZE, &small);
    }
    std::string message;
    try {
      ini.Save();
    } catch (const EFileError& e) {
      message = e.what();
    }
    if (failure == Failure::DiskFull) {
      ::setrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, savedHandler);
    }

    EXPECT_NE(message.find(path), std::string::npos) << message;
    if (failure == Failure::MissingFolder) {
      EXPECT_FALSE(std::filesystem::exists(path));
    } else {
      EXPECT_EQ(ReadFile(path), old);
      EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"Pdv.ini"});
    }
  }
}

// Runs `action` in a child process as an unprivileged user (nobody, when the tests run as
// root) and returns its exit status.
int RunUnprivileged(const std::function<int()>& action) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(99);
    ::_exit(action());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Writes k=2 into the file; exit status 0 on success, 1 with the message on stderr otherwise.
int SaveKTwo(const std::string& path) {
  try {
    TIniFile ini(path);
    ini.WriteString("S", "k", "2");
    ini.Save();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

TEST(IniFileSave, KeepsTheOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "só o root grava sobre o arquivo de outro usuário";
  TempFolder dir;
  const std::string path = dir.File("Pdv.ini");
  WriteFile(path, "[S]\nk=1\n");
  ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  EXPECT_EQ(SaveKTwo(path), 0);
  EXPECT_EQ(ReadFile(path), "[S]\nk=2\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A file the user may not write is refused, naming it, and stays as it was: a read-only file
// (even for root), and another user's file in a folder the user could replace it in.
TEST(IniFileSave, AFileThatMayNotBeWrittenIsRefusedNamingIt) {
  TempFolder dir;
  const std::string readOnly = dir.File("Pdv.ini");
  WriteFile(readOnly, "[S]\nk=1\n");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  try {
    TIniFile ini(readOnly);
    ini.WriteString("S", "k", "2");
    ini.Save();
    ADD_FAILURE() << "um arquivo somente leitura foi substituído";
  } catch (const EFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Não é possível gravar o arquivo " + readOnly + ": sem permissão de escrita");
    EXPECT_EQ(e.Category(), ErrorCategory::kPermission);
  }
  EXPECT_EQ(ReadFile(readOnly), "[S]\nk=1\n");
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"Pdv.ini"});

  if (::geteuid() != 0) return;  // the rest needs a file of another user
  const std::string open = dir.File("aberta");
  ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const std::string others = open + "/Pdv.ini";
  WriteFile(others, "[S]\nk=1\n");
  ASSERT_EQ(::chmod(others.c_str(), 0644), 0);
  EXPECT_EQ(RunUnprivileged([&] { return SaveKTwo(others); }), 1);
  EXPECT_EQ(ReadFile(others), "[S]\nk=1\n");
  EXPECT_EQ(FolderEntries(open), std::vector<std::string>{"Pdv.ini"});
}

// A folder that takes no new file, holding a file the user may write: the file is rewritten
// where it is.
TEST(IniFileSave, AWritableFileInAFolderThatTakesNoNewFileIsRewrittenInPlace) {
  TempFolder dir;
  const std::string folder = dir.File("config");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/Pdv.ini";
  WriteFile(path, "[S]\nk=um valor mais longo que o novo\n");
  if (::geteuid() == 0) {
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);  // the file is nobody's, the folder root's
  } else {
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  }
  const int status = RunUnprivileged([&] { return SaveKTwo(path); });
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(path), "[S]\nk=2\n");
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"Pdv.ini"});
}

// Saves killed half-way leave ".Pdv.ini.<pid>-<n>" files; the next save removes those whose
// process is gone, and nothing else.
TEST(IniFileSave, RemovesTheTemporaryFilesOfKilledSaves) {
  TempFolder dir;
  const std::string path = dir.File("Pdv.ini");
  WriteFile(path, "[S]\nk=1\n");
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone);
  const std::string alive = std::to_string(::getppid());
  for (const std::string& name : {".Pdv.ini." + dead + "-1", ".Pdv.ini." + dead + "-27",
                                  ".Pdv.ini." + alive + "-1", std::string(".Pdv.ini.bak"),
                                  ".outro.ini." + dead + "-1"})
    WriteFile(dir.File(name), "[S]\n");
  EXPECT_EQ(SaveKTwo(path), 0);
  std::vector<std::string> expected = {".Pdv.ini." + alive + "-1", ".Pdv.ini.bak",
                                       ".outro.ini." + dead + "-1", "Pdv.ini"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderEntries(dir.Path()), expected);
}

// A FIFO or a device named as the configuration file is refused at once, and so is a file far
// larger than any configuration: loading never waits or fills the memory.
TEST(IniFileLoad, WhatIsNotASmallRegularFileIsRefusedWithoutWaiting) {
  TempFolder dir;
  const std::string fifo = dir.File("Pdv.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = dir.File("Grande.ini");
  WriteFile(big, std::string(2 << 20, ';'));
  struct Case {
    std::string path, message;
  };
  for (const Case& c : {Case{fifo, "O arquivo " + fifo + " não é um arquivo comum"},
                        Case{"/dev/zero", "O arquivo /dev/zero não é um arquivo comum"},
                        Case{big, "O arquivo " + big +
                                      " é grande demais (mais de 1 MiB) para um arquivo de "
                                      "configuração"}}) {
    const std::string message =
        testing::WithinOrEnd(std::chrono::seconds(5), "ler o Pdv.ini", [&]() -> std::string {
          try {
            TIniFile ini(c.path);
          } catch (const EFileError& e) {
            return e.what();
          }
          return "nenhum erro";
        });
    EXPECT_EQ(message, c.message);
  }
  // Saving over a FIFO would replace it with a file: refused as well.
  TIniFile ini;
  ini.SetFileName(fifo);
  EXPECT_THROW(ini.Save(), EFileError);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(IniFileLoad, AnUnreadableFileIsAnErrorNotAnEmptyFile) {
  TempFolder dir;
  // Reading a folder fails after it was opened; an empty INI would let a later save
  // replace whatever the name stands for.
  try {
    TIniFile ini(dir.Path().string());
    FAIL() << "no error";
  } catch (const EFileError& e) {
    EXPECT_NE(std::string(e.what()).find(dir.Path().string()), std::string::npos);
  }
  EXPECT_EQ(TIniFile(dir.File("ausente/Pdv.ini")).Text(), "");
}

}  // namespace
}  // namespace dovra
