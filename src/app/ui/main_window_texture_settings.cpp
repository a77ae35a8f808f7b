// Options > "Texture editor points": the texture view's grid (visibility, cell size, colour);
// File > "Save options" > "Jpeg quality range ...". The new values are stored at once.

#include <QAction>
#include <QColor>
#include <QMenu>

#include "app/data_paths.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "common/core_routines.h"
#include "common/ui/color_pick.h"
#include "common/ui/input_dialogs.h"
#include "texture/texture_view_display.h"
#include "texture/tx_edit.h"

void TForm1::BuildTextureSettingsMenus() {
  extureeditor1 = Options1->addMenu(QStringLiteral("Texture editor points"));
  extureeditor1->menuAction()->setObjectName(QStringLiteral("extureeditor1"));
  // The same check item as in the View menu: both show the grid's state.
  extureeditor1->addAction(extureGridVisible1);
  extureGridScale1 = extureeditor1->addAction(QStringLiteral("Grid scale ..."));
  extureGridScale1->setObjectName(QStringLiteral("extureGridScale1"));
  extureGridColor1 = extureeditor1->addAction(QStringLiteral("Grid color ..."));
  extureGridColor1->setObjectName(QStringLiteral("extureGridColor1"));
  const auto On = [this](QAction* A, int32_t Tag) {
    connect(A, &QAction::triggered, this,
            [this, Tag] { Runner->Run([this, Tag] { extureGridScale1Click(Tag); }); });
  };
  On(extureGridScale1, 0);
  On(extureGridVisible1, 1);
  On(extureGridColor1, 2);
  // The check mark is kept with the window's other stored check marks; the grid follows it at
  // start.
  FormStorage1.BindProperty(
      QStringLiteral("extureGridVisible1.Checked"),
      [this] {
        return extureGridVisible1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
      },
      [this](const QString& Text) { extureGridVisible1->setChecked(Text == QStringLiteral("1")); });

  Jpegquality1 = Saveoptions1->addAction(QStringLiteral("Jpeg quality range ..."));
  Jpegquality1->setObjectName(QStringLiteral("Jpegquality1"));
  connect(Jpegquality1, &QAction::triggered, this,
          [this] { Runner->Run([this] { Jpegquality1Click(); }); });
}

void TForm1::ApplyTextureGrid() {
  if (!Scene3D) return;
  // The texture editor gives the shown texture's size; until then the view shows the grey
  // picture of a missing texture.
  const TTextureGridLayout L = TextureGridLayout(NoTexturePictureSize, NoTexturePictureSize, 1,
                                                 Settings.TXGridX, Settings.TXGridY);
  TGLXYZGrid& Grid = *Scene3D->GLXYZGridTx1;
  Grid.XSamplingScale = {L.XMin, L.XMax, L.XStep, 0};
  Grid.YSamplingScale = {L.YMin, L.YMax, L.YStep, 0};
  Grid.Position = {L.Offset[0], L.Offset[1], Grid.Position[2]};
  Grid.LineColor = ColorFromWindows(Settings.TXGridColor);
  // F5 in the texture view keeps the check mark with the grid.
  Scene3D->TextureGrid = extureGridVisible1->isChecked();
  Grid.Visible = Scene3D->TextureGrid;
  Grid.StructureChanged();
  // With the texture editor the grid follows the shown texture's size.
  if (TxEdit1) {
    TxEdit1->TxView.GridX = Settings.TXGridX;
    TxEdit1->TxView.GridY = Settings.TXGridY;
    TxEdit1->SetMaterialToImageAndPlaneFromCurFG(false, false);
  }
  Scene3D->Viewer->update();
}

void TForm1::extureGridScale1Click(int32_t Tag) {
  if (!Scene3D) return;
  switch (Tag) {
    case 0: {
      // The settings keep 1..1000 cells when they are read back: the dialog offers no more.
      int32_t X = Settings.TXGridX, Y = Settings.TXGridY;
      if (!InputQueryTwoIntegers(
              QStringLiteral("Texture grid scale"), QStringLiteral("Texture grid scale by X"),
              QStringLiteral("Texture grid scale by Y"), X, Y, 1, 1000, 1, 1000, 1, true))
        return;
      Settings.TXGridX = ClampInt(X, 1, 1000);
      Settings.TXGridY = ClampInt(Y, 1, 1000);
      FormStorage1.WriteStoredInteger(QStringLiteral("TXGridX"), Settings.TXGridX);
      FormStorage1.WriteStoredInteger(QStringLiteral("TXGridY"), Settings.TXGridY);
      break;
    }
    case 1:
      // The check item shows or hides the grid in either view, never the model's lines as F5
      // does outside the texture view. The window stores the check mark when it closes.
      ApplyTextureGrid();
      return;
    case 2: {
      QColor Color = QColorOfWindows(Settings.TXGridColor);
      if (!PickColor(this, Color)) return;
      Settings.TXGridColor = WindowsOfQColor(Color);
      FormStorage1.WriteStoredInteger(QStringLiteral("TXGridColor"), Settings.TXGridColor);
      break;
    }
    default:
      return;
  }
  ApplyTextureGrid();
  EnsureUserDataFolder();
  FormStorage1.Save();
}

void TForm1::Jpegquality1Click() {
  int32_t Quality = Settings.JPEGQualityRange;
  if (!InputQueryInteger("Jpeg Quality Range", "Input value:", Quality, 1, 100)) return;
  Settings.JPEGQualityRange = ClampInt(Quality, 1, 100);
  FormStorage1.WriteStoredInteger(QStringLiteral("JPEGQualityRange"), Settings.JPEGQualityRange);
  EnsureUserDataFolder();
  FormStorage1.Save();
}
