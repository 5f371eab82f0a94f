/*
 * Provides a small JSON value type with a strict parser and a writer. ParseJson runs JsonReader
 * over the text, building TJson values recursively. The reader rejects duplicate keys, invalid
 * UTF-8, lone surrogates, deep nesting and numbers outside double range, and reports the byte
 * offset in EJsonError. WriteJson walks a TJson back into text, keeping object members in
 * insertion order and replacing bad UTF-8 with U+FFFD. The accessors throw EJsonError when asked
 * for the wrong kind.
 */
#include <dovrapos/service/Json.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_set>

namespace dovra::service {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point of the UTF-8 sequence at text[i], advancing i past it; -1 (with i past the
// first byte) for a malformed, overlong, surrogate or out-of-range sequence.
long DecodeUtf8(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int length;
  long code;
  long least;
  // The lead byte's high bits give the length and the smallest code point that length may encode:
  // 110xxxxx means 2 bytes from 0x80, 1110xxxx means 3 from 0x800, and 11110xxx means 4 from
  // 0x10000. A continuation byte or a byte of 0xF8 and above as lead fails.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    ++i;
    return -1;
  }
  // A sequence cut off by the end of the text fails rather than reading past it.
  if (i + length > text.size()) {
    ++i;
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return -1;
    }
    code = (code << 6) | (next & 0x3F);
  }
  // Rejects overlong forms, values past U+10FFFF and surrogate code points. For example, C0 80
  // decodes to 0, which is below least 0x80, so it fails.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++i;
    return -1;
  }
  i += length;
  return code;
}

// Encodes a code point in 1 to 4 bytes using the same ranges. Escape's largest result is 0x10FFFF,
// so the 4-byte branch never gets a larger value from the parser.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

namespace detail {

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  // Blanks are allowed before and after the single top-level value. Anything else after it fails,
  // so "{} {}" is rejected.
  TJson Document() {
    SkipBlanks();
    TJson value = Value(0);
    SkipBlanks();
    if (pos_ != text_.size()) Fail("texto depois do fim do valor");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EJsonError("JSON inválido na posição " + std::to_string(pos_) + ": " + what);
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++pos_;
  }

  void Expect(char c) {
    if (Peek() != c || AtEnd()) Fail(std::string("esperado '") + c + "'");
    ++pos_;
  }

