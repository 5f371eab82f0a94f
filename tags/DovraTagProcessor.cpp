#include <dovrapos/tags/DovraTagProcessor.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include <dovrapos/util/TagScan.h>

namespace dovra {

namespace {

// Counts every rename of any tag, so that a list can tell its name index went stale.
std::atomic<std::uint64_t> tagRenames{0};

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Letters A to Z in the eight bytes of w made lower case.
constexpr std::uint64_t LowerWord(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  const std::uint64_t low7 = w & (0x7F * kOnes);
  const std::uint64_t fromA = low7 + (0x80 - 'A') * kOnes;      // bit 7: byte >= 'A'
  const std::uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * kOnes;  // bit 7: byte > 'Z'
  const std::uint64_t upper = fromA & ~pastZ & ~w & (0x80 * kOnes);
  return w | (upper >> 2);
}

constexpr std::uint64_t kHashMultiplier = 0xFF51AFD7ED558CCDull;

// A short text (up to 24 bytes) with its letters A to Z made lower case, zero-padded to three
// words, and their hash. `readable` is where the memory holding the text ends: when it has
// whole words to spare the text is read a word at a time.
struct ShortKey {
  std::uint64_t words[3] = {0, 0, 0};
  std::uint64_t hash;

  ShortKey(std::string_view text, const char* readable) {
    const std::size_t n = text.size();
    const char* p = text.data();
    if (readable != nullptr && readable - p >= 24) {
      std::memcpy(&words[0], p, 8);
      if (n > 8) std::memcpy(&words[1], p + 8, 8);
      if (n > 16) std::memcpy(&words[2], p + 16, 8);
      if (n % 8 != 0) words[(n - 1) / 8] &= (std::uint64_t{1} << (8 * (n % 8))) - 1;
      if (n <= 16) words[2] = 0;
      if (n <= 8) words[1] = 0;
    } else {
      for (std::size_t i = 0; i < n; ++i)
        words[i / 8] |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * (i % 8));
    }
    for (std::uint64_t& w : words) w = LowerWord(w);
    hash = (words[0] ^ (words[1] * 0x9E3779B97F4A7C15ull) ^ (words[2] * 0xC2B2AE3D27D4EB4Full) ^
            n) *
           kHashMultiplier;
  }
};

// First position at or after `from` where `lowerNeedle` (starting with "<") occurs in `text`
// with its letters A to Z taken as lower case, or npos.
std::size_t FindCaseless(std::string_view text, std::string_view lowerNeedle, std::size_t from) {
  const std::size_t n = lowerNeedle.size();
  for (std::size_t at = text.find('<', from); at != std::string_view::npos && n <= text.size() - at;
       at = text.find('<', at + 1)) {
    std::size_t i = 1;
    while (i < n && LowerAscii(text[at + i]) == lowerNeedle[i]) ++i;
    if (i == n) return at;
  }
  return std::string_view::npos;
}

}  // namespace

void TDovraTag::SetName(const std::string& value) {
  std::size_t first = 0, last = value.size();
  while (first < last && static_cast<unsigned char>(value[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(value[last - 1]) <= 32) --last;
  std::string name;
  name.reserve(last - first + 2);
  if (first == last || value[first] != '<') name += '<';
  for (std::size_t i = first; i < last; ++i) name += LowerAscii(value[i]);
  if (name.back() != '>') name += '>';
  name_ = std::move(name);
  closingName_ = "</" + name_.substr(1);
  tagRenames.fetch_add(1, std::memory_order_relaxed);
}

TDovraTag& TDovraTags::AddNew() {
  tags_.push_back(std::make_unique<TDovraTag>());
  return *tags_.back();
}

void TDovraTags::RebuildIndexIfStale() const {
  const std::uint64_t renames = tagRenames.load(std::memory_order_relaxed);
  if (renames == indexedRenames_ && tags_.size() == indexedCount_) return;
  std::size_t capacity = 64;
  while (capacity < tags_.size() * 2) capacity *= 2;
  slots_.assign(capacity, Slot{});
  slotMask_ = capacity - 1;
  long_.clear();
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    const std::string& name = tags_[i]->Name();
    if (name.size() > kShortName || name.empty()) {
      long_.push_back(i);
      continue;
    }
    const ShortKey key(name, nullptr);
    for (std::size_t s = (key.hash >> 40) & (capacity - 1);; s = (s + 1) & (capacity - 1)) {
      Slot& slot = slots_[s];
      if (slot.length == 0) {
        std::copy(key.words, key.words + 3, slot.name);
        slot.length = static_cast<std::uint32_t>(name.size());
        slot.index = static_cast<std::uint32_t>(i);
        break;
      }
      if (slot.length == name.size() && std::equal(key.words, key.words + 3, slot.name))
        break;  // the first registration of a name wins
    }
  }
  indexedRenames_ = renames;
  indexedCount_ = tags_.size();
}

std::size_t TDovraTags::IndexOfLong(std::string_view tag, const char* readable) const {
  if (tag.size() > kShortName || tag.empty()) {
    for (std::size_t i : long_) {
      const std::string& name = tags_[i]->Name();
      if (name.size() != tag.size()) continue;
      std::size_t k = 0;
      while (k < tag.size() && LowerAscii(tag[k]) == name[k]) ++k;
      if (k == tag.size()) return i;
    }
    return npos;
  }
  const ShortKey key(tag, readable);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = (key.hash >> 40) & mask; slots_[s].length != 0; s = (s + 1) & mask) {
    const Slot& slot = slots_[s];
    if (slot.length == tag.size() && slot.name[0] == key.words[0] &&
        slot.name[1] == key.words[1] && slot.name[2] == key.words[2])
      return slot.index;
  }
  return npos;
}

