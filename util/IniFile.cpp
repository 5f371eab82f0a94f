#include <dovrapos/util/IniFile.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include <dovrapos/util/FileDescriptor.h>
#include <dovrapos/util/Numbers.h>
#include <dovrapos/util/TextFit.h>
#include <dovrapos/util/UserFolders.h>

namespace dovra {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr const char* kIniErrorClass = "EIniFileException";
// A configuration file larger than this is refused (it is a few hundred bytes).
constexpr off_t kMaxFileBytes = 1024 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

enum class LineKind { Other, Section, Key };

struct ParsedLine {
  LineKind kind = LineKind::Other;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed
  std::size_t valueStart = 0;  // offset of the value in the line (after "=" and blanks)
};

ParsedLine Parse(std::string_view text, bool firstLine) {
  ParsedLine p;
  std::size_t offset = 0;
  if (firstLine && text.substr(0, kBom.size()) == kBom) offset = kBom.size();
  std::string_view body = text.substr(offset);
  std::string_view t = Trim(body);
  if (t.empty() || t.front() == ';' || t.front() == '#') return p;
  if (t.front() == '[') {
    std::size_t close = t.rfind(']');
    if (close != std::string_view::npos) {
      p.kind = LineKind::Section;
      p.name = Trim(t.substr(1, close - 1));
      return p;
    }
  }
  std::size_t eq = body.find('=');
  if (eq == std::string_view::npos) return p;
  std::string_view key = Trim(body.substr(0, eq));
  if (key.empty()) return p;
  p.kind = LineKind::Key;
  p.name = key;
  std::size_t v = eq + 1;
  while (v < body.size() && IsBlank(body[v])) ++v;
  p.valueStart = offset + v;
  p.value = Trim(body.substr(eq + 1));
  return p;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

void CheckSectionName(std::string_view section) {
  std::string_view t = Trim(section);
  if (t.empty() || HasLineBreak(section) || t.find(']') != std::string_view::npos) {
    throw EDovraError(kIniErrorClass, "Nome de seção inválido: \"" + std::string(section) + "\"");
  }
}

void CheckKeyName(std::string_view key) {
  std::string_view t = Trim(key);
  if (t.empty() || HasLineBreak(key) || t.find('=') != std::string_view::npos ||
      t.front() == '[' || t.front() == ';' || t.front() == '#') {
    throw EDovraError(kIniErrorClass, "Nome de chave inválido: \"" + std::string(key) + "\"");
  }
}

[[noreturn]] void RaiseWriteError(const std::string& fileName, int err) {
  RaiseFileError(kIniErrorClass, "Não foi possível gravar o arquivo " + fileName, err);
}

[[noreturn]] void RaiseNotARegularFile(const std::string& fileName) {
  throw EFileError(kIniErrorClass, "O arquivo " + fileName + " não é um arquivo comum");
}

[[noreturn]] void RaiseTooLarge(const std::string& fileName) {
  throw EFileError(kIniErrorClass, "O arquivo " + fileName + " é grande demais (mais de " +
                                       std::to_string(kMaxFileBytes / (1024 * 1024)) +
                                       " MiB) para um arquivo de configuração");
}

// "<folder>/.<name>." : the start of the temporary files a save writes beside a file.
std::string TemporaryPrefix(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  return (slash == std::string::npos ? "" : target.substr(0, slash + 1)) + "." +
         target.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
}

// Removes the temporary files of saves that were killed half-way: ".<name>.<pid>-<n>" beside
// the file, whose process no longer runs.
void RemoveStaleTemporaries(const std::string& target) {
  const std::string prefix = TemporaryPrefix(target);
  const std::size_t slash = prefix.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : prefix.substr(0, slash + 1);
  const std::string start = prefix.substr(slash == std::string::npos ? 0 : slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(start)) continue;
    const std::string_view rest = name.substr(start.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) continue;
    const auto digits = [](std::string_view t) {
      return t.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) || dash > 9) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
    if (pid == ::getpid() || pid <= 0) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // still running, or not ours to tell
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// Rewrites a file where it is: the whole content, then the length, then fsync. Used when the
// folder takes no new file but the file itself may be written.
void RewriteInPlace(const std::string& fileName, const std::string& target,
                    const std::string& text) {
  FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) RaiseWriteError(fileName, errno);
  if (!WriteAll(fd.Get(), text)) RaiseWriteError(fileName, errno);
  if (::ftruncate(fd.Get(), static_cast<off_t>(text.size())) != 0)
    RaiseWriteError(fileName, errno);
  if (::fsync(fd.Get()) != 0) RaiseWriteError(fileName, errno);
  if (fd.Close() != 0) RaiseWriteError(fileName, errno);
}

// Closes a descriptor and removes a temporary file unless released.
class TempFile {
 public:
  TempFile(FileDescriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
  ~TempFile() {
    fd_.Close();
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  int fd() const { return fd_.Get(); }
  const std::string& path() const { return path_; }
  int Close() { return fd_.Close(); }
  void Release() { path_.clear(); }

 private:
  FileDescriptor fd_;
  std::string path_;
};

// The file a save really replaces: the target of a symbolic link, else the name itself.
std::string ResolveTarget(const std::string& fileName) {
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(fileName.c_str(), nullptr),
                                                      &std::free);
    if (real) return real.get();
  }
  return fileName;
}

}  // namespace

