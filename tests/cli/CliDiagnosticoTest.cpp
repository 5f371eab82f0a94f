// dovrapos diagnostico as an ordinary user meets it (run as nobody when the tests run as root):
// a port of a group the user is not in, a serial line another program opened exclusively, and
// the exit status.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace dovra {
namespace {

using testing::ProgramResult;
using testing::TempFolder;
using testing::WriteFile;

// Runs the dovrapos diagnostico command through setpriv as uid and gid 65534 with no extra groups
// and an empty environment, then checks its exit status and output phrases. The fixture skips
// unless run as root and opens its temp folder to others. Each test gives a port (a
// pseudo-terminal or a file) a chosen owner, group and mode before running the command. kNobody
// matches the uid passed to setpriv.
constexpr uid_t kNobody = 65534;

// dovrapos diagnostico run as nobody, with no settings of its own.
ProgramResult DiagnosticoAsNobody(const std::vector<std::string>& options) {
  // env -i clears the inherited environment and HOME points nowhere, so the program finds no
  // settings of its own; the caller's options follow "diagnostico".
  std::vector<std::string> args = {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                   "/usr/bin/env", "-i", "HOME=/nonexistent", DOVRAPOS_PATH,
                                   "diagnostico"};
  args.insert(args.end(), options.begin(), options.end());
  return testing::RunProgram("/usr/bin/setpriv", args);
}

// Returns 0 when the group is missing, which the test treats as not found.
gid_t GroupId(const char* name) {
  const group* g = ::getgrnam(name);
  return g ? g->gr_gid : 0;
}

class DovraposDiagnostico : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // Adds read and search for others so the dropped user can reach cupom.prn inside the folder.
    std::filesystem::permissions(dir_.Path(), std::filesystem::perms::others_read |
                                                  std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
  }
  TempFolder dir_;
};

TEST_F(DovraposDiagnostico, APortOfAnotherGroupSaysWhichGroupToJoin) {
  struct Case {
    const char* group;
    std::string porta;
    std::string path;
  };
  int master = -1, slave = -1;
  // The master end stays open for the whole test so the slave stays a live terminal.
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string pty = ::ttyname(slave);
  const std::string file = dir_.File("cupom.prn");
  WriteFile(file, "");
  const std::vector<Case> cases = {
      {"dialout", pty, pty},
      {"lp", "FILE:" + file, file},
  };
  for (const Case& c : cases) {
    ASSERT_NE(GroupId(c.group), 0u) << c.group;
    // With owner root, the named group and mode 0660, nobody gets no access, and the expected
    // message names that group and mode.
    ASSERT_EQ(::chown(c.path.c_str(), 0, GroupId(c.group)), 0);
    ASSERT_EQ(::chmod(c.path.c_str(), 0660), 0);
    const ProgramResult r = DiagnosticoAsNobody({"--porta", c.porta, "--modelo", "ppTexto"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("grupo " + std::string(c.group) + ", modo 0660): entre no grupo " +
                         c.group + " (\"sudo usermod -aG " + c.group + " nobody\")"),
              std::string::npos)
        << r.out;
  }
  ::close(master);
  ::close(slave);
}

TEST_F(DovraposDiagnostico, ASerialLineOpenedExclusivelyIsBusy) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string pty = ::ttyname(slave);
  // Owning the terminal lets the permission line read "ok", so the exclusive flag is the only
  // thing left to report.
  ASSERT_EQ(::chown(pty.c_str(), kNobody, kNobody), 0);
  // TIOCEXCL makes later opens of this terminal fail for processes that are not root, which
  // diagnostico must report as busy.
  ASSERT_EQ(::ioctl(slave, TIOCEXCL), 0);
  const ProgramResult r = DiagnosticoAsNobody({"--porta", pty, "--modelo", "ppTexto"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("permissão de leitura e escrita em " + pty + ": ok"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(pty + " livre: ocupada: outro programa a abriu com exclusividade"),
            std::string::npos)
      << r.out;
  ::close(master);
  ::close(slave);
}

TEST_F(DovraposDiagnostico, AllWellExitsZeroWithOkOnEveryLine) {
  const ProgramResult r = DiagnosticoAsNobody({"--porta", "FILE:/tmp/cupom-diagnostico.prn"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::size_t checks = 0;
  // Starts after the first newline, so the first line is never checked; at + 1 < size stops before
  // an empty tail. For "x\na: ok\n" only "a: ok" is checked.
  for (std::size_t at = r.out.find('\n'); at != std::string::npos && at + 1 < r.out.size();
       at = r.out.find('\n', at + 1)) {
    const std::size_t end = r.out.find('\n', at + 1);
    const std::string line = r.out.substr(at + 1, end - at - 1);
    EXPECT_TRUE(line.ends_with(": ok")) << line;
    ++checks;
  }
  // Keeps output with a single line from passing with nothing checked.
  EXPECT_GT(checks, 0u) << r.out;
}

}  // namespace
}  // namespace dovra
