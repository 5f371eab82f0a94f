/*
 * Drives a Linux serial line on top of the non-blocking descriptor stream. Open accepts only a
 * terminal and attaches it. Configure puts the line in raw mode with the requested framing, speed
 * and flow control. Purge, Drain and the RTS/DTR setters act on the open line. Each operation that
 * reports errors first clears the last error, reports failures through Fail (which may throw), and
 * announces success through Notify. The file also finds ports for listing: it probes the ttyS
 * nodes through sysfs and the driver, and takes the ttyUSB and ttyACM nodes by name.
 */
#include <dovrapos/device/SerialLine.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <thread>

#include <dovrapos/util/FileDescriptor.h>

namespace dovra {

namespace {

// The speeds termios names; any other rate goes through termios2.
speed_t StandardSpeed(int baud) {
  // B0 doubles as "no named constant", so a rate such as 250000 returns B0 and Configure sets it
  // exactly afterwards.
  switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    case 1152000: return B1152000;
    case 1500000: return B1500000;
    case 2000000: return B2000000;
    case 2500000: return B2500000;
    case 3000000: return B3000000;
    case 3500000: return B3500000;
    case 4000000: return B4000000;
    default: return B0;
  }
}

tcflag_t DataBitsFlag(int dataBits) {
  switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    // Any value other than 5, 6 or 7 gives eight bits; Configure has already rejected values
    // outside 5 to 8.
    default: return CS8;
  }
}

}  // namespace

TSerialLine::~TSerialLine() { Close(); }

void TSerialLine::Open(const std::string& path) {
  // Closes any previous line first, so a TSerialLine holds at most one descriptor. path_ is set
  // before opening so that every later message names the path, even after a failed open.
  Close();
  ClearError();
  path_ = path;
  // O_NOCTTY keeps the line from becoming the controlling terminal, and O_NONBLOCK keeps open from
  // waiting on modem lines.
  FileDescriptor fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.Valid()) {
    // errno is saved at once, because building the message can change it.
    const int err = errno;
    Fail(CategoryOfErrno(err), err, "Não foi possível abrir " + path + ": " + SystemReason(err));
    return;
  }
  // A regular file or a printer node opens fine but is refused here with ENOTTY, so only terminals
  // are attached.
  if (!::isatty(fd.Get())) {
    fd.Close();
    Fail(ErrorCategory::kFatal, ENOTTY,
         "Não foi possível abrir " + path + ": não é uma linha serial");
    return;
  }
  // Release hands the descriptor to the stream; Attach keeps it non-blocking and the stream closes
  // it in Close or its destructor.
  Attach(fd.Release());
  Notify(TSerialStatusReason::Open, path);
}