std::optional<int> ParseIniInteger(std::string_view text) {
  return ReadInteger(Trim(text), {.dollarHex = false, .signedHex = false});
}

TIniFile::TIniFile(const std::string& fileName) { Load(fileName); }

void TIniFile::Load(const std::string& fileName) {
  std::string contents;
  if (!fileName.empty()) {
    // Opened without waiting (a FIFO would wait for a writer) and read only when it is a
    // regular file of a sensible size (a device such as /dev/zero never ends).
    FileDescriptor fd(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid()) {
      const int err = errno;
      if (err != ENOENT && err != ENOTDIR)
        RaiseFileError(kIniErrorClass, "Não foi possível ler o arquivo " + fileName, err);
    } else {
      struct stat st {};
      if (::fstat(fd.Get(), &st) != 0)
        RaiseFileError(kIniErrorClass, "Não foi possível ler o arquivo " + fileName, errno);
      if (!S_ISREG(st.st_mode)) RaiseNotARegularFile(fileName);
      if (st.st_size > kMaxFileBytes) RaiseTooLarge(fileName);
      if (!ReadAll(fd.Get(), contents))
        RaiseFileError(kIniErrorClass, "Não foi possível ler o arquivo " + fileName, errno);
      if (contents.size() > static_cast<std::size_t>(kMaxFileBytes)) RaiseTooLarge(fileName);
    }
  }
  LoadFromText(contents, fileName);
}

void TIniFile::LoadFromText(std::string_view text, const std::string& fileName) {
  fileName_ = fileName;
  lines_.clear();
  // A line ends at LF, CR LF or a CR alone (as files from old Mac editors and hand-made ones
  // have it): no value read ever holds a line break, so whatever loads can be saved again.
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t brk = text.find_first_of("\r\n", pos);
    Line line;
    if (brk == std::string_view::npos) {
      line.text = std::string(text.substr(pos));
      pos = text.size();
    } else {
      line.text = std::string(text.substr(pos, brk - pos));
      const bool crlf = text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n';
      line.eol = crlf ? "\r\n" : std::string(1, text[brk]);
      pos = brk + line.eol.size();
    }
    lines_.push_back(std::move(line));
  }
}

std::optional<std::size_t> TIniFile::FindSection(std::string_view section) const {
  std::string_view wanted = Trim(section);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    ParsedLine p = Parse(lines_[i].text, i == 0);
    if (p.kind == LineKind::Section && EqualsIgnoringCase(p.name, wanted)) return i;
  }
  return std::nullopt;
}

std::size_t TIniFile::SectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && Parse(lines_[i].text, false).kind != LineKind::Section) ++i;
  return i;
}

std::optional<std::size_t> TIniFile::FindKey(std::size_t header, std::string_view key) const {
  std::string_view wanted = Trim(key);
  std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    ParsedLine p = Parse(lines_[i].text, false);
    if (p.kind == LineKind::Key && EqualsIgnoringCase(p.name, wanted)) return i;
  }
  return std::nullopt;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const {
  auto header = FindSection(section);
  if (!header) return std::string(def);
  auto line = FindKey(*header, key);
  if (!line) return std::string(def);
  return std::string(Parse(lines_[*line].text, false).value);
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  auto header = FindSection(section);
  return header && FindKey(*header, key);
}

bool TIniFile::SectionExists(std::string_view section) const {
  return FindSection(section).has_value();
}

void TIniFile::InsertLine(std::size_t at, std::string text) {
  if (at > 0 && lines_[at - 1].eol.empty()) lines_[at - 1].eol.assign(1, '\n');  // not = "\n": g++ 12 warns falsely there
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), "\n"});
}

