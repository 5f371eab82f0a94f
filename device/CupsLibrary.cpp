/*
 * Loads a CUPS client library with dlopen and fills a TCupsLibrary with each call listed in
 * CupsCalls.inc, resolved by dlsym. LoadCupsLibrary caches the outcome per file name under a
 * mutex. That outcome is either the library or an error text, so each name is tried once and a
 * failure is reported again without a retry.
 */
#include "CupsLibrary.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

namespace dovra {

namespace {

// The outcome of one load: library is set on success, and error is set otherwise.
struct TLoaded {
  std::unique_ptr<TCupsLibrary> library;
  std::string error;
};

// Finds every call in the opened library; false, with the name of the first missing one,
// when the library lacks any.
bool FindCalls(void* handle, TCupsLibrary& cups, std::string& missing) {
// Expanded once per name in CupsCalls.inc; each expansion casts the symbol to the declared CUPS
// function's type and stops at the first missing one.
#define DOVRA_CUPS_CALL(name)                                                   \
  cups.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
  if (cups.name == nullptr) {                                                   \
    missing = #name;                                                            \
    return false;                                                               \
  }
#include "CupsCalls.inc"
#undef DOVRA_CUPS_CALL
  return true;
}

TLoaded Load(const std::string& fileName) {
  TLoaded loaded;
  // RTLD_NOW resolves every symbol at once, so a broken library fails here rather than at its
  // first call.
  void* handle = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    loaded.error = "a biblioteca do CUPS (" + fileName + ") não pôde ser carregada" +
                   (why != nullptr ? std::string(": ") + why : std::string());
    return loaded;
  }
  auto cups = std::make_unique<TCupsLibrary>();
  std::string missing;
  if (!FindCalls(handle, *cups, missing)) {
    ::dlclose(handle);
    loaded.error = "a biblioteca do CUPS (" + fileName + ") não tem a função " + missing;
    return loaded;
  }
  loaded.library = std::move(cups);
  return loaded;
}

}  // namespace

const TCupsLibrary* LoadCupsLibrary(const std::string& fileName, std::string& error) {
  static std::mutex mutex;
  static std::map<std::string, TLoaded> loaded;
  const std::lock_guard<std::mutex> lock(mutex);
  auto it = loaded.find(fileName);
  // A failed load is stored as well, so a file name that failed is never loaded again.
  if (it == loaded.end()) it = loaded.emplace(fileName, Load(fileName)).first;
  error = it->second.error;
  return it->second.library.get();
}

}  // namespace dovra
