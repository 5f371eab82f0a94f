// <imagem>: the picture file named by the block, decoded while the text is composed and printed
// with the model's raster command, where the alignment puts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <dovrapos/dialects/DovraPosModels.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/image/ImageErrors.h>
#include <dovrapos/util/Bytes.h>

#include "tests/engine/EngineTestSupport.h"
#include "tests/support/PictureFiles.h"

namespace dovra::test {
namespace {

using dovra::testing::EncodePng;
using dovra::testing::EncodePng1Bit;
using dovra::testing::GreyDot;
using dovra::testing::kPattern16x8;
using dovra::testing::Pattern16x8Dot;
using dovra::testing::PngDeclaringSize;
using dovra::testing::PngLayout;
using dovra::testing::WriteFile;

// The readable test dialect printing pictures as "{IMG <width>x<height> @<first black column>}",
// so a test reads where a picture was placed on the line.
class TPictureDialect : public TTestDialect {
 public:
  explicit TPictureDialect(TDovraPosPrinter& printer) : TTestDialect(printer) {
    pictures_.print = Describe;
  }
  static std::string Describe(const image::MonoBitmap& m) {
    int first = -1;
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x)
        if (m.Black(x, y) && (first < 0 || x < first)) first = x;
    return "{IMG " + std::to_string(m.width) + "x" + std::to_string(m.height) + " @" +
           std::to_string(first) + "}";
  }
};

class PictureTag : public PrinterFixture {
 protected:
  PictureTag() {
    WriteFile(PathIn("logo.png"), EncodePng(16, 8, PngLayout::Grey1, [](int x, int y) {
                return Pattern16x8Dot(x, y);
              }));
  }

  // `text` with "P" standing for the 16 x 8 picture's path.
  std::string WithPath(std::string text) const {
    for (std::size_t at; (at = text.find("<imagem>P<")) != std::string::npos;)
      text.replace(at + 8, 1, PathIn("logo.png"));
    return text;
  }

  // What `p` composes of `text` (see WithPath), as one send.
  std::string Composed(TDovraPosPrinter& p, const std::string& text) const {
    std::string bytes;
    p.Compor(WithPath(text), false, true, true, 1, [&](const std::string& b) { bytes += b; });
    return bytes;
  }
};

TEST_F(PictureTag, EscPosPrintsTheExactRasterCommand) {
  printer.SetModelo(ppEscPosEpson);
  // 48 columns: a 576-dot line, 72 bytes a row; the picture at the left, white after it.
  std::string expected = Hex("1B 32 1B 74 02") + Hex("1D 76 30 00 48 00 08 00");
  for (const auto& row : kPattern16x8) {
    expected += {char(row[0]), char(row[1])};
    expected += std::string(70, '\0');
  }
  EXPECT_EQ(Composed(printer, "<imagem>P</imagem>"), expected);
}

// The picture sits where the alignment says: the alignment command in force, or the alignment
// block around it, which fits only the text beside the picture. 10 columns: a 120-dot line.
TEST_F(PictureTag, AlignmentPlacesThePicture) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"<imagem>P</imagem>", "{IMG 120x8 @0}"},
      {"</ce><imagem>P</imagem>", "{AC}{IMG 120x8 @52}"},
      {"</ad><imagem>P</imagem>", "{AR}{IMG 120x8 @104}"},
      {"<ce><imagem>P</imagem></ce>", "{IMG 120x8 @52}"},
      {"<ad><imagem>P</imagem></ad>", "{IMG 120x8 @104}"},
      {"</ce><ae><imagem>P</imagem></ae>", "{AC}{IMG 120x8 @0}"},
      {"<ce>ab<imagem>P</imagem>c</ce>", "    ab    {IMG 120x8 @52}    c     "},
      {"<ce>\n<imagem>P</imagem>\n</ce>", "{LB}{IMG 120x8 @52}{LB}"},
      {"<ad><ce><imagem>P</imagem></ce></ad>", "{IMG 120x8 @104}"},
      {"<ce>x</ce><imagem>P</imagem><ce>  </ce>", "    x     {IMG 120x8 @0}          "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TDovraPosPrinter p;
    p.SetDialect(std::make_unique<TPictureDialect>(p));
    p.SetColunasFonteNormal(10);
    EXPECT_EQ(Composed(p, c.text), std::string("{DLS}{CP850}") + c.expected);
  }
}

