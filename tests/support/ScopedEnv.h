// An environment variable set for the life of an object.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace dovra::testing {

// Sets an environment variable for the life of the object, then puts the old value back.
class TScopedEnv {
 public:
  TScopedEnv(const std::string& name, const std::string& value) : name_(name) {
    if (const char* old = ::getenv(name.c_str())) old_ = old;
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  ~TScopedEnv() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace dovra::testing
