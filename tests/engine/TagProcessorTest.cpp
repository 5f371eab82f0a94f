/*
 * Tests the tag processor, which turns tags in text into output through callbacks. Tags are
 * registered by name, with SetName normalising the name, and looked up with Find and IndexOf
 * without regard to case. TranslateText then scans the text and hands simple tags, and the content
 * of block tags, to the callbacks. Recorder traces every callback, and the same registrations feed
 * a naive reference translator, so random texts can be compared with it. The scanner FindNextTag
 * and names of many lengths are checked the same way.
 */
#include <dovrapos/tags/DovraTagProcessor.h>

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <dovrapos/util/TagScan.h>
#include "tests/engine/ReferenceTagTranslator.h"

namespace dovra {
namespace {

// Each entry holds the spelling given to SetName, the normalised name the reference receives
// directly, and the block flag.
struct Registration {
  const char* written;  // as handed to SetName
  const char* name;     // as it must be stored
  bool isBlock;
};

// "<b>" is registered twice, first as a simple tag: the first registration must win.
const std::vector<Registration> kRegistrations = {
    {"N", "<n>", false},          {"</n>", "</n>", false},
    {"/CE", "</ce>", false},      {"<q>", "<q>", false},
    {" z ", "<z>", false},        {"same>", "<same>", false},
    {"<b", "<b>", false},         {"ce", "<ce>", true},
    {"<EAN13>", "<ean13>", true}, {"ad", "<ad>", true},
    {"ignorar_tags", "<ignorar_tags>", true}, {"b", "<b>", true},
};

// Callbacks that leave a trace of every call. "<q>" produces a registered tag (which must not
// be scanned again), "<z>" translates to nothing, "<same>" to itself.
struct Recorder {
  // Entries are "S"+tag or "B"+tag+"|"+content, in call order, so two traces can be compared.
  std::vector<std::string> calls;

