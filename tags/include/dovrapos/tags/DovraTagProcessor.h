#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dovra {

// One known tag: its name in lower case between brackets ("<ean13>", "</corte_total>").
class TDovraTag {
 public:
  const std::string& Name() const { return name_; }
  // Trims codes 0..32 at both ends, lower-cases, and adds the missing "<" and ">".
  void SetName(const std::string& value);
  const std::string& HelpText() const { return helpText_; }
  void SetHelpText(const std::string& value) { helpText_ = value; }
  bool IsBlock() const { return isBlock_; }
  void SetIsBlock(bool value) { isBlock_ = value; }
  // The tag that closes a block opened by this one: "</ean13>" for "<ean13>".
  const std::string& ClosingName() const { return closingName_; }

 private:
  std::string name_;
  std::string closingName_;
  std::string helpText_;
  bool isBlock_ = false;
};

// The known tags in registration order; duplicates allowed, lookups find the first.
class TDovraTags {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  TDovraTag& AddNew();
  const TDovraTag* Find(const std::string& name) const;
  // Registration number of the first tag named `tag` with its letters A to Z taken as lower
  // case ("<N>" finds "<n>"), or npos. Builds no string.
  std::size_t IndexOf(std::string_view tag) const;
  std::size_t Count() const { return tags_.size(); }
  const TDovraTag& operator[](std::size_t i) const { return *tags_[i]; }

 private:
  friend class TDovraTagProcessor;
  // A tag does not know its list, so the name index is rebuilt before a lookup once any tag was
  // added or renamed.
  void RebuildIndexIfStale() const;
  // IndexOf on an index known to be current; `readable`, when given, is where the memory
  // around `tag` ends (a lookup may read whole words up to it).
  std::size_t IndexOfIndexed(std::string_view tag, const char* readable = nullptr) const;
  std::size_t IndexOfLong(std::string_view tag, const char* readable) const;

  // Names of up to kShortName bytes live in the slots themselves, zero-padded, so a lookup
  // compares three words; longer names are looked up in `long_`.
  static constexpr std::size_t kShortName = 24;
  struct Slot {
    std::uint64_t name[kShortName / 8];
    std::uint32_t length;  // 0: free
    std::uint32_t index;
  };
  std::vector<std::unique_ptr<TDovraTag>> tags_;
  mutable std::vector<Slot> slots_;
  mutable std::size_t slotMask_ = 0;  // slots_.size() - 1
  mutable std::vector<std::size_t> long_;
  mutable std::uint64_t indexedRenames_ = ~std::uint64_t{0};
  mutable std::size_t indexedCount_ = 0;
};

using TDovraSimpleTagCallback = std::function<std::string(const std::string& tag)>;
using TDovraBlockTagCallback =
    std::function<std::string(const std::string& tag, const std::string& content)>;

// What a program registering its own vocabulary puts in place of the tags it registered,
// written straight into the output. `index` is the tag's registration number.
class TDovraTagTranslator {
 public:
  virtual void TranslateTag(std::size_t index, const TDovraTag& tag, std::string& out) = 0;
  // `content` is what stood between the tags, its own tags already translated.
  virtual void TranslateBlock(std::size_t index, const TDovraTag& tag, const std::string& content,
                              std::string& out) = 0;

 protected:
  ~TDovraTagTranslator() = default;
};

// How the text outside the tags reaches the output (copied as it is when there is none).
class TDovraTextCopier {
 public:
  virtual void Copy(std::string_view text, std::string& out) const = 0;

 protected:
  ~TDovraTextCopier() = default;
};

// Finds tags in a text and replaces each by what the callbacks, or else the translator, give
// for it. Unregistered tags stay; <ignorar_tags> blocks pass through untranslated.
// The work is linear in the length of the text.
class TDovraTagProcessor {
 public:
  TDovraTags& Tags() { return tags_; }
  const TDovraTags& Tags() const { return tags_; }

  bool TraduzirTags() const { return traduzirTags_; }
  void SetTraduzirTags(bool value) { traduzirTags_ = value; }
  bool IgnorarTags() const { return ignorarTags_; }
  void SetIgnorarTags(bool value) { ignorarTags_ = value; }

  // A callback, when set, answers for its kind of tag instead of the translator.
  void SetSimpleTagCallback(TDovraSimpleTagCallback cb) { onTag_ = std::move(cb); }
  void SetBlockTagCallback(TDovraBlockTagCallback cb) { onBlock_ = std::move(cb); }
  void SetTranslator(TDovraTagTranslator* translator) { translator_ = translator; }

  // helpTexts may be shorter than names (missing help texts stay empty).
  void AddTags(const std::vector<std::string>& names, const std::vector<std::string>& helpTexts,
               bool isBlock);
  std::string TranslateText(const std::string& text);
  // TranslateText written at the end of `out`; the text outside tags (and unregistered tags)
  // goes through `copier`.
  void AppendTranslation(std::string_view text, std::string& out,
                         const TDovraTextCopier* copier = nullptr);
  // One line per known tag: the name, and with help " - Bloco" for blocks and " - " + help.
  void ListTags(std::vector<std::string>& list, bool withHelp) const;

  std::string TranslateSimpleTag(const std::string& tag);
  std::string TranslateBlock(const std::string& tag, const std::string& content);

 private:
  struct ClosingSearch;
  struct Scan;
  // Translates text[begin, end) onto scan.out. All positions are offsets in the same outer
  // text, so the closing-tag searches are shared along the whole scan.
  void TranslateRange(std::string_view text, std::size_t begin, std::size_t end, Scan& scan,
                      std::string& out);
  // Start of the first closing tag of registration `index` at or after `from`, letter case
  // ignored, or npos.
  std::size_t FindClosing(std::string_view text, std::size_t index, std::size_t from, Scan& scan);
  void AppendSimpleTag(std::size_t index, std::string_view asWritten, const Scan& scan,
                       std::string& out);
  void AppendBlock(std::size_t index, std::string_view text, std::size_t begin, std::size_t end,
                   Scan& scan, std::string& out);

  TDovraTags tags_;
  bool traduzirTags_ = true;
  bool ignorarTags_ = false;
  TDovraSimpleTagCallback onTag_;
  TDovraBlockTagCallback onBlock_;
  TDovraTagTranslator* translator_ = nullptr;
};

}  // namespace dovra