// Most tags fit in one word, read at once when the memory allows: the hash of ShortKey with two
// zero words. The others take IndexOfLong.
inline std::size_t TDovraTags::IndexOfIndexed(std::string_view tag, const char* readable) const {
  const std::size_t n = tag.size();
  if (n == 0 || n > 8 || readable == nullptr || readable - tag.data() < 8)
    return IndexOfLong(tag, readable);
  // The low n bytes of a word.
  static constexpr std::uint64_t kBytes[9] = {
      0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF,
      ~std::uint64_t{0}};
  std::uint64_t word;
  std::memcpy(&word, tag.data(), 8);
  word = LowerWord(word & kBytes[n]);
  const std::uint64_t hash = (word ^ n) * kHashMultiplier;
  const std::size_t mask = slotMask_;
  const Slot* slots = slots_.data();
  for (std::size_t s = (hash >> 40) & mask; slots[s].length != 0; s = (s + 1) & mask)
    if (slots[s].length == n && slots[s].name[0] == word) return slots[s].index;
  return npos;
}

std::size_t TDovraTags::IndexOf(std::string_view tag) const {
  RebuildIndexIfStale();
  return IndexOfIndexed(tag);
}

const TDovraTag* TDovraTags::Find(const std::string& name) const {
  const std::size_t i = IndexOf(name);
  return i == npos ? nullptr : tags_[i].get();
}

void TDovraTagProcessor::AddTags(const std::vector<std::string>& names,
                                 const std::vector<std::string>& helpTexts, bool isBlock) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    TDovraTag& tag = tags_.AddNew();
    tag.SetName(names[i]);
    if (i < helpTexts.size()) tag.SetHelpText(helpTexts[i]);
    tag.SetIsBlock(isBlock);
  }
}

void TDovraTagProcessor::ListTags(std::vector<std::string>& list, bool withHelp) const {
  list.clear();
  for (std::size_t i = 0; i < tags_.Count(); ++i) {
    const TDovraTag& tag = tags_[i];
    std::string line = tag.Name();
    if (withHelp) {
      if (tag.IsBlock()) line += " - Bloco";
      line += " - " + tag.HelpText();
    }
    list.push_back(std::move(line));
  }
}

// The last search made for one closing tag. The scan only moves forward, so a later search
// starting between `from` and `found` has the same answer and the text is read once per name.
struct TDovraTagProcessor::ClosingSearch {
  std::size_t index;
  std::size_t from;
  std::size_t found;
};

// One translation: where the text outside tags goes, and the closing-tag searches made so far.
struct TDovraTagProcessor::Scan {
  const TDovraTextCopier* copier;
  std::vector<ClosingSearch> searches;

  void Copy(std::string_view text, std::string& out) const {
    if (copier)
      copier->Copy(text, out);
    else
      out.append(text);
  }
};

std::string TDovraTagProcessor::TranslateSimpleTag(const std::string& tag) {
  if (tag.empty() || ignorarTags_) return {};
  if (onTag_) return onTag_(tag);
  std::string out;
  const std::size_t index = tags_.IndexOf(tag);
  if (translator_ && index != TDovraTags::npos && !tags_[index].IsBlock())
    translator_->TranslateTag(index, tags_[index], out);
  return out;
}

std::string TDovraTagProcessor::TranslateBlock(const std::string& tag, const std::string& content) {
  if (tag.empty() || ignorarTags_ || tag == "<ignorar_tags>") return content;
  tags_.RebuildIndexIfStale();
  Scan scan{nullptr, {}};
  std::string inner;
  inner.reserve(content.size());
  TranslateRange(content, 0, content.size(), scan, inner);
  if (onBlock_) return onBlock_(tag, inner);
  const std::size_t index = tags_.IndexOf(tag);
  if (!translator_ || index == TDovraTags::npos || !tags_[index].IsBlock()) return content;
  std::string out;
  translator_->TranslateBlock(index, tags_[index], inner, out);
  return out;
}

