#include <dovrapos/tags/DovraTagProcessor.h>

#include <atomic>
#include <cstring>

#include <dovrapos/util/TagScan.h>

namespace dovra {

namespace {

// Counts every rename of any tag, so that a list can tell its name index went stale.
std::atomic<std::uint64_t> tagRenames{0};

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// FNV-1a of the text with its letters A to Z taken as lower case; `lower` receives that text.
std::uint32_t LowerHash(std::string_view text, char* lower) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = LowerAscii(text[i]);
    lower[i] = c;
    h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return h;
}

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
  std::size_t capacity = 16;
  while (capacity < tags_.size() * 2) capacity *= 2;
  slots_.assign(capacity, Slot{0, 0});
  longestName_ = 0;
  std::string lower;
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    const std::string& name = tags_[i]->Name();
    lower.resize(name.size());
    const std::uint32_t h = LowerHash(name, lower.data());
    longestName_ = std::max(longestName_, name.size());
    for (std::size_t s = h & (capacity - 1);; s = (s + 1) & (capacity - 1)) {
      if (slots_[s].number == 0) {
        slots_[s] = {h, static_cast<std::uint32_t>(i + 1)};
        break;
      }
      if (slots_[s].hash == h && tags_[slots_[s].number - 1]->Name() == name) break;  // first wins
    }
  }
  indexedRenames_ = renames;
  indexedCount_ = tags_.size();
}

std::size_t TDovraTags::IndexOf(std::string_view tag) const {
  RebuildIndexIfStale();
  if (tag.size() > longestName_) return npos;
  char small[64];
  std::string large;
  char* lower = small;
  if (tag.size() > sizeof small) {
    large.resize(tag.size());
    lower = large.data();
  }
  const std::uint32_t h = LowerHash(tag, lower);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = h & mask; slots_[s].number != 0; s = (s + 1) & mask) {
    if (slots_[s].hash != h) continue;
    const std::string& name = tags_[slots_[s].number - 1]->Name();
    if (name.size() == tag.size() && std::memcmp(name.data(), lower, tag.size()) == 0)
      return slots_[s].number - 1;
  }
  return npos;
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
  if (ignorarTags_) return;  // a recognised simple tag is removed
  const TDovraTag& tag = tags_[index];
  const std::string& name = tag.Name();
  if (onTag_) {
    const std::string replacement = onTag_(name);
    if (replacement == name)
      scan.Copy(asWritten, out);
    else
      out += replacement;
    return;
  }
  if (!translator_) return;
  const std::size_t mark = out.size();
  translator_->TranslateTag(index, tag, out);
  // A tag that translates to itself stays as written.
  if (out.size() - mark == name.size() && out.compare(mark, name.size(), name) == 0) {
    out.resize(mark);
    scan.Copy(asWritten, out);
  }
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
  const std::string_view range = text.substr(0, end);
  if (!traduzirTags_) {
    scan.Copy(range.substr(begin), out);
    return;
  }
  std::size_t done = begin;  // range[begin, done) has been translated into out
  for (;;) {
    const TagSpan found = FindTagSpan(range, done);
    if (found.offset == std::string_view::npos) break;
    const std::size_t at = found.offset;
    std::size_t length = found.length;
    scan.Copy(range.substr(done, at - done), out);
    const std::string_view asWritten = range.substr(at, length);

    const std::size_t index = tags_.IndexOf(asWritten);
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
    } else {
      AppendSimpleTag(index, asWritten, scan, out);
    }
    done = at + length;
  }
  scan.Copy(range.substr(done), out);
}

}  // namespace dovra
