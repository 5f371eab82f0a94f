// A program started by a test with its standard output and error going to files (so it never
// blocks on a full pipe, however much it writes) and its standard input on a pipe. Every wait
// has a deadline; a program still running at the end is killed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempFolder.h"

extern char** environ;

namespace dovra::service::test {

class TProgram {
 public:
  TProgram(const std::string& program, const std::vector<std::string>& args, std::string outFile,
           const std::string& errFile)
      : outFile_(std::move(outFile)) {
    ::signal(SIGPIPE, SIG_IGN);
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<std::string> strings{program};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    // Whatever the output file held before belongs to an earlier run of the same program.
    skip_ = Output().size();
    const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    in_ = in[1];
    if (rc != 0) {
      pid_ = -1;
      throw std::runtime_error("posix_spawn failed for " + program);
    }
  }

  ~TProgram() {
    if (Running()) {
      ::kill(pid_, SIGKILL);
      Wait(std::chrono::seconds(10));
    }
    if (in_ >= 0) ::close(in_);
  }

  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running() const { return pid_ > 0 && !status_; }

  // Everything this run wrote to standard output so far.
  std::string Output() const {
    const std::string text = dovra::testing::ReadFile(outFile_);
    return text.size() >= skip_ ? text.substr(skip_) : "";
  }

  // The first output line that starts with `prefix`, once it is there.
  std::optional<std::string> WaitForLine(const std::string& prefix,
                                         std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      std::istringstream lines(Output());
      for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(prefix) && !lines.eof()) return line;
      }
      if (std::chrono::steady_clock::now() >= end || !Running()) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      Reap();
    }
  }

  void Write(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }

  void Signal(int sig) {
    if (Running()) ::kill(pid_, sig);
  }

  // Exit status (128 + signal for a signal), or nothing when it did not end in time.
  std::optional<int> Wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!Reap() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
  }

 private:
  bool Reap() {
    if (status_) return true;
    int status = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }

  std::string outFile_;
  std::size_t skip_ = 0;
  pid_t pid_ = -1;
  int in_ = -1;
  std::optional<int> status_;
};

}  // namespace dovra::service::test