  // substr clamps at the end, so a cut-off "tru" compares unequal and fails instead of reading
  // past the text.
  void Word(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) Fail("valor desconhecido");
    pos_ += word.size();
  }

  TJson Value(int depth) {
    // depth counts the enclosing arrays and objects, with the top value at 0. A value nested
    // kMaxJsonDepth levels deep fails, which bounds the recursion.
    if (depth >= kMaxJsonDepth) Fail("valores aninhados demais");
    switch (Peek()) {
      case '{': return ObjectValue(depth);
      case '[': return ArrayValue(depth);
      case '"': return TJson(StringValue());
      case 't': Word("true"); return TJson(true);
      case 'f': Word("false"); return TJson(false);
      case 'n': Word("null"); return TJson();
      default: break;
    }
    if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) return TJson(NumberValue());
    // Fail never returns, so no return statement follows it.
    Fail(AtEnd() ? "fim inesperado do texto" : "valor esperado");
  }

  // "<open> item, item, ... <close>", with blanks anywhere between.
  template <typename ReadItem>
  void List(char open, char close, ReadItem readItem) {
    // An empty list closes right after the opening character. Otherwise items are read until one
    // is not followed by a comma. A trailing comma, as in "[1,]", hands ']' to readItem, and the
    // item read fails there.
    Expect(open);
    SkipBlanks();
    if (Peek() == close) {
      ++pos_;
      return;
    }
    for (;;) {
      SkipBlanks();
      readItem();
      SkipBlanks();
      if (Peek() != ',') break;
      ++pos_;
    }
    Expect(close);
  }

  TJson ObjectValue(int depth) {
    TJson object = TJson::Object();
    // names holds the keys seen so far, so a repeated key fails instead of one value hiding the
    // other. Members are appended directly rather than through Set, keeping document order.
    std::unordered_set<std::string> names;
    List('{', '}', [&] {
      if (Peek() != '"') Fail("nome de campo esperado");
      std::string key = StringValue();
      if (!names.insert(key).second) Fail("campo repetido \"" + key + "\"");
      SkipBlanks();
      Expect(':');
      SkipBlanks();
      object.members_.emplace_back(std::move(key), Value(depth + 1));
    });
    return object;
  }

  TJson ArrayValue(int depth) {
    TJson array = TJson::Array();
    List('[', ']', [&] { array.Push(Value(depth + 1)); });
    return array;
  }

  // Reads exactly four hex digits of either case, so "00e9" gives 0xE9.
  unsigned Hex4() {
    if (pos_ + 4 > text_.size()) Fail("escape \\u incompleto");
    unsigned value = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text_[pos_++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') value |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') value |= static_cast<unsigned>(c - 'A' + 10);
      else Fail("escape \\u inválido");
    }
    return value;
  }

  char32_t Escape() {
    const char c = Peek();
    if (AtEnd()) Fail("fim inesperado do texto");
    ++pos_;
    switch (c) {
      case '"': return '"';
      case '\\': return '\\';
      case '/': return '/';
      case 'b': return '\b';
      case 'f': return '\f';
      case 'n': return '\n';
      case 'r': return '\r';
      case 't': return '\t';
      case 'u': break;
      default: Fail("escape inválido");
    }
    const unsigned first = Hex4();
    if (first >= 0xDC00 && first <= 0xDFFF) Fail("surrogate UTF-16 isolado");
    if (first < 0xD800 || first > 0xDBFF) return first;
    if (text_.substr(pos_, 2) != "\\u") Fail("surrogate UTF-16 isolado");
    pos_ += 2;
    const unsigned second = Hex4();
    if (second < 0xDC00 || second > 0xDFFF) Fail("surrogate UTF-16 isolado");
    return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
  }

  std::string StringValue() {
    Expect('"');
    std::string out;
    for (;;) {
      if (AtEnd()) Fail("texto sem aspas de fechamento");
      const unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c == '\\') {
        ++pos_;
        AppendUtf8(out, Escape());
      } else if (c < 0x20) {
        Fail("caractere de controle dentro de um texto");
      } else if (c < 0x80) {
        out += static_cast<char>(c);
        ++pos_;
      } else {
        // A non-ASCII byte starts one UTF-8 sequence, which is checked and then copied unchanged.
        // pos_ is reset before failing so the error names the sequence's first byte.
        const std::size_t start = pos_;
        if (DecodeUtf8(text_, pos_) < 0) {
          pos_ = start;
          Fail("UTF-8 inválido");
        }
        out.append(text_.substr(start, pos_ - start));
      }
    }
  }

  // Scans the JSON number grammar before converting, so forms JSON forbids are rejected. "+1" and
  // ".5" never reach here, "1." fails for lack of fraction digits, and "01" stops after the "0",
  // leaving "1" as stray text. from_chars then converts exactly the scanned bytes, and a value too
  // large for a double, such as 1e400, fails.
  double NumberValue() {
    const std::size_t start = pos_;
    const auto digits = [&] {
      const std::size_t from = pos_;
      while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++pos_;
      return pos_ - from;
    };
    if (Peek() == '-') ++pos_;
    if (Peek() == '0') {
      ++pos_;
    } else if (digits() == 0) {
      Fail("número inválido");
    }
    if (Peek() == '.') {
      ++pos_;
      if (digits() == 0) Fail("número inválido");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++pos_;
      if (Peek() == '+' || Peek() == '-') ++pos_;
      if (digits() == 0) Fail("número inválido");
    }
    double value = 0;
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (end != last || ec != std::errc() || !std::isfinite(value)) Fail("número fora do alcance");
    return value;
  }

  // text_ is only a view, so the caller's text must outlive the reader. ParseJson meets this by
  // using the reader within one call.
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace detail

