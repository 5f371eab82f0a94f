/*
 * Spawns a program with three pipes for its standard streams and serves them all from one poll
 * loop. Pending input is written in non-blocking chunks while both outputs are drained, until both
 * reach end of file or the deadline passes. The child is then reaped, and its wait status is
 * turned into a single number.
 */
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace dovra::testing {

struct ProgramResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
};

// Runs a program directly (no shell) with `input` on its standard input and collects both
// output streams. A program still running after `timeout` is killed: its status is then -1.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input = "",
                                std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  // The pipes are close-on-exec, so the child keeps only the three descriptors dup2'd onto 0, 1
  // and 2. The parent closes its copies of the child's ends right after spawning, so its reads see
  // end of file once the child exits.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);

  std::vector<std::string> argvStrings{program};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  // posix_spawn takes `program` as a path, with no PATH search, and passes on this process's
  // environment.
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (rc != 0) {
    ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    throw std::runtime_error("posix_spawn failed for " + program);
  }

  ProgramResult result;
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  std::size_t written = 0;
  int inFd = in[1];
  // With no input, standard input is closed at once, so the child sees end of file instead of
  // waiting for data.
  if (input.empty()) {
    ::close(inFd);
    inFd = -1;
  }
  bool outOpen = true, errOpen = true, killed = false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (outOpen || errOpen) {
    // poll ignores a descriptor of -1, which is how closed outputs and finished input drop out of
    // the set.
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
    if (!outOpen) fds[0].fd = -1;
    if (!errOpen) fds[1].fd = -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const int ready = ::poll(fds, 3, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // poll returns 0 only after the whole remaining time has passed with nothing ready.
    if (ready == 0) {
      ::kill(pid, SIGKILL);
      killed = true;
      break;
    }
    if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = ::write(inFd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // Any write error other than EAGAIN, such as EPIPE from a child that closed its input,
      // counts the input as done. SIGPIPE is ignored so that this error reaches the code instead
      // of ending the process.
      if (n < 0 && errno != EAGAIN) written = input.size();
      if (written == input.size()) {
        ::close(inFd);
        inFd = -1;
      }
    }
    char buf[4096];
    for (int i = 0; i < 2; ++i) {
      // POLLHUP is checked as well, so the read that returns 0 at end of file still happens.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        (i == 0 ? outOpen : errOpen) = false;
      }
    }
  }
  if (inFd >= 0) ::close(inFd);
  ::close(out[0]);
  ::close(err[0]);
  int wstatus = 0;
  // Retries the wait when a signal interrupts it, so the child is always reaped.
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // A child ended by signal 9 reports 137. The timeout case below replaces this with -1.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  if (killed) {
    result.status = -1;
    result.err += "[o programa não terminou a tempo]";
  }
  return result;
}

}  // namespace dovra::testing
