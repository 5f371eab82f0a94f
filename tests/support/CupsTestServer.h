#pragma once

#include <string>
#include <vector>

namespace dovra::testing {

// A private cupsd for tests: its own configuration, spool, state and logs under a fresh temp
// folder, listening only on a Unix socket there, so the machine's own CUPS is never touched.
// Queues are raw queues whose device is a capture backend that writes each job's bytes and
// title to files, where the test reads them back.
class TCupsTestServer {
 public:
  struct Job {
    int id = 0;
    std::string title;
    std::string printer;
    std::string data;
  };

  TCupsTestServer() = default;
  ~TCupsTestServer();
  TCupsTestServer(const TCupsTestServer&) = delete;
  TCupsTestServer& operator=(const TCupsTestServer&) = delete;

  // Before Start: a filter program the server runs, linked into its filter folder beside the
  // installed server's own filters; a MIME .types or .convs file it reads.
  void UseFilter(const std::string& path) { filters_.push_back(path); }
  void UseMimeFile(const std::string& path) { mimeFiles_.push_back(path); }

  // Starts cupsd, waits (bounded) for its socket and points libcups (CUPS_SERVER and
  // cupsSetServer) at it until destruction. On failure returns false and `why` says what
  // went wrong, with the tail of the server's log.
  bool Start(std::string& why);
  // Terminates the server (SIGTERM, then SIGKILL if it lingers); the files stay until
  // destruction so that captured jobs can still be read.
  void Stop();
  bool Running() const { return pid_ > 0; }

  // The socket path to give CUPS_SERVER / cupsSetServer.
  const std::string& Socket() const { return socket_; }

  // Queue administration through the CUPS command-line tools; each returns false (with the
  // tool's output in `LastToolOutput()`) when the tool fails.
  bool AddRawQueue(const std::string& name);
  // A queue made from a PPD file (lpadmin -P), capturing its jobs like the raw ones.
  bool AddPpdQueue(const std::string& name, const std::string& ppdPath);
  // A queue's default options, each "Name=value" (lpadmin -o).
  bool SetQueueOptions(const std::string& name, const std::vector<std::string>& options);
  bool SetDefault(const std::string& name);
  bool Disable(const std::string& name, const std::string& reason);
  bool Reject(const std::string& name, const std::string& reason);
  const std::string& LastToolOutput() const { return toolOutput_; }

  // Prints a file with lp (each option "Name=value" or "Name" after -o); the job id, or -1.
  int Submit(const std::string& queue, const std::string& file,
             const std::vector<std::string>& options = {});
  // Waits (bounded) until the job has ended and returns its state: "completed", "stopped",
  // "canceled" or "aborted"; on time-out, the state it is in ("pending", "processing", ...).
  std::string WaitForJobEnd(int id, int timeoutMs = 20000) const;

  // Jobs captured so far, in job-id order; WaitForJobs waits (bounded) until at least
  // `count` have arrived and returns what is there.
  std::vector<Job> CapturedJobs() const;
  std::vector<Job> WaitForJobs(std::size_t count, int timeoutMs = 15000) const;

  // The last lines of the server's error log, for failure messages; the whole log.
  std::string LogTail(std::size_t lines = 30) const;
  std::string ErrorLog() const;

 private:
  bool RunTool(const std::vector<std::string>& argv);

  std::string root_;
  std::string socket_;
  std::string captureDir_;
  std::string toolOutput_;
  std::vector<std::string> filters_;
  std::vector<std::string> mimeFiles_;
  int pid_ = -1;
};

}  // namespace dovra::testing
