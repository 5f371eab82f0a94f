// Pictures in a text being composed: the <imagem> tag decodes its file and writes the
// printer's raster command, placed on the line; an alignment block around a picture places the
// picture itself and fits only the text beside it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <dovrapos/dialects/PictureCommands.h>
#include <dovrapos/image/EscPosGraphics.h>
#include <dovrapos/image/MonoBitmap.h>

namespace dovra {

class TPictureComposition {
 public:
  // Fits a run of text to the block's width (the block's own fit, counting bytes).
  using TFitText = void (*)(std::string& out, std::string_view text, int width, char fill);

  // A text is being composed: its pictures are kept until End, for the blocks around them.
  // Outside a composition (tags translated one by one) nothing is kept.
  void Begin() {
    pictures_.clear();
    composing_ = true;
  }
  void End() {
    pictures_.clear();
    composing_ = false;
  }
  bool Empty() const { return pictures_.empty(); }

  // Decodes the picture file at `path` (errors name it), scaled to lineDots, and writes the
  // command that prints it placed on the line as `placement` says.
  void Append(const TDovraPosPictureCommands& commands, const std::string& path, int lineDots,
              image::TPicturePlacement placement, std::string& out);

  // An alignment block whose content may hold pictures of this text: each picture is placed
  // on the line by the block, the text between them is fitted to `width` by `fit`; text made
  // only of blanks and line breaks (`lineBreak`, CR, LF) passes as it is. Without a picture
  // inside, the whole content is fitted.
  void FitBlock(std::string_view content, image::TPicturePlacement placement, TFitText fit,
                int width, std::string_view lineBreak, std::string& out);

 private:
  struct TPicture {
    image::MonoBitmap picture;  // as decoded, before placing
    std::string command;        // what was last written for it
  };
  // The first picture whose command stands in `text` at or after `from`, and where; nullptr
  // when none does.
  TPicture* Next(std::string_view text, std::size_t from, std::size_t& at);

  const TDovraPosPictureCommands* commands_ = nullptr;
  int lineDots_ = 0;
  bool composing_ = false;
  std::vector<TPicture> pictures_;
};

}  // namespace dovra
