// A small JSON value with a strict reader and a writer, for the print service's requests and
// answers (and the tests' WebDriver talk).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dovra::service {

namespace detail {
class JsonReader;
}

// A text that is not one JSON value; the message says what and where, in Portuguese.
class EJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TJson {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };
  using Member = std::pair<std::string, TJson>;

  TJson() = default;
  TJson(std::nullptr_t) {}
  TJson(bool value) : kind_(Kind::Bool), bool_(value) {}
  TJson(int value) : kind_(Kind::Number), number_(value) {}
  TJson(long value) : kind_(Kind::Number), number_(static_cast<double>(value)) {}
  TJson(long long value) : kind_(Kind::Number), number_(static_cast<double>(value)) {}
  TJson(double value) : kind_(Kind::Number), number_(value) {}
  TJson(std::string value) : kind_(Kind::String), string_(std::move(value)) {}
  TJson(std::string_view value) : kind_(Kind::String), string_(value) {}
  TJson(const char* value) : kind_(Kind::String), string_(value) {}

  static TJson Array(std::vector<TJson> items = {});
  static TJson Object(std::initializer_list<Member> members = {});

  Kind GetKind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsBool() const { return kind_ == Kind::Bool; }
  bool IsNumber() const { return kind_ == Kind::Number; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsArray() const { return kind_ == Kind::Array; }
  bool IsObject() const { return kind_ == Kind::Object; }

  // The value of its kind; asking a value of another kind raises EJsonError.
  bool Bool() const;
  double Number() const;
  const std::string& String() const;
  const std::vector<TJson>& Items() const;
  const std::vector<Member>& Members() const;

  // The member named `key` of an object, or nullptr (also for a value that is no object).
  const TJson* Find(std::string_view key) const;
  // Sets a member of an object (replacing one of the same name); returns *this.
  TJson& Set(std::string key, TJson value);
  // Appends to an array; returns *this.
  TJson& Push(TJson value);

  bool operator==(const TJson&) const = default;

 private:
  friend class detail::JsonReader;

  Kind kind_ = Kind::Null;
  bool bool_ = false;
  double number_ = 0;
  std::string string_;
  std::vector<TJson> items_;
  std::vector<Member> members_;
};

// Reads exactly one JSON value (RFC 8259) surrounded by optional white space. Strings must be
// valid UTF-8, objects may not repeat a name, and values nest at most kMaxJsonDepth deep.
inline constexpr int kMaxJsonDepth = 64;
TJson ParseJson(std::string_view text);

// Compact JSON text. Bytes of a string that are not valid UTF-8 become U+FFFD (text read from
// a printer may be in its own code page); numbers that are not finite become null.
std::string WriteJson(const TJson& value);

}  // namespace dovra::service