std::string TDovraTagProcessor::TranslateText(const std::string& text) {
  if (!traduzirTags_) return text;
  std::string out;
  // Command bytes usually make the result somewhat longer than the text; reserving room up
  // front avoids copying a receipt of megabytes while it grows (untouched room costs nothing).
  out.reserve(text.size() + text.size() / 2 + 64);
  AppendTranslation(text, out);
  return out;
}

void TDovraTagProcessor::AppendTranslation(std::string_view text, std::string& out,
                                           const TDovraTextCopier* copier) {
  // Tags registered or renamed by a callback in the middle of the text count from the next one.
  tags_.RebuildIndexIfStale();
  Scan scan{copier, {}};
  TranslateRange(text, 0, text.size(), scan, out);
}

std::size_t TDovraTagProcessor::FindClosing(std::string_view text, std::size_t index,
                                            std::size_t from, Scan& scan) {
  for (ClosingSearch& s : scan.searches) {
    if (s.index != index) continue;
    if (from < s.from || from > s.found) {
      s.from = from;
      s.found = FindCaseless(text, tags_[index].ClosingName(), from);
    }
    return s.found;
  }
  const std::size_t found = FindCaseless(text, tags_[index].ClosingName(), from);
  scan.searches.push_back({index, from, found});
  return found;
}

void TDovraTagProcessor::AppendSimpleTag(std::size_t index, std::string_view asWritten,
                                         const Scan& scan, std::string& out) {
  // Without a callback a recognised simple tag is removed: the translator's case never gets
  // here, TranslateRange handles it itself.
  if (ignorarTags_ || !onTag_) return;
  const std::string& name = tags_[index].Name();
  const std::string replacement = onTag_(name);
  if (replacement == name)
    scan.Copy(asWritten, out);
  else
    out += replacement;
}

void TDovraTagProcessor::AppendBlock(std::size_t index, std::string_view text, std::size_t begin,
                                     std::size_t end, Scan& scan, std::string& out) {
  const TDovraTag& tag = tags_[index];
  const std::string_view content = text.substr(begin, end - begin);
  if (ignorarTags_ || tag.Name() == "<ignorar_tags>") {
    scan.Copy(content, out);
    return;
  }
  std::string inner;
  inner.reserve(content.size());
  TranslateRange(text, begin, end, scan, inner);
  if (onBlock_)
    out += onBlock_(tag.Name(), inner);
  else if (translator_)
    translator_->TranslateBlock(index, tag, inner, out);
  else
    scan.Copy(content, out);
}

void TDovraTagProcessor::TranslateRange(std::string_view text, std::size_t begin, std::size_t end,
                                        Scan& scan, std::string& out) {
  const char* base = text.data();
  if (!traduzirTags_) {
    scan.Copy(std::string_view(base + begin, end - begin), out);
    return;
  }
  const std::string_view range(base, end);
  const char* readable = base + text.size();
  std::size_t done = begin;  // range[begin, done) has been translated into out
  for (;;) {
    const TagSpan found = FindTagSpan(range, done);
    if (found.offset == std::string_view::npos) break;
    const std::size_t at = found.offset;
    std::size_t length = found.length;
    scan.Copy(std::string_view(base + done, at - done), out);
    const std::string_view asWritten(base + at, length);

    const std::size_t index = tags_.IndexOfIndexed(asWritten, readable);
    if (index == TDovraTags::npos) {
      scan.Copy(asWritten, out);  // as written, letter case kept
    } else if (tags_[index].IsBlock()) {
      const std::size_t from = at + length;
      const std::size_t close = FindClosing(text, index, from, scan);
      const std::size_t closingLength = tags_[index].ClosingName().size();
      // A closing tag that runs past the end of this range does not close the block.
      if (close != std::string_view::npos && close + closingLength <= end) {
        AppendBlock(index, text, from, close, scan, out);
        length = close + closingLength - at;
      }
      // Without a closing tag the opening tag is deleted.
    } else if (translator_ && !onTag_ && !ignorarTags_) {
      // The common case, and the only place the translator gets a simple tag: one call per tag.
      const std::size_t mark = out.size();
      const TDovraTag& tag = tags_[index];
      translator_->TranslateTag(index, tag, out);
      if (out.size() - mark == length && out[mark] == '<' &&
          out.compare(mark, length, tag.Name()) == 0) {
        out.resize(mark);
        scan.Copy(asWritten, out);  // a tag that translates to itself stays as written
      }
    } else {
      AppendSimpleTag(index, asWritten, scan, out);
    }
    done = at + length;
  }
  scan.Copy(std::string_view(base + done, end - done), out);
}

}  // namespace dovra