  std::string Simple(const std::string& tag) {
    calls.push_back("S" + tag);
    if (tag == "<q>") return "<n>";
    if (tag == "<z>") return "";
    if (tag == "<same>") return tag;
    return "[T:" + tag + "]";
  }
  std::string Block(const std::string& tag, const std::string& content) {
    calls.push_back("B" + tag + "|" + content);
    return "{" + tag + "|" + content + "}";
  }
};

// Names go through SetName, so the processor normalises them itself. The callbacks capture rec by
// reference, so rec must outlive proc's use of them.
void Register(TDovraTagProcessor& proc, Recorder& rec) {
  for (const Registration& r : kRegistrations) {
    TDovraTag& tag = proc.Tags().AddNew();
    tag.SetName(r.written);
    tag.SetIsBlock(r.isBlock);
  }
  proc.SetSimpleTagCallback([&rec](const std::string& t) { return rec.Simple(t); });
  proc.SetBlockTagCallback(
      [&rec](const std::string& t, const std::string& c) { return rec.Block(t, c); });
}

// The reference gets the expected stored names, so the differential test also checks SetName's
// normalisation.
void Register(reference::Translator& ref, Recorder& rec) {
  for (const Registration& r : kRegistrations) ref.tags.push_back({r.name, r.isBlock});
  ref.onTag = [&rec](const std::string& t) { return rec.Simple(t); };
  ref.onBlock = [&rec](const std::string& t, const std::string& c) { return rec.Block(t, c); };
}

class TagProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override { Register(proc, rec); }
  TDovraTagProcessor proc;
  Recorder rec;
};

// SetName trims control bytes and spaces at both ends, lowers only ASCII letters, and adds a
// missing "<" or ">". So "n", "<n" and "n>" all become "<n>", and a blank name becomes "<>".
TEST(TagNameTest, SetNameTrimsLowersAndBrackets) {
  TDovraTag fresh;
  EXPECT_EQ(fresh.Name(), "");
  EXPECT_EQ(fresh.HelpText(), "");
  EXPECT_FALSE(fresh.IsBlock());

  const struct {
    std::string given, stored;
  } cases[] = {
      {"CE", "<ce>"},
      {"<ce>", "<ce>"},
      {" \t<Ean13>\r\n", "<ean13>"},
      {"/Corte_Total", "</corte_total>"},
      {"<n", "<n>"},
      {"n>", "<n>"},
      {std::string("\x01 a b \x1f", 7), "<a b>"},  // only the ends are trimmed
      {"\xC9X", "<\xC9x>"},                       // only A to Z change case
      {"", "<>"},
      {"   ", "<>"},
      {"<", "<>"},
      {">", "<>"},
  };
  for (const auto& c : cases) {
    TDovraTag tag;
    tag.SetName(c.given);
    EXPECT_EQ(tag.Name(), c.stored) << "given \"" << c.given << "\"";
  }
}

// Matches ignore case, and the first registration wins. The argument is not normalised, so a bare
// "dup" finds nothing.
TEST(TagListTest, FindReturnsFirstRegistrationWhateverTheCase) {
  TDovraTags tags;
  TDovraTag& first = tags.AddNew();
  first.SetName("dup");
  TDovraTag& second = tags.AddNew();
  second.SetName("DUP");
  second.SetIsBlock(true);

  EXPECT_EQ(tags.Find("<dup>"), &first);
  EXPECT_EQ(tags.Find("<DuP>"), &first);
  EXPECT_EQ(tags.Find("dup"), nullptr);  // looked up as given, brackets are not added
  EXPECT_EQ(tags.Find("<other>"), nullptr);
}

// Lookups must reflect later additions and renames. Renaming a to "b" makes it the first "<b>" and
// leaves no "<a>".
TEST(TagListTest, FindSeesTagsAddedOrRenamedAfterEarlierLookups) {
  TDovraTags tags;
  TDovraTag& a = tags.AddNew();
  a.SetName("a");
  ASSERT_EQ(tags.Find("<a>"), &a);

  TDovraTag& b = tags.AddNew();
  b.SetName("b");
  EXPECT_EQ(tags.Find("<b>"), &b);

  a.SetName("b");  // now the first "<b>", and "<a>" is gone
  EXPECT_EQ(tags.Find("<b>"), &a);
  EXPECT_EQ(tags.Find("<a>"), nullptr);
}

// The explicit length keeps the bytes after the NUL. With translation off they all come back
// unchanged, and no callback runs.
TEST_F(TagProcessorTest, TraduzirTagsFalseReturnsTextUnchanged) {
  proc.SetTraduzirTags(false);
  const std::string text = std::string("<n>a</N><ce>b</ce><ean13>1<q>\0<z>", 32);
  EXPECT_EQ(proc.TranslateText(text), text);
  EXPECT_TRUE(rec.calls.empty());
}

struct TranslateCase {
  const char* what;
  std::string text;
  std::string expected;
  bool ignorarTags = false;
};

TEST_F(TagProcessorTest, TranslatesTexts) {
  // In "<ce>a<ce>b</ce>c</ce>" the outer block ends at the first "</ce>". The inner "<ce>" finds
  // no closing tag inside "a<ce>b" and is dropped. The second "</ce>" is then translated as a
  // simple tag. A block opening with no exactly matching closing tag is deleted and its content
  // kept, so "</ean13 >" leaves "1". A tag starts at the last "<" before a ">", so in "a < b <N>"
  // only "<N>" is a tag. With IgnorarTags, block content stays untranslated.
  const std::vector<TranslateCase> cases = {
      {"simple tags in any case", "<N>neg</n>", "[T:<n>]neg[T:</n>]"},
      {"block closed in capitals", "x<Ce>mid</CE>y", "x{<ce>|mid}y"},
      {"invalid tags test line", "<ce> <>tags inv\xC3\xA1lidas no texto\">\">><<</CE>",
       "{<ce>| <>tags inv\xC3\xA1lidas no texto\">\">><<}"},
      {"inner <ce> without its own closing tag", "<ce>a<ce>b</ce>c</ce>",
       "{<ce>|ab}c[T:</ce>]"},
      {"unclosed block opening is deleted", "<ean13>7891234567895", "7891234567895"},
      {"ignorar_tags passes its content raw", "<ignorar_tags><n>w</n></IGNORAR_TAGS><n>",
       "<n>w</n>[T:<n>]"},
      {"IgnorarTags removes simple tags", "<n>w</n>", "w", true},
      {"IgnorarTags unwraps blocks", "<ce>a<n>b</ce>", "a<n>b", true},
      {"empty translation deletes the tag", "a<z>b", "ab"},
      {"unregistered tags stay as written", "<Foo>x</FOO><>", "<Foo>x</FOO><>"},
      {"translation equal to the tag keeps its case", "<SAME>", "<SAME>"},
      {"translated bytes are not scanned again", "<q>", "<n>"},
      {"stray < before a tag", "a < b <N>", "a < b [T:<n>]"},
      {"tag in a further pair of brackets", "<<n>>", "<[T:<n>]>"},
      {"< without a later > ends the scan", "<n>a<n", "[T:<n>]a<n"},
      {"unclaimed closing tag, registered", "</ce>", "[T:</ce>]"},
      {"unclaimed closing tag, unregistered", "</ad>", "</ad>"},
      {"closing tag must match exactly", "<ean13>1</ean13 >", "1</ean13 >"},
      {"first registration wins over a later block", "<b>x</b>", "[T:<b>]x</b>"},
      {"inner closing beyond the outer block", "<ad><ce>x</ad>y</ce>", "{<ad>|x}y[T:</ce>]"},
      {"later block reuses an earlier search", "<ad><ce>x</ad><ce>y</ce>",
       "{<ad>|x}{<ce>|y}"},
      {"nested different blocks", "<ad>1<ce>2<n>3</ce>4</ad>", "{<ad>|1{<ce>|2[T:<n>]3}4}"},
  };
  for (const TranslateCase& c : cases) {
    // The flag persists on proc, so it is set on every case.
    proc.SetIgnorarTags(c.ignorarTags);
    EXPECT_EQ(proc.TranslateText(c.text), c.expected) << c.what;
  }
}

// Inner tags are translated first: the simple callback runs before the block's, and the block
// receives translated content. Names arrive in lower case, and stray brackets in the content
// arrive untouched.
TEST_F(TagProcessorTest, CallbacksGetLowerCaseTagsAndTranslatedContent) {
  proc.TranslateText("<CE>a<N>b</Ce>");
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"S<n>", "B<ce>|a[T:<n>]b"}));

  rec.calls.clear();
  const std::string invalid = " <>tags inv\xC3\xA1lidas no texto\">\">><<";
  proc.TranslateText("<ce>" + invalid + "</CE>");
  EXPECT_EQ(rec.calls, std::vector<std::string>{"B<ce>|" + invalid});
}