void TSerialLine::Configure(int baud, int dataBits, char parity, int stopCode, bool softFlow,
                            bool hardFlow) {
  ClearError();
  if (!IsOpen()) {
    FailNotOpen();
    return;
  }
  // The same ranges TSerialSettings enforces. For example, 9600 with 8 data bits passes, while 45
  // baud or 9 data bits fails with EINVAL before the line is touched.
  if (baud < 50 || baud > 4000000 || dataBits < 5 || dataBits > 8) {
    Fail(ErrorCategory::kFatal, EINVAL,
         "Configuração inválida para " + path_ + ": " + std::to_string(baud) + " " +
             std::to_string(dataBits));
    return;
  }
  termios tio{};
  // Starts from the current attributes, so settings this code does not touch, such as the other
  // control characters, are kept.
  if (::tcgetattr(Fd(), &tio) != 0) {
    const int err = errno;
    Fail(CategoryOfErrno(err), err,
         "Erro ao ler a configuração de " + path_ + ": " + SystemReason(err));
    return;
  }
  // Raw bytes in both directions: no line editing, echo, signals or CR/LF translation.
  tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                   IXANY | INPCK);
  tio.c_oflag &= ~OPOST;
  tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // All framing and flow bits are cleared first, so nothing from a previous configuration
  // survives.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  // CLOCAL makes the line ignore modem-status lines, so it works without carrier detect, and CREAD
  // turns on the receiver.
  tio.c_cflag |= DataBitsFlag(dataBits) | CREAD | CLOCAL;
  // Any other letter, 'N' included, leaves parity off. With CMSPAR the parity bit is fixed: PARODD
  // gives mark (1) and no PARODD gives space (0).
  switch (std::toupper(static_cast<unsigned char>(parity))) {
    case 'O': tio.c_cflag |= PARENB | PARODD; break;
    case 'E': tio.c_cflag |= PARENB; break;
    case 'M': tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 'S': tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  // Input parity checking is turned on only when a parity bit is sent.
  if (tio.c_cflag & PARENB) tio.c_iflag |= INPCK;
  // termios offers only one or two stop bits, so code 1 (one and a half) and code 2 both set
  // CSTOPB.
  if (stopCode == 1 || stopCode == 2) tio.c_cflag |= CSTOPB;
  if (softFlow) tio.c_iflag |= IXON | IXOFF;
  if (hardFlow) tio.c_cflag |= CRTSCTS;
  // Reads never wait inside the driver: the descriptor is non-blocking and poll keeps time.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;

  const speed_t standard = StandardSpeed(baud);
  // A rate with no constant, for example 250000, is first set as B38400 so that tcsetattr accepts
  // the attributes. SetCustomSpeed then replaces it; 9600 gives B9600 and skips that step.
  const speed_t speed = standard != B0 ? standard : B38400;  // replaced below by the exact rate
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  if (const int err = SetAttributes(Fd(), tio); err != 0) {
    Fail(CategoryOfErrno(err), err, "Erro ao configurar " + path_ + ": " + SystemReason(err));
    return;
  }
  if (standard == B0) {
    // Runs only after the attributes are applied, so the exact rate overrides the B38400
    // placeholder.
    if (const int err = detail::SetCustomSpeed(Fd(), baud); err != 0) {
      Fail(ErrorCategory::kFatal, err,
           "Velocidade " + std::to_string(baud) + " não aceita por " + path_ + ": " +
               SystemReason(err));
      return;
    }
  }
  // Summary for status listeners, such as "9600 8N1" or "19200 7E2 XON/XOFF". Stop code 1 is shown
  // as "2", the setting actually applied.
  std::string settings = std::to_string(baud) + " " + std::to_string(dataBits) +
                         static_cast<char>(std::toupper(static_cast<unsigned char>(parity))) +
                         (stopCode == 0 ? "1" : "2");
  if (softFlow) settings += " XON/XOFF";
  if (hardFlow) settings += " RTS/CTS";
  Notify(TSerialStatusReason::Configure, settings);
}

int TSerialLine::SetAttributes(int fd, const termios& attributes) {
  // Returns 0 or the errno of tcsetattr, captured before anything else can change it. TCSANOW
  // applies the change without waiting for pending output.
  return ::tcsetattr(fd, TCSANOW, &attributes) == 0 ? 0 : errno;
}

bool TSerialLine::SetModemLine(int bit, bool on) {
  ClearError();
  if (!IsOpen()) {
    FailNotOpen();
    return false;
  }
  // The ioctl reads the bit mask through a pointer, so the bit is copied into a local.
  int bits = bit;
  if (::ioctl(Fd(), on ? TIOCMBIS : TIOCMBIC, &bits) == 0) return true;
  const int err = errno;
  // ENOTTY and EINVAL mean the device does not take these ioctls. They return false without
  // recording an error; any other failure is reported.
  if (err == ENOTTY || err == EINVAL) return false;
  Fail(CategoryOfErrno(err), err,
       "Erro ao mudar as linhas de controle de " + path_ + ": " + SystemReason(err));
  return false;
}

bool TSerialLine::SetRTS(bool on) { return SetModemLine(TIOCM_RTS, on); }
bool TSerialLine::SetDTR(bool on) { return SetModemLine(TIOCM_DTR, on); }

void TSerialLine::Purge() {
  ClearError();
  if (!IsOpen()) {
    FailNotOpen();
    return;
  }
  // TCIFLUSH drops only bytes received but not yet read; output already queued is left alone.
  if (::tcflush(Fd(), TCIFLUSH) != 0) {
    const int err = errno;
    Fail(CategoryOfErrno(err), err, "Erro ao limpar " + path_ + ": " + SystemReason(err));
    return;
  }
  // Also empties the stream's own buffer and reads off anything that arrived after the flush.
  DiscardInput();
  Notify(TSerialStatusReason::Purge, path_);
}