namespace {

void WriteString(std::string& out, std::string_view s) {
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const std::size_t start = i;
      if (DecodeUtf8(s, i) < 0) {
        AppendUtf8(out, kReplacement);
      } else {
        out.append(s.substr(start, i - start));
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void WriteNumber(std::string& out, double n) {
  if (!std::isfinite(n)) {
    out += "null";
    return;
  }
  char buf[32];
  // Whole numbers that a double holds exactly are written without a fraction ("17", not "17.0").
  if (n == std::trunc(n) && std::fabs(n) < 9007199254740992.0) {
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(n));
    out.append(buf, static_cast<std::size_t>(end - buf));
    return;
  }
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, static_cast<std::size_t>(end - buf));
}

void Write(std::string& out, const TJson& v) {
  switch (v.GetKind()) {
    case TJson::Kind::Null: out += "null"; return;
    case TJson::Kind::Bool: out += v.Bool() ? "true" : "false"; return;
    case TJson::Kind::Number: WriteNumber(out, v.Number()); return;
    case TJson::Kind::String: WriteString(out, v.String()); return;
    case TJson::Kind::Array: {
      out += '[';
      bool first = true;
      for (const TJson& item : v.Items()) {
        if (!first) out += ',';
        first = false;
        Write(out, item);
      }
      out += ']';
      return;
    }
    case TJson::Kind::Object: {
      out += '{';
      bool first = true;
      for (const TJson::Member& m : v.Members()) {
        if (!first) out += ',';
        first = false;
        WriteString(out, m.first);
        out += ':';
        Write(out, m.second);
      }
      out += '}';
      return;
    }
  }
}

[[noreturn]] void WrongKind(const char* wanted) {
  throw EJsonError(std::string("valor JSON não é ") + wanted);
}

}  // namespace

TJson TJson::Array(std::vector<TJson> items) {
  TJson v;
  v.kind_ = Kind::Array;
  v.items_ = std::move(items);
  return v;
}

// Builds through Set, so a key given twice keeps its first position and its last value.
TJson TJson::Object(std::initializer_list<Member> members) {
  TJson v;
  v.kind_ = Kind::Object;
  for (const Member& m : members) v.Set(m.first, m.second);
  return v;
}

bool TJson::Bool() const {
  if (kind_ != Kind::Bool) WrongKind("booleano");
  return bool_;
}

double TJson::Number() const {
  if (kind_ != Kind::Number) WrongKind("número");
  return number_;
}

const std::string& TJson::String() const {
  if (kind_ != Kind::String) WrongKind("texto");
  return string_;
}

const std::vector<TJson>& TJson::Items() const {
  if (kind_ != Kind::Array) WrongKind("lista");
  return items_;
}

const std::vector<TJson::Member>& TJson::Members() const {
  if (kind_ != Kind::Object) WrongKind("objeto");
  return members_;
}

// Returns the first member with that key. A non-object gives nullptr instead of throwing, so
// callers can probe any value.
const TJson* TJson::Find(std::string_view key) const {
  if (kind_ != Kind::Object) return nullptr;
  for (const Member& m : members_) {
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

// Replaces an existing key's value in place, keeping its position, or appends a new member at the
// end.
TJson& TJson::Set(std::string key, TJson value) {
  if (kind_ != Kind::Object) WrongKind("objeto");
  for (Member& m : members_) {
    if (m.first == key) {
      m.second = std::move(value);
      return *this;
    }
  }
  members_.emplace_back(std::move(key), std::move(value));
  return *this;
}

TJson& TJson::Push(TJson value) {
  if (kind_ != Kind::Array) WrongKind("lista");
  items_.push_back(std::move(value));
  return *this;
}

TJson ParseJson(std::string_view text) { return detail::JsonReader(text).Document(); }

std::string WriteJson(const TJson& value) {
  std::string out;
  Write(out, value);
  return out;
}

}  // namespace dovra::service