// The raw content replaces the block, yet inner tags are still translated, so their callbacks run
// and only their output is discarded.
TEST_F(TagProcessorTest, BlockWithoutCallbackKeepsRawContentButTranslatesInside) {
  proc.SetBlockTagCallback(nullptr);
  EXPECT_EQ(proc.TranslateText("<ce>a<n>b</ce>"), "a<n>b");
  EXPECT_EQ(rec.calls, std::vector<std::string>{"S<n>"});  // side effects of inner tags happen
}

// A callback's exception passes through the processor uncaught.
TEST_F(TagProcessorTest, CallbackExceptionReachesTheCaller) {
  proc.SetSimpleTagCallback([](const std::string&) -> std::string {
    throw std::runtime_error("falhou");
  });
  EXPECT_THROW(proc.TranslateText("<ce>a<n></ce>"), std::runtime_error);
}

// Helps pair with names by position, and names past the end of the list get an empty help.
// Duplicate names are kept.
TEST(TagProcessorListTest, ListsTagsWithAndWithoutHelp) {
  TDovraTagProcessor proc;
  proc.AddTags({"ce", "ad"}, {"Texto Centralizado"}, true);
  proc.AddTags({"/beep", "/BEEP"},
               {"Emite um Beep na Impressora (n\xC3\xA3o disponivel em alguns modelos)",
                "de novo"},
               false);

  // ListTags replaces the list's old contents rather than appending to them.
  std::vector<std::string> list = {"linha antiga"};
  proc.ListTags(list, false);
  EXPECT_EQ(list, (std::vector<std::string>{"<ce>", "<ad>", "</beep>", "</beep>"}));

  proc.ListTags(list, true);
  EXPECT_EQ(list, (std::vector<std::string>{
                      "<ce> - Bloco - Texto Centralizado",
                      "<ad> - Bloco - ",
                      "</beep> - Emite um Beep na Impressora (n\xC3\xA3o disponivel em alguns "
                      "modelos)",
                      "</beep> - de novo",
                  }));
}