// Waits for the driver's output queue to empty, counting the time-out from the last change in the
// queued count, so a queue that keeps shrinking never times out. For example, with 500 ms, a count
// stuck at 120 bytes for 500 ms gives false. A closed line, a failing TIOCOUTQ or an empty queue
// counts as drained.
bool TSerialLine::Drain(int timeoutMs) {
  if (!IsOpen()) return true;
  using Clock = std::chrono::steady_clock;
  auto lastProgress = Clock::now();
  // -1 is never a queued count, so the first pass always records progress.
  int lastQueued = -1;
  for (;;) {
    int queued = 0;
    if (::ioctl(Fd(), TIOCOUTQ, &queued) != 0 || queued <= 0) return true;
    const auto now = Clock::now();
    if (queued != lastQueued) {
      lastQueued = queued;
      lastProgress = now;
    } else if (now - lastProgress >= std::chrono::milliseconds(timeoutMs)) {
      return false;
    }
    // Checks every 5 ms; the loop has no overall limit while the count keeps changing.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool SerialPortHasHardware(const std::string& devicePath) {
  const FileDescriptor fd(::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  // EBUSY means the port is held by another process, which counts as hardware present; any other
  // open failure counts as absent.
  if (!fd.Valid()) return errno == EBUSY;
  serial_struct info{};
  // When TIOCGSERIAL fails the port is assumed present; only a driver that answers PORT_UNKNOWN
  // rules it out.
  return ::ioctl(fd.Get(), TIOCGSERIAL, &info) != 0 || info.type != PORT_UNKNOWN;
}

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Numbers n of the entries named prefix + n in a folder, in numeric order.
std::vector<long> NumberedEntries(const std::string& folder, const std::string& prefix,
                                  const std::vector<std::string>& names) {
  std::vector<long> numbers;
  for (const std::string& name : names) {
    // At least one character must follow the prefix, so a bare "ttyUSB" is skipped.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    // At most nine digits fit in 32 bits, so stol cannot overflow.
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
      continue;
    // Entries that stat cannot reach are left out.
    if (Exists(folder + "/" + name)) numbers.push_back(std::stol(digits));
  }
  // Numeric order puts ttyUSB10 after ttyUSB2, and unique drops repeated numbers, such as
  // "ttyUSB01" and "ttyUSB1", which both give 1.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

}  // namespace

std::vector<std::string> FindSerialPorts(int highest, const std::string& devRoot,
                                         const std::string& sysRoot,
                                         const TSerialHardwareProbe& hardwareBacked) {
  std::vector<std::string> ports;
  // The conditional yields a temporary probe in either case, and the reference keeps it alive for
  // the whole scan.
  const TSerialHardwareProbe& probe =
      hardwareBacked ? hardwareBacked : TSerialHardwareProbe(SerialPortHasHardware);
  // The kernel creates ttyS0..31 whether or not a UART is there; sysfs and the driver tell.
  for (int n = 1; n <= highest; ++n) {
    const std::string node = "ttyS" + std::to_string(n - 1);
    if (!Exists(sysRoot + "/class/tty/" + node + "/device")) continue;
    try {
      if (probe(devRoot + "/" + node)) ports.push_back("COM" + std::to_string(n));
    } catch (...) {
      // One port that cannot be probed does not end the scan.
    }
  }

  std::vector<std::string> names;
  // A missing or unreadable devRoot just gives no USB or ACM ports.
  if (DIR* dir = ::opendir(devRoot.c_str())) {
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  // After all COM names, ttyUSB ports come first and then ttyACM ports, each in numeric order, as
  // full paths under devRoot.
  for (const char* prefix : {"ttyUSB", "ttyACM"})
    for (long n : NumberedEntries(devRoot, prefix, names))
      ports.push_back(devRoot + "/" + prefix + std::to_string(n));
  return ports;
}

}  // namespace dovra