// The picture is scaled to the line the columns make (12 dots each): 32 columns, 384 dots.
TEST_F(PictureTag, PicturesAreScaledToTheColumnsOfTheLine) {
  WriteFile(PathIn("largo.png"),
            EncodePng(1000, 100, PngLayout::Grey8, [](int, int) { return GreyDot{0, 255}; }));
  printer.SetDialect(std::make_unique<TPictureDialect>(printer));
  printer.SetColunasFonteNormal(32);
  EXPECT_EQ(Composed(printer, "<imagem>" + PathIn("largo.png") + "</imagem>"),
            "{DLS}{CP850}{IMG 384x38 @0}");
}

// The path is the block's content as the user wrote it: blanks and line breaks around it do not
// count, and accented names survive the text's conversion to a code page that has their
// letters.
TEST_F(PictureTag, PathIsTheTrimmedContentInTheUsersText) {
  const std::string accented = PathIn("logotipo são joão.png");
  WriteFile(accented, EncodePng(16, 8, PngLayout::Grey1, [](int x, int y) { return Pattern16x8Dot(x, y); }));
  for (const TDovraPosPaginaCodigo page : {pc850, pc860, pc1252, pcUTF8}) {
    SCOPED_TRACE(NameOf(page));
    TDovraPosPrinter p;
    p.SetDialect(std::make_unique<TPictureDialect>(p));
    p.SetPaginaDeCodigo(page);
    p.SetColunasFonteNormal(10);
    EXPECT_NE(Composed(p, "<imagem>\n  " + accented + " \n</imagem>").find("{IMG 120x8 @0}"),
              std::string::npos);
  }
}

// A file that cannot be used stops the print before anything is sent: the text before the tag
// does not reach the port either.
TEST_F(PictureTag, UnusableFileSendsNothing) {
  struct Case {
    const char* file;
    std::string bytes;  // nothing written for "faltando.png"
    image::TImageErrorKind kind;
  };
  const Case cases[] = {
      {"faltando.png", "", image::TImageErrorKind::NotFound},
      {"texto.png", "não sou uma imagem", image::TImageErrorKind::Corrupt},
      {"cortado.png", EncodePng(64, 64, PngLayout::Grey8, [](int x, int y) {
         return GreyDot{std::uint8_t(x * y), 255};
       }).substr(0, 100), image::TImageErrorKind::Corrupt},
      {"enorme.png", PngDeclaringSize(40000, 40000), image::TImageErrorKind::TooLarge},
  };
  printer.SetModelo(ppEscPosEpson);
  printer.SetPorta(FilePort());
  printer.Ativar();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (!c.bytes.empty()) WriteFile(PathIn(c.file), c.bytes);
    try {
      printer.Imprimir("Padaria Bom Pão\n<imagem>" + PathIn(c.file) + "</imagem>\n</corte_total>");
      ADD_FAILURE() << "no error";
    } catch (const image::EDovraImageException& e) {
      EXPECT_EQ(e.Kind(), c.kind);
      EXPECT_NE(e.Message().find(PathIn(c.file)), std::string::npos) << e.Message();
    }
    EXPECT_EQ(OutputFile(), "");
  }
}

// A model whose language has no raster command refuses the tag, naming itself, and sends
// nothing; the others print.
TEST_F(PictureTag, ModelsWithoutARasterCommandRefuseIt) {
  for (const TDovraPosModel& model : Models()) {
    SCOPED_TRACE(model.name);
    std::vector<std::string> sent;
    TDovraPosPrinter p;
    p.SetModelo(model.modelo);
    p.SetPorta("USB");
    p.Device().HookEnviaString = [&](const std::string& bytes) { sent.push_back(bytes); };
    p.Ativar();
    sent.clear();  // what activation sent (Daruma's configuration)
    const std::string text = WithPath("antes\n<imagem>P</imagem>\n");
    if (model.pictures.print == nullptr) {
      try {
        p.Imprimir(text);
        ADD_FAILURE() << "no error";
      } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Message(), std::string("O modelo ") + model.dialectName +
                                   " não imprime imagens (<imagem>)");
      }
      EXPECT_TRUE(sent.empty());
    } else {
      p.Imprimir(text);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_NE(sent[0].find(Hex("1D 76 30 00 48 00 08 00")), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace dovra::test
