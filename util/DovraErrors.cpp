/*
 * Gives exceptions a short class name and an ErrorCategory. An EDovraError answers both itself;
 * any other exception is named from its demangled runtime type with the namespaces stripped, and
 * is always kFatal. CategoryOfErrno groups errno values, and NameOf spells an enumerator.
 */
#include <dovrapos/util/DovraErrors.h>

#include <cxxabi.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace dovra {

namespace {

// "std::__cxx11::foo[abi:cxx11]" -> "foo"; namespaces inside template arguments stay.
std::string WithoutNamespace(std::string name) {
  // Erases every "[abi:...]" tag; one with no closing bracket is erased to the end of the name.
  for (std::size_t p; (p = name.find("[abi:")) != std::string::npos;) {
    const std::size_t end = name.find(']', p);
    name.erase(p, end == std::string::npos ? std::string::npos : end - p + 1);
  }
  // depth counts open "<" and "(", so a "::" inside template or function arguments is skipped; cut
  // ends just after the last top-level "::", as in "std::vector<std::string>" giving
  // "vector<std::string>".
  int depth = 0;
  std::size_t cut = 0;
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '<' || name[i] == '(') ++depth;
    else if (name[i] == '>' || name[i] == ')') --depth;
    else if (depth == 0 && name[i] == ':' && name[i + 1] == ':') cut = i + 2;
  }
  return name.substr(cut);
}

}  // namespace

std::string ErrorClassName(const std::exception& e) {
  if (const auto* dovraError = dynamic_cast<const EDovraError*>(&e)) return dovraError->ClassName();
  const char* mangled = typeid(e).name();
  int status = 0;
  // __cxa_demangle returns malloc'd memory, hence std::free; on a nonzero status the mangled name
  // is used as it is.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return WithoutNamespace(status == 0 && demangled ? demangled.get() : mangled);
}

const char* NameOf(ErrorCategory category) {
  switch (category) {
    case ErrorCategory::kFatal: return "kFatal";
    case ErrorCategory::kTimeout: return "kTimeout";
    case ErrorCategory::kRefusedOrUnreachable: return "kRefusedOrUnreachable";
    case ErrorCategory::kNotAcceptingData: return "kNotAcceptingData";
    case ErrorCategory::kOutOfPaper: return "kOutOfPaper";
    case ErrorCategory::kNotFound: return "kNotFound";
    case ErrorCategory::kPermission: return "kPermission";
  }
  // Reached only for a value that is none of the enumerators.
  return "?";
}

ErrorCategory CategoryOfErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
      return ErrorCategory::kNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return ErrorCategory::kPermission;
    case ETIMEDOUT:
      return ErrorCategory::kTimeout;
    case ECONNREFUSED:
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
    case ENOTCONN:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
      return ErrorCategory::kRefusedOrUnreachable;
    // Any errno not listed, EINTR included, counts as kFatal.
    default:
      return ErrorCategory::kFatal;
  }
}

ErrorCategory CategoryOf(const std::exception& e) {
  if (const auto* dovraError = dynamic_cast<const EDovraError*>(&e)) return dovraError->Category();
  return ErrorCategory::kFatal;
}

}  // namespace dovra
