/*
 * Replaces a file's whole content by writing it to a new temporary file in the same folder and
 * then renaming that file over the target, so the target never holds a partial write. Temporary
 * names join the process id, a shared counter and a per-thread random number, and a name clash
 * makes the loop pick another name.
 */
#include <dovrapos/util/AtomicFile.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

#include <dovrapos/util/FileDescriptor.h>

namespace dovra {

namespace {

// A name beside `path` that no one can guess ahead: the process, a counter and a random part.
std::string TemporaryNameFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 random(std::random_device{}());
  const std::size_t slash = path.rfind('/');
  // The temporary stays in the target's folder because rename only moves within one file system;
  // for "a/b.txt" the name is "a/.b.txt.<pid>-<n>-<r>.tmp".
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + "." + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + "-" + std::to_string(random()) + ".tmp";
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view data) {
  std::string tmp;
  FileDescriptor fd;
  for (int attempt = 0; !fd.Valid(); ++attempt) {
    tmp = TemporaryNameFor(path);
    fd = FileDescriptor(
        ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    // Only EEXIST is retried, and at most 101 names are tried.
    if (!fd.Valid() && (errno != EEXIST || attempt >= 100)) return false;
  }
  const bool written = WriteAll(fd.Get(), data) && fd.Close() == 0 &&
                       ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!written) {
    // The unlink may overwrite errno, so the reason of the failed step is restored for the caller.
    const int err = errno;
    ::unlink(tmp.c_str());
    errno = err;
  }
  return written;
}

}  // namespace dovra
