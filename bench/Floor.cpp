// The floor the whole-process benchmark compares `dovrapos traduzir` with: one pass over the
// same bytes. Reads the input file whole, looks every byte up in a 256-entry table (a code-page
// table, say) and writes an output of the same size.
// Usage: dovra_floor INPUT OUTPUT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

bool ReadWhole(const char* path, std::string& data) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  data.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  data.resize(done);
  ::close(fd);
  return true;
}

bool WriteWhole(const char* path, const std::string& data) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "uso: dovra_floor ENTRADA SAIDA\n");
    return 2;
  }
  std::string in;
  if (!ReadWhole(argv[1], in)) {
    std::perror(argv[1]);
    return 1;
  }
  unsigned char table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i < 128 ? i : '?');
  std::string out(in.size(), '\0');
  for (std::size_t i = 0; i < in.size(); ++i)
    out[i] = static_cast<char>(table[static_cast<unsigned char>(in[i])]);
  if (!WriteWhole(argv[2], out)) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
