// The window's side of texture painting: the painting bar Panel35 over the viewer, the texture
// view's presses and moves in insert mode, the colour button of the material page and the
// colour picker.

#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include "app/editing_modes.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/viewport_manager.h"
#include "common/ui/color_pick.h"
#include "common/ui/tool_bar_buttons.h"
#include "texture/brush_painting.h"
#include "texture/tx_edit.h"
#include "texture/ui/material_page.h"

namespace {

QSpinBox* BarSpin(QWidget* Bar, QHBoxLayout* L, const char* Name, const char* Label,
                  const char* LabelName, int Start) {
  auto* Caption = new QLabel(QLatin1String(Label), Bar);
  if (LabelName != nullptr) Caption->setObjectName(QLatin1String(LabelName));
  auto* S = new QSpinBox(Bar);
  S->setObjectName(QLatin1String(Name));
  S->setRange(1, 100);
  S->setValue(Start);
  L->addWidget(Caption);
  L->addWidget(S);
  return S;
}

}  // namespace

void TForm1::InstallTexturePainting() {
  if (Panel30 == nullptr || findChild<QWidget*>(QStringLiteral("Panel35")) != nullptr) return;
  // The bar lies over the top of the viewer while it shows.
  auto* Bar = new QFrame(Panel30);
  Bar->setObjectName(QStringLiteral("Panel35"));
  Bar->setFrameShape(QFrame::StyledPanel);
  Bar->setAutoFillBackground(true);
  auto* L = new QHBoxLayout(Bar);
  L->setContentsMargins(4, 2, 4, 2);
  BarSpin(Bar, L, "UpDown1", "size", nullptr, 20);
  auto* Pen = new QRadioButton(QStringLiteral("Pen"), Bar);
  Pen->setObjectName(QStringLiteral("RadioButton15"));
  Pen->setChecked(true);
  auto* Brush = new QRadioButton(QStringLiteral("Brush"), Bar);
  Brush->setObjectName(QStringLiteral("RadioButton16"));
  L->addWidget(Pen);
  L->addWidget(Brush);
  QSpinBox* Transp = BarSpin(Bar, L, "UpDown6", "transp", "Label27", 100);
  QSpinBox* Step = BarSpin(Bar, L, "UpDown4", "step", "Label26", 2);
  auto* PowerLabel = new QLabel(QStringLiteral("power"), Bar);
  PowerLabel->setObjectName(QStringLiteral("Label25"));
  auto* Power = new QDoubleSpinBox(Bar);
  Power->setObjectName(QStringLiteral("RxCalcEdit1"));
  Power->setRange(0.01, 10);
  Power->setDecimals(4);
  Power->setSingleStep(0.1);
  Power->setValue(1.0);
  L->addWidget(PowerLabel);
  L->addWidget(Power);
  L->addStretch();
  const auto ShowBrushControls = [Bar, Brush] {
    const bool On = Brush->isChecked();
    for (const char* Name : {"UpDown6", "Label27", "UpDown4", "Label26", "RxCalcEdit1", "Label25"})
      if (auto* W = Bar->findChild<QWidget*>(QLatin1String(Name))) W->setVisible(On);
    // The bar lies over the viewer outside any layout: it takes the width its controls need.
    Bar->adjustSize();
  };
  connect(Brush, &QRadioButton::toggled, Bar, ShowBrushControls);
  ShowBrushControls();
  (void)Transp;
  (void)Step;
  Bar->adjustSize();
  Bar->move(0, 0);
  Bar->hide();
  if (Scene3D)
    connect(Scene3D.get(), &TMainScene::ViewModeChanged, this, [this] { UpdatePaintingPanel(); });

  if (MaterialPage1 != nullptr) {
    auto* B = new QToolButton(MaterialPage1->ToolBar5Texture);
    B->setObjectName(QStringLiteral("ToolButton134"));
    B->setToolTip(
        QStringLiteral("Select color ... (Shift: second material, Ctrl: exchange colors)"));
    AddToolBarButton(MaterialPage1->ToolBar5Texture, B);
    connect(B, &QToolButton::clicked, this, [this] {
      Runner->Run([this] {
        TxEdit1->PickDrawColors(
            static_cast<TShiftState>((ShiftDown() ? ssShift : 0) | (CtrlDown() ? ssCtrl : 0)));
      });
    });
    DrawColorsChanged(0);
  }
}

void TForm1::ReadPaintingBar() {
  auto* Bar = findChild<QWidget*>(QStringLiteral("Panel35"));
  if (Bar == nullptr || !TxEdit1) return;
  TTxEdit::TPaintSettings& S = TxEdit1->PaintSettings;
  if (auto* W = Bar->findChild<QRadioButton*>(QStringLiteral("RadioButton16")))
    S.Brush = W->isChecked();
  if (auto* W = Bar->findChild<QSpinBox*>(QStringLiteral("UpDown1"))) S.Size = W->value();
  if (auto* W = Bar->findChild<QSpinBox*>(QStringLiteral("UpDown6"))) S.Transp = W->value();
  if (auto* W = Bar->findChild<QSpinBox*>(QStringLiteral("UpDown4"))) S.Step = W->value();
  if (auto* W = Bar->findChild<QDoubleSpinBox*>(QStringLiteral("RxCalcEdit1")))
    S.Power = W->value();
}

void TForm1::PaintOnTexturePress(TMouseButton /*Button*/, TShiftState Shift, int32_t X, int32_t Y) {
  if (!TxEdit1) return;
  ReadPaintingBar();
  TxEdit1->DrawOnTextureMouseDown(Shift, X, Y);
}

void TForm1::PaintOnTextureMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (!TxEdit1) return;
  ReadPaintingBar();
  TxEdit1->DrawOnTextureMouseMove(Shift, X, Y);
}

bool TForm1::TexturePaintingMode() const {
  return Scene3D && Scene3D->A4View &&
         PaintingPanelVisible(Scene3D->TextureEditorMode, InsertMode,
                              Scene3D->A4View->ActiveViewport);
}

bool TForm1::PickDrawColor(TColorRef& Color) {
  QColor C(static_cast<int>(Color & 0xFF), static_cast<int>((Color >> 8) & 0xFF),
           static_cast<int>((Color >> 16) & 0xFF));
  if (!::PickColor(this, C)) return false;
  Color = static_cast<TColorRef>(C.red()) | (static_cast<TColorRef>(C.green()) << 8) |
          (static_cast<TColorRef>(C.blue()) << 16);
  return true;
}

void TForm1::DrawColorsChanged(int32_t Part) {
  auto* B = findChild<QToolButton*>(QStringLiteral("ToolButton134"));
  if (B == nullptr || !TxEdit1) return;
  QImage Glyph = B->icon().isNull() ? QImage() : B->icon().pixmap(24, 24).toImage();
  if (Glyph.isNull() || Part == 0) {
    Glyph = QImage(24, 24, QImage::Format_ARGB32);
    Glyph.fill(Qt::transparent);
    Part = 0;
  }
  if (Part != 2) DrawColorGlyph(Glyph, TxEdit1->PrimaryColor, 1);
  if (Part != 1) DrawColorGlyph(Glyph, TxEdit1->SecondaryColor, 2);
  B->setIcon(QIcon(QPixmap::fromImage(Glyph)));
}
