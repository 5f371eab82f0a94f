// The main window's controls and their arrangement: the settings column (made from the
// settings table), the memos and the preview tab, and the buttons.
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

#include "app/Principal.h"
#include "app/SettingControls.h"
#include "app/TestPrints.h"
#include "app/core/Configurator.h"

namespace dovra {

namespace {

// The settings column below the file name, model, port and activation button.
const TSettingGroup kSettingGroups[] = {
    {"gbConfiguracao", "Configuração", "PosPrinter",
     {{"seColunas", "seEspLinhas", "seLinhasBuffer", "seLinhasPular"},
      {"cbControlePorta", "cbCortarPapel"},
      {"edLog"},
      {"cbTraduzirTags", "cbIgnorarTags"},
      {"cbxPagCodigo"}}},
    {"gbCodBarrasConfig", "Cod.Barras", "Barras", {{"seBarrasLargura", "seBarrasAltura", "cbHRI"}}},
    {"gbCodBarrasConfig1", "QRCode", "QRCode",
     {{"seQRCodeTipo", "seQRCodeLarguraModulo", "seQRCodeErrorLevel"}}},
    {"gbCodBarrasConfig2", "LogoTipo", "Logo",
     {{"seLogoKC1", "seLogoKC2", "seLogoFatorX", "seLogoFatorY"}}},
};

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// Builds the whole client area: a fixed-width scrolling settings column on the left, and on the
// right the tabbed memos, the print buttons and the test grid. Model and port are taken out with
// Place before the groups are built. Group appends every control of its section that nothing has
// placed yet, so calling Place afterwards would leave those two controls laid out in the group a
// second time.
void TFprincipal::BuildControls() {
  client_ = new QWidget(this);
  client_->setObjectName("client");
  setCentralWidget(client_);
  auto* mainLayout = new QHBoxLayout(client_);
  mainLayout->setContentsMargins(6, 6, 6, 6);

  // Left column: the settings in four group boxes.
  auto* left = new QWidget;
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->setSpacing(4);
  // Every setting control is created as a child of `left`. Group and the block below move each one
  // into its group box.
  controls_ = std::make_unique<TSettingControls>(left);

  // The top of the first group: the file, the model and the port beside the activation button.
  auto* top = new QVBoxLayout;
  top->setSpacing(3);
  edit1_ = new QLineEdit(left);
  edit1_->setObjectName("Edit1");
  auto* fileLabel = new QLabel(QString::fromUtf8("Nome do Arquivo de Configuração:"), left);
  fileLabel->setBuddy(edit1_);
  bitBtn1_ = NewButton(left, "BitBtn1", "...");
  bitBtn1_->setToolTip("Localizar um arquivo no disco");
  // Four dots' width plus 16 pixels of padding keeps the browse button narrow beside the expanding
  // file field.
  bitBtn1_->setMaximumWidth(bitBtn1_->fontMetrics().horizontalAdvance("....") + 16);
  top->addWidget(fileLabel);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(edit1_, 1);
  fileRow->addWidget(bitBtn1_);
  top->addLayout(fileRow);

  QLabel* modelLabel = nullptr;
  QLabel* portLabel = nullptr;
  // The casts assume these two rows produce combo boxes. Place also creates each row's label under
  // the control's current parent (`left`) and marks the row as placed.
  cbxModelo_ = static_cast<QComboBox*>(controls_->Place("Modelo", &modelLabel));
  cbxPorta_ = static_cast<QComboBox*>(controls_->Place("Porta", &portLabel));
  cbxPorta_->setMaxVisibleItems(16);
  // The port list sizes itself to about 12 characters instead of its longest entry, so long
  // printer names do not widen the fixed column.
  cbxPorta_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbxPorta_->setMinimumContentsLength(12);
  btSerial_ = new QToolButton(left);
  btSerial_->setObjectName("btSerial");
  btSerial_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  btSerial_->setAccessibleName("Porta Serial");
  bAtivar_ = new QToolButton(left);
  bAtivar_->setObjectName("bAtivar");
  bAtivar_->setText(kAtivar);
  bAtivar_->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  bAtivar_->setIconSize(QSize(24, 24));
  bAtivar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  QFont bold = bAtivar_->font();
  bold.setBold(true);
  bAtivar_->setFont(bold);
  // Expanding vertically lets the button fill the height of the model and port block beside it.
  bAtivar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  // The width is measured on kDesativar while the caption shows kAtivar, so the button keeps its
  // width if its caption is set to the other text.
  bAtivar_->setMinimumWidth(bAtivar_->fontMetrics().horizontalAdvance(kDesativar) + 16);
  auto* choice = new QVBoxLayout;
  choice->setSpacing(2);
  choice->addWidget(modelLabel);
  choice->addWidget(cbxModelo_);
  choice->addWidget(portLabel);
  auto* portRow = new QHBoxLayout;
  portRow->addWidget(cbxPorta_, 1);
  portRow->addWidget(btSerial_);
  choice->addLayout(portRow);
  lbModeloSugerido_ = new QLabel(left);
  lbModeloSugerido_->setObjectName("lbModeloSugerido");
  lbModeloSugerido_->setTextFormat(Qt::RichText);
  lbModeloSugerido_->setWordWrap(true);
  // Starts hidden; it takes rich text and wraps inside the column's width.
  lbModeloSugerido_->hide();
  choice->addWidget(lbModeloSugerido_);
  auto* choiceRow = new QHBoxLayout;
  choiceRow->addLayout(choice, 1);
  choiceRow->addWidget(bAtivar_);
  top->addLayout(choiceRow);

  // The ArqLog row's control, cast to a line edit; Group later lays it out as "edLog".
  edLog_ = controls_->Of<QLineEdit>("ArqLog");
  sbArqLog_ = new QToolButton(left);
  sbArqLog_->setObjectName("SbArqLog");
  sbArqLog_->setText("...");
  bGravarLogo_ = NewButton(left, "bGravarLogo", "Gravar Logo...");
  for (const TSettingGroup& group : kSettingGroups) {
    // `besides` puts the log file's "..." button directly after the control named "edLog" on that
    // control's line.
    QGroupBox* box = controls_->Group(group, left, {{"edLog", sbArqLog_}});
    // Comparing through string_view compares the characters of the const char* name, not the
    // pointers.
    if (group.name == std::string_view("gbCodBarrasConfig2")) {
      bGravarLogo_->setParent(box);
      // The cast holds because Group always gives its box a QVBoxLayout.
      static_cast<QVBoxLayout*>(box->layout())->addWidget(bGravarLogo_, 0, Qt::AlignRight);
    }
    if (group.name == std::string_view("gbConfiguracao")) {
      auto* column = static_cast<QVBoxLayout*>(box->layout());
      // Index 0 places the file, model and port block above the group's own lines. The widgets
      // made under `left` are then moved into the box.
      column->insertLayout(0, top);
      for (QWidget* w : {static_cast<QWidget*>(fileLabel), static_cast<QWidget*>(edit1_),
                         static_cast<QWidget*>(bitBtn1_), static_cast<QWidget*>(modelLabel),
                         static_cast<QWidget*>(cbxModelo_), static_cast<QWidget*>(portLabel),
                         static_cast<QWidget*>(cbxPorta_), static_cast<QWidget*>(btSerial_),
                         static_cast<QWidget*>(lbModeloSugerido_),
                         static_cast<QWidget*>(bAtivar_)})
        w->setParent(box);
    }
    leftLayout->addWidget(box);
  }
  // The stretch keeps the boxes at the top when the scroll area is taller than they are.
  leftLayout->addStretch(1);

  // On a short screen or with large fonts the column scrolls instead of being cut.
  auto* scroll = new QScrollArea(client_);
  scroll->setObjectName("leftColumn");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->setWidget(left);
  // The larger of 285 and the column's preferred width, plus room for a vertical scroll bar, which
  // can then appear without covering controls. Example: a hint of 260 and a 15-pixel bar give 300.
  scroll->setMinimumWidth(std::max(285, left->sizeHint().width()) +
                          scroll->verticalScrollBar()->sizeHint().width());
  // A fixed horizontal policy keeps the column's width; the right side takes all extra width.
  scroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  scroll->setMinimumHeight(200);
  mainLayout->addWidget(scroll);
  // The column's full height plus the 6-pixel top and bottom margins, e.g. 620 + 12 = 632.
  // FitToScreen uses it to make the window tall enough not to scroll.
  leftColumnHeight_ = left->sizeHint().height() + mainLayout->contentsMargins().top() +
                      mainLayout->contentsMargins().bottom();

  // Right side: the memos above the buttons.
  auto* right = new QVBoxLayout;
  pageControl1_ = new QTabWidget(client_);
  pageControl1_->setObjectName("PageControl1");
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Each memo uses the system's fixed-pitch font with no wrapping, so lines keep their columns as
  // they would print. Each sits in its own tab with 2-pixel margins; the tabs appear in call
  // order.
  const auto newMemo = [&](const char* memoName, const char* tabName, const char* caption) {
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(memoName);
    memo->setFont(fixed);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* tab = new QWidget;
    tab->setObjectName(tabName);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(memo);
    pageControl1_->addTab(tab, caption);
    return memo;
  };
  mImp_ = newMemo("mImp", "tsImprimir", "Texto a Imprimir");
  QPalette palette = mImp_->palette();
  // The print memo's background and text colours are set together, so the text stays readable
  // under a dark palette.
  palette.setColor(QPalette::Base, QColor(240, 251, 255));
  palette.setColor(QPalette::Text, Qt::black);
  mImp_->setPalette(palette);
  mLog_ = newMemo("mLog", "tsLog", "Eventos Log");
  mLog_->setReadOnly(true);
  // The picture of the paper: dark grey around it, so that the paper's edges show.
  lbPreVisualizacao_ = new QLabel;
  lbPreVisualizacao_->setObjectName("lbPreVisualizacao");
  lbPreVisualizacao_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  sbPreVisualizacao_ = new QScrollArea;
  sbPreVisualizacao_->setObjectName("sbPreVisualizacao");
  // With a resizable widget and top-centre alignment, the preview label spans the area and its
  // picture hangs from the top.
  sbPreVisualizacao_->setWidgetResizable(true);
  sbPreVisualizacao_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  sbPreVisualizacao_->setBackgroundRole(QPalette::Dark);
  sbPreVisualizacao_->setWidget(lbPreVisualizacao_);
  tsPreVisualizacao_ = new QWidget;
  tsPreVisualizacao_->setObjectName("tsPreVisualizacao");
  auto* previewLayout = new QVBoxLayout(tsPreVisualizacao_);
  previewLayout->setContentsMargins(2, 2, 2, 2);
  previewLayout->addWidget(sbPreVisualizacao_);
  pageControl1_->addTab(tsPreVisualizacao_, QString::fromUtf8("Pré-visualização"));
  right->addWidget(pageControl1_, 1);

  bLimpar_ = NewButton(client_, "bLimpar", "Limpar");
  bImprimir_ = NewButton(client_, "bImprimir", "Imprimir");
  bPreVisualizar_ = NewButton(client_, "bPreVisualizar", "Pré-visualizar");
  // Only Imprimir is bold among the three buttons.
  QFont boldButton = bImprimir_->font();
  boldButton.setBold(true);
  bImprimir_->setFont(boldButton);
  auto* bar = new QHBoxLayout;
  // The stretch pushes the three buttons to the right edge.
  bar->addStretch(1);
  bar->addWidget(bLimpar_);
  bar->addWidget(bPreVisualizar_);
  bar->addWidget(bImprimir_);
  right->addLayout(bar);
  right->addLayout(BuildTestButtons());
  mainLayout->addLayout(right, 1);
}

// Lays out the table below as a grid of buttons, parented to client_, with each handler wired
// through OnClick. The grid is returned without a parent and belongs to whichever layout adds it.
// The QR code and logo handlers read the printer's configuration at click time, not when the
// buttons are made.
QGridLayout* TFprincipal::BuildTestButtons() {
  // The built-in tests, three to a row. The memo tests take the printer's current values.
  TDovraPosPrinter& p = core_->Printer();
  struct TestButton {
    const char* name;
    const char* caption;
    std::function<void()> handler;
  };
  const TestButton tests[] = {
      {"bTagFormtacaoCaracter", "Tags de Formatação de Caracter",
       [this] { AppendToMemo(FontTest()); }},
      {"bTagsCodBarras", "Tags de Codigo de Barras", [this] { AppendToMemo(BarcodeTestLines()); }},
      {"bLerInfo", "Leitura de Informações", [this] { bLerInfoClick(); }},
      {"bTagsAlinhamento", "Tags de Alinhamento", [this] { AppendToMemo(AlignmentTestLines()); }},
      {"bTagQRCode", "Tags de QRCode",
       [this, &p] {
         const TDovraConfigQRCode& qr = p.ConfigQRCode();
         AppendToMemo(QRCodeTestLines(qr.Tipo(), qr.LarguraModulo(), qr.ErrorLevel()));
       }},
      {"bLerStatus", "Leitura de Status", [this] { bLerStatusClick(); }},
      {"bTagsTesteInvalidas", "Teste de Tags Invalidas",
       [this] { AppendToMemo(InvalidTagsTestLines()); }},
      {"bTagLogo", "Tags de Logotipo",
       [this, &p] {
         const TDovraConfigLogo& logo = p.ConfigLogo();
         AppendToMemo(LogoTestLines(logo.KeyCode1(), logo.KeyCode2(), logo.FatorX(), logo.FatorY()));
       }},
      {"bTagsTestePagCodigo", "Teste de página de código",
       [this] { AppendToMemo(CodePageTestLines()); }},
      {"bImpLinhaALinha", "Teste Impressão Linha a Linha", [this] { bImpLinhaALinhaClick(); }},
      {"bImpTagsValidas", "Ajuda - Tags Validas", [this] { bImpTagsValidasClick(); }},
  };
  auto* grid = new QGridLayout;
  grid->setSpacing(4);
  int i = 0;
  for (const TestButton& test : tests) {
    QPushButton* button = NewButton(client_, test.name, test.caption);
    // Row i / 3 and column i % 3: the fifth test (i = 4) goes to row 1, column 1. The eleven tests
    // fill three rows of three and a fourth row of two.
    grid->addWidget(button, i / 3, i % 3);
    OnClick(button, test.handler);
    ++i;
  }
  return grid;
}

// Example: a 800×450 minimum hint and a 620-pixel column give 869×620. On a 1366×728 available
// area the bound is 1350×680, so 869×620 stays.
void TFprincipal::FitToScreen() {
  // 869 by 500, or as tall as the settings column needs with the fonts in use, within
  // the screen; centred.
  QSize size = QSize(869, 500).expandedTo(minimumSizeHint());
  size.setHeight(std::max(size.height(), leftColumnHeight_));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Sixteen by 48 pixels are left for the frame and title bar, which resize does not include.
    // Expanding again afterwards lets the minimum size win over a screen smaller than it.
    size = size.boundedTo(area.size() - QSize(16, 48)).expandedTo(minimumSizeHint());
    resize(size);
    // frameGeometry includes the frame, so the whole window, not just its client area, is centred
    // in the available area.
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
  } else {
    // Without a primary screen the window is only resized, not bounded or centred.
    resize(size);
  }
}

}  // namespace dovra
