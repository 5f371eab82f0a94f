// Support utilities: text, code-page, log-file and byte helpers shared by every subsystem.
// This header: the error base class whose class name the logs show ("EPosPrinterException: ..."),
// and the category callers test to decide what to do about an error.
#pragma once

#include <stdexcept>
#include <string>

namespace dovra {

// What kind of failure an error reports, so that callers can react without reading messages:
//  kTimeout               the other side did not answer or take data in time (retry later)
//  kRefusedOrUnreachable  a connection was refused, lost or cannot be made (printer or server
//                         off, cable or network down)
//  kNotAcceptingData      the printer is there but takes no data (off line, cover open, queue
//                         stopped)
//  kOutOfPaper            the printer reports that it has no paper
//  kNotFound              the port, printer, host or file does not exist
//  kPermission            the user may not use the port or file
//  kFatal                 anything else: a setting out of range, a broken file, a library error
enum class ErrorCategory {
  kFatal,
  kTimeout,
  kRefusedOrUnreachable,
  kNotAcceptingData,
  kOutOfPaper,
  kNotFound,
  kPermission,
};

// The value name, for logs and test output ("kTimeout").
const char* NameOf(ErrorCategory category);

// The category of a system error number (ENOENT: kNotFound, EACCES: kPermission, ...).
ErrorCategory CategoryOfErrno(int err);

// Every error the library raises carries the class name that log lines and wrapped messages
// print in front of the message, a category, and the system error number behind it (errno, or
// 0 when the failure did not come from a system call).
class EDovraError : public std::runtime_error {
 public:
  EDovraError(std::string className, const std::string& message,
              ErrorCategory category = ErrorCategory::kFatal, int systemError = 0)
      : std::runtime_error(message),
        className_(std::move(className)),
        category_(category),
        systemError_(systemError) {}
  const std::string& ClassName() const noexcept { return className_; }
  std::string Message() const { return what(); }
  ErrorCategory Category() const noexcept { return category_; }
  int SystemError() const noexcept { return systemError_; }

 private:
  std::string className_;
  ErrorCategory category_;
  int systemError_;
};

// Raised by the printer component with a user-facing Portuguese message.
class EPosPrinterException : public EDovraError {
 public:
  explicit EPosPrinterException(const std::string& message)
      : EDovraError("EPosPrinterException", message) {}
};

// A file could not be created, opened, read or written; the category follows the system error.
class EFileError : public EDovraError {
 public:
  EFileError(std::string className, const std::string& message, int systemError = 0)
      : EDovraError(std::move(className), message,
                    systemError != 0 ? CategoryOfErrno(systemError) : ErrorCategory::kFatal,
                    systemError) {}
};

// Class name of any exception, for logs and wrapped messages: ClassName() of an
// EDovraError, otherwise the type name without its namespace ("runtime_error").
std::string ErrorClassName(const std::exception& e);

// Category of any exception: Category() of an EDovraError, kFatal for any other.
ErrorCategory CategoryOf(const std::exception& e);

}  // namespace dovra
