/*
 * Writes picture raster commands into a composed text and places them again inside alignment
 * blocks. Append decodes a file and writes its command; only between Begin and End does it keep
 * the bitmap and the exact bytes written. FitBlock searches a block's content for those bytes
 * through Next and rewrites each match placed as the block says. It fits only the text around the
 * matches.
 */
#include "PictureComposition.h"

#include <dovrapos/image/PictureLoader.h>

namespace dovra {

void TPictureComposition::Append(const TDovraPosPictureCommands& commands,
                                 const std::string& path, int lineDots,
                                 image::TPicturePlacement placement, std::string& out) {
  TPicture p{image::LoadPicture(path, lineDots), {}};
  p.command = commands.print(image::PlaceOnLine(p.picture, lineDots, placement));
  out += p.command;
  // Outside a composition nothing is kept, so a later FitBlock finds no picture and fits the whole
  // content.
  if (!composing_) return;
  // The commands and line width of the latest Append serve every picture that FitBlock places
  // again.
  commands_ = &commands;
  lineDots_ = lineDots;
  pictures_.push_back(std::move(p));
}

TPictureComposition::TPicture* TPictureComposition::Next(std::string_view text, std::size_t from,
                                                         std::size_t& at) {
  TPicture* first = nullptr;
  for (TPicture& p : pictures_) {
    const std::size_t found = text.find(p.command, from);
    // Earliest match wins; on a tie the picture kept first stays, because the comparison is
    // strict.
    if (found != std::string_view::npos && (first == nullptr || found < at)) {
      first = &p;
      at = found;
    }
  }
  return first;
}

namespace {

bool OnlyBlanksAndLineBreaks(std::string_view text, std::string_view lineBreak) {
  for (std::size_t i = 0; i < text.size();) {
    // The line break is tried first, so a break of several bytes is skipped whole; empty text
    // counts as blank.
    if (!lineBreak.empty() && text.substr(i).starts_with(lineBreak)) {
      i += lineBreak.size();
    } else if (text[i] == ' ' || text[i] == '\r' || text[i] == '\n') {
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

void TPictureComposition::FitBlock(std::string_view content, image::TPicturePlacement placement,
                                   TFitText fit, int width, std::string_view lineBreak,
                                   std::string& out) {
  std::size_t at = 0;
  if (Next(content, 0, at) == nullptr) return fit(out, content, width, ' ');
  auto fitText = [&](std::string_view text) {
    if (OnlyBlanksAndLineBreaks(text, lineBreak))
      out += text;
    else
      fit(out, text, width, ' ');
  };
  std::size_t done = 0;
  while (TPicture* p = Next(content, done, at)) {
    fitText(content.substr(done, at - done));
    // The scan resumes after the old command; the command is then replaced so an enclosing block
    // matches the new bytes.
    done = at + p->command.size();
    // An enclosing block finds the picture by what is written now.
    p->command = commands_->print(image::PlaceOnLine(p->picture, lineDots_, placement));
    out += p->command;
  }
  fitText(content.substr(done));
}

}  // namespace dovra