void TIniFile::WriteString(std::string_view section, std::string_view key,
                           std::string_view value) {
  CheckSectionName(section);
  CheckKeyName(key);
  if (HasLineBreak(value)) {
    throw EDovraError(kIniErrorClass, "O valor de " + std::string(Trim(key)) +
                                          " não pode conter quebras de linha");
  }
  std::string newLine = std::string(Trim(key)) + "=" + std::string(value);

  auto header = FindSection(section);
  if (!header) {
    std::string sectionLine(1, '[');  // appended, not "[" + s + "]": g++ 12 warns falsely there
    sectionLine.append(Trim(section)).push_back(']');
    InsertLine(lines_.size(), std::move(sectionLine));
    InsertLine(lines_.size(), std::move(newLine));
    return;
  }
  if (auto at = FindKey(*header, key)) {
    Line& line = lines_[*at];
    ParsedLine p = Parse(line.text, false);
    if (p.value == value) return;
    line.text = line.text.substr(0, p.valueStart) + std::string(value);
    return;
  }
  std::size_t insertAt = *header + 1;
  std::size_t end = SectionEnd(*header);
  for (std::size_t i = *header + 1; i < end; ++i) {
    if (Parse(lines_[i].text, false).kind == LineKind::Key) insertAt = i + 1;
  }
  InsertLine(insertAt, std::move(newLine));
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  auto header = FindSection(section);
  if (!header) return def;
  auto line = FindKey(*header, key);
  if (!line) return def;
  return ParseIniInteger(Parse(lines_[*line].text, false).value).value_or(def);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::string TIniFile::Text() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.text;
    out += line.eol;
  }
  return out;
}

void TIniFile::Save() const {
  if (fileName_.empty()) {
    throw EFileError(kIniErrorClass, "Não foi possível gravar o arquivo: nome do arquivo vazio");
  }
  const std::string target = ResolveTarget(fileName_);
  const std::string text = Text();

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists) {
    if (!S_ISREG(st.st_mode)) RaiseNotARegularFile(fileName_);
    // A file nobody may write (0444) is refused even for root, who could replace it.
    if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
      throw EFileError(kIniErrorClass,
                       "Não é possível gravar o arquivo " + fileName_ + ": sem permissão de escrita",
                       EACCES);
  }
  RemoveStaleTemporaries(target);

  // The temporary file lives in the same folder, so the rename never crosses file systems.
  const std::string prefix = TemporaryPrefix(target);
  const std::string folder = FolderOf(target);
  static std::atomic<unsigned> counter{0};
  FileDescriptor fd;
  std::string tmpName;
  for (int attempt = 0; !fd.Valid(); ++attempt) {
    tmpName = prefix + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    // Private until it has the file's own mode; a new file gets the usual umask.
    fd = FileDescriptor(::open(tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                               exists ? 0600 : 0666));
    if (fd.Valid()) break;
    const int err = errno;
    // A folder that takes no new file, holding a file that may be written: rewrite it there.
    if (exists && (err == EACCES || err == EPERM || err == EROFS))
      return RewriteInPlace(fileName_, target, text);
    if (err != EEXIST || attempt >= 100) RaiseWriteError(fileName_, err);
  }
  TempFile tmp(std::move(fd), tmpName);

  // The file keeps its owner, group and mode; when they cannot be given to a new file (the
  // owner is someone else), the file is rewritten in place instead.
  if (exists) {
    if (::fchown(tmp.fd(), st.st_uid, st.st_gid) != 0) {
      if (errno != EPERM) RaiseWriteError(fileName_, errno);
      tmp.Close();
      return RewriteInPlace(fileName_, target, text);
    }
    if (::fchmod(tmp.fd(), st.st_mode & 07777) != 0) RaiseWriteError(fileName_, errno);
  }
  if (!WriteAll(tmp.fd(), text)) RaiseWriteError(fileName_, errno);
  if (::fsync(tmp.fd()) != 0) RaiseWriteError(fileName_, errno);
  if (tmp.Close() != 0) RaiseWriteError(fileName_, errno);
  if (::rename(tmp.path().c_str(), target.c_str()) != 0) RaiseWriteError(fileName_, errno);
  tmp.Release();

  // Make the rename itself durable; a folder that cannot be synced does not undo the save.
  const FileDescriptor dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.Valid()) ::fsync(dirFd.Get());
}

}  // namespace dovra
