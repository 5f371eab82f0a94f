// The JSON reader and writer the service's API speaks.
#include <gtest/gtest.h>

#include <string>

#include <dovrapos/service/Json.h>

namespace dovra::service {
namespace {

TEST(Json, ReadsEveryKindAndWritesItBackTheSame) {
  const std::string text =
      R"({"texto":"Olá \"mundo\"\n","copias":2,"lista":[true,false,null,-1.5,1e3],"vazio":{},"nada":[]})";
  const TJson v = ParseJson(text);
  EXPECT_EQ(v.Find("texto")->String(), "Olá \"mundo\"\n");
  EXPECT_EQ(v.Find("copias")->Number(), 2);
  EXPECT_EQ(v.Find("lista")->Items().size(), 5u);
  EXPECT_EQ(v.Find("lista")->Items()[3].Number(), -1.5);
  EXPECT_EQ(v.Find("ausente"), nullptr);
  EXPECT_EQ(WriteJson(v),
            R"({"texto":"Olá \"mundo\"\n","copias":2,"lista":[true,false,null,-1.5,1000],"vazio":{},"nada":[]})");
  EXPECT_EQ(ParseJson(WriteJson(v)), v);
}

TEST(Json, DecodesEscapesIntoUtf8) {
  EXPECT_EQ(ParseJson(R"("\u00e9\u20ac\ud83d\ude00\/\b\f\t\r")").String(),
            "é€\xF0\x9F\x98\x80/\b\f\t\r");
  EXPECT_EQ(ParseJson(" \t\r\n\"x\" \n").String(), "x");
}

TEST(Json, RefusesWhatIsNotExactlyOneValue) {
  const char* bad[] = {
      "",                   // nothing
      "{",                  // cut short
      R"({"a":1,})",        // trailing comma
      "[1 2]",              // missing comma
      R"({'a':1})",         // single quotes
      R"({"a":1}{"b":2})",  // two values
      "01",                 // leading zero
      "1.",                 // no fraction digits
      "-",                  // no digits
      "1e400",              // out of range
      "NaN",                // not JSON
      "tru",                // cut word
      "\"a\tb\"",           // raw control character
      R"("\x41")",          // unknown escape
      R"("\u12")",          // short \u
      R"("\ud83d")",        // lone high surrogate
      R"("\ude00x")",       // lone low surrogate
      "\"\xC3\"",           // cut UTF-8 sequence
      "\"\xC0\xAF\"",       // overlong UTF-8
      "\"\xED\xA0\x80\"",   // UTF-8 surrogate
      "\"\xF4\x90\x80\x80\"",  // above U+10FFFF
      R"({"a":1,"a":2})",   // repeated name
  };
  for (const char* text : bad) {
    EXPECT_THROW(ParseJson(text), EJsonError) << text;
  }
}

TEST(Json, LimitsNestingInsteadOfExhaustingTheStack) {
  const std::string deep(100000, '[');
  EXPECT_THROW(ParseJson(deep), EJsonError);
  std::string allowed = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_NO_THROW(ParseJson(allowed));
  allowed = "[" + allowed + "]";
  EXPECT_THROW(ParseJson(allowed), EJsonError);
}

TEST(Json, ManyNamesInOneObjectAreReadInLinearTime) {
  // A quadratic duplicate check would take minutes here.
  std::string text = "{";
  for (int i = 0; i < 200000; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
  text += "}";
  EXPECT_EQ(ParseJson(text).Members().size(), 200000u);
}

TEST(Json, WritesControlCharactersEscapedAndBadUtf8AsReplacement) {
  EXPECT_EQ(WriteJson(TJson(std::string("a\x01\x7f\\b", 5))), R"("a\u0001\u007f\\b")");
  // A printer's identification in its own code page: 0xC7 alone is not UTF-8.
  EXPECT_EQ(WriteJson(TJson("IMPRESS\xC7O")), "\"IMPRESS\xEF\xBF\xBDO\"");
  EXPECT_EQ(WriteJson(TJson(1.0 / 0.0)), "null");
  EXPECT_EQ(WriteJson(TJson(1e300)), "1e+300");
  EXPECT_EQ(WriteJson(TJson(-42)), "-42");
  EXPECT_EQ(WriteJson(TJson(0.25)), "0.25");
}

TEST(Json, AsksForTheRightKind) {
  const TJson v = ParseJson(R"({"n":1})");
  EXPECT_THROW(v.String(), EJsonError);
  EXPECT_THROW(v.Items(), EJsonError);
  EXPECT_THROW(v.Find("n")->Bool(), EJsonError);
  EXPECT_EQ(TJson(3).Find("x"), nullptr);
}

}  // namespace
}  // namespace dovra::service