// Random short texts over a small alphabet rich in brackets and registered names, translated by
// the processor and by the naive reference: results and callback traces must be identical.
TEST(TagProcessorDifferentialTest, MatchesReferenceOnRandomTexts) {
  const std::vector<std::string> pieces = {
      "<", ">", "/", "a", "Z", " ", "ce", "n", "ean13", "ad", "b", "q", "z", "same",
      "ignorar_tags", "<ce>", "</ce>", "<n>", "</n>", "<ean13>", "</ean13>", "<ad>", "</ad>",
      "<b>", "</b>", "<q>", "<z>", "<same>", "<ignorar_tags>", "</ignorar_tags>", "<x>", "<>",
  };
  // The fixed seed makes every round reproducible.
  std::mt19937 rng(1234567);
  auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };

  TDovraTagProcessor proc;
  reference::Translator ref;
  Recorder procCalls, refCalls;
  Register(proc, procCalls);
  Register(ref, refCalls);

  for (int round = 0; round < 4000; ++round) {
    std::string text;
    for (std::size_t n = pick(25); n > 0; --n) {
      std::string piece = pieces[pick(pieces.size())];
      // Each ASCII letter is upper-cased with odds of one in three.
      for (char& c : piece)
        if (c >= 'a' && c <= 'z' && pick(3) == 0) c = static_cast<char>(c - 'a' + 'A');
      text += piece;
    }
    const bool ignorar = pick(5) == 0;
    proc.SetIgnorarTags(ignorar);
    ref.ignorarTags = ignorar;
    procCalls.calls.clear();
    refCalls.calls.clear();

    // Outputs and traces must both match, so call order and arguments are compared as well.
    const std::string expected = ref.TranslateText(text);
    ASSERT_EQ(proc.TranslateText(text), expected) << "text: " << text << " ignorar: " << ignorar;
    ASSERT_EQ(procCalls.calls, refCalls.calls) << "text: " << text << " ignorar: " << ignorar;
  }
}

// The scanner reads sixteen bytes at a time: tags across those blocks, many brackets in one
// block and a tag at the very end of the text, against the naive scanner, from every start.
TEST(TagScanDifferentialTest, FindNextTagMatchesReferenceFromEveryStart) {
  const std::vector<std::string> pieces = {"<", ">", "a", "b c", "<n>", "</ce>", "<<", ">>",
                                           "texto longo sem tags", "<ean13>", "\n"};
  std::mt19937 rng(7654321);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (std::size_t n = rng() % 30; n > 0; --n) text += pieces[rng() % pieces.size()];
    // Starts run one past the end. For start 0 the reference is given 1, so FindNextTag must
    // answer 0 as it does 1.
    for (std::size_t start = 0; start <= text.size() + 1; ++start) {
      const FoundTag found = FindNextTag(text, start);
      const auto [tag, position] = reference::NextTag(text, start == 0 ? 1 : start);
      ASSERT_EQ(found.tag, tag) << testing::PrintToString(text) << " from " << start;
      ASSERT_EQ(found.position, position) << testing::PrintToString(text) << " from " << start;
    }
  }
}

// Names of every length, found in a text in any letter case: short ones word by word, long
// ones (over 24 bytes) apart, and a tag that ends the text exactly.
TEST(TagLookupTest, NamesOfEveryLengthAreFoundInText) {
  TDovraTagProcessor proc;
  std::vector<std::string> names;
  for (std::size_t length = 1; length <= 30; ++length) {
    std::string name;
    // The letters wrap after z, so the 27-letter name ends in "a".
    for (std::size_t i = 0; i < length; ++i) name += static_cast<char>('a' + i % 26);
    names.push_back("<" + name + ">");
    proc.Tags().AddNew().SetName(name);
  }
  // The answer is the tag's length including brackets, so "<ab>" gives "[4]".
  proc.SetSimpleTagCallback([](const std::string& tag) { return "[" + std::to_string(tag.size()) + "]"; });
  for (const std::string& name : names) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string expected = "[" + std::to_string(name.size()) + "]";
    EXPECT_EQ(proc.TranslateText(upper), expected) << upper;
    EXPECT_EQ(proc.TranslateText("x" + name + "y"), "x" + expected + "y") << name;
    // IndexOf also ignores case. The expected index is the element's place in names.
    EXPECT_EQ(proc.Tags().IndexOf(upper), static_cast<std::size_t>(&name - names.data()));
  }
  // This text has the 27-letter name's length but ends in "b", so it matches nothing and stays as
  // written. "<ab" has no ">" and is no tag.
  EXPECT_EQ(proc.TranslateText("<abcdefghijklmnopqrstuvwxyzb>"), "<abcdefghijklmnopqrstuvwxyzb>");
  EXPECT_EQ(proc.TranslateText("<ab"), "<ab");
}

}  // namespace
}  // namespace dovra
