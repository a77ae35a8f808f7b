#include "texture/ui/texture_settings_controller.h"

#include <QAction>
#include <QColor>
#include <QMenu>

#include "app/data_paths.h"
#include "app/shell_settings.h"
#include "app/ui/main_scene.h"
#include "app/ui/window_services.h"
#include "common/core_routines.h"
#include "common/form_storage_helpers.h"
#include "common/ui/color_pick.h"
#include "common/ui/input_dialogs.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/command_runner.h"
#include "model/editor_host.h"
#include "texture/texture_view_display.h"
#include "texture/tx_edit.h"

TTextureSettingsController::TTextureSettingsController(TWindowServices& Services, QMenu* Options1,
                                                       QMenu* Saveoptions1,
                                                       QAction* extureGridVisible1)
    : Services_(Services), extureGridVisible1(extureGridVisible1) {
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
            [this, Tag] { Services_.Runner().Run([this, Tag] { extureGridScale1Click(Tag); }); });
  };
  On(extureGridScale1, 0);
  On(extureGridVisible1, 1);
  On(extureGridColor1, 2);
  // The check mark is kept with the window's other stored check marks; the grid follows it at
  // start.
  Services_.Storage().BindProperty(
      QStringLiteral("extureGridVisible1.Checked"),
      [extureGridVisible1] {
        return extureGridVisible1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
      },
      [extureGridVisible1](const QString& Text) {
        extureGridVisible1->setChecked(Text == QStringLiteral("1"));
      });

  Jpegquality1 = Saveoptions1->addAction(QStringLiteral("Jpeg quality range ..."));
  Jpegquality1->setObjectName(QStringLiteral("Jpegquality1"));
  connect(Jpegquality1, &QAction::triggered, this,
          [this] { Services_.Runner().Run([this] { Jpegquality1Click(); }); });
}

void TTextureSettingsController::ApplyTextureGrid() {
  TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr) return;
  const TShellSettings& Settings = Services_.Settings();
  // The texture editor gives the shown texture's size; until then the view shows the grey
  // picture of a missing texture.
  const TTextureGridLayout L = TextureGridLayout(NoTexturePictureSize, NoTexturePictureSize, 1,
                                                 Settings.TXGridX, Settings.TXGridY);
  TGLXYZGrid& Grid = *Scene->GLXYZGridTx1;
  Grid.XSamplingScale = {L.XMin, L.XMax, L.XStep, 0};
  Grid.YSamplingScale = {L.YMin, L.YMax, L.YStep, 0};
  Grid.Position = {L.Offset[0], L.Offset[1], Grid.Position[2]};
  Grid.LineColor = ColorFromWindows(Settings.TXGridColor);
  // F5 in the texture view keeps the check mark with the grid.
  Scene->TextureGrid = extureGridVisible1->isChecked();
  Grid.Visible = Scene->TextureGrid;
  Grid.StructureChanged();
  // With the texture editor the grid follows the shown texture's size.
  if (FTxEdit != nullptr) {
    FTxEdit->TxView.GridX = Settings.TXGridX;
    FTxEdit->TxView.GridY = Settings.TXGridY;
    FTxEdit->SetMaterialToImageAndPlaneFromCurFG(false, false);
  }
  Scene->Viewer->update();
}

void TTextureSettingsController::extureGridScale1Click(int32_t Tag) {
  if (Services_.Scene() == nullptr) return;
  TShellSettings& Settings = Services_.Settings();
  TFormStorage& Storage = Services_.Storage();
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
      Storage.WriteStoredInteger(QStringLiteral("TXGridX"), Settings.TXGridX);
      Storage.WriteStoredInteger(QStringLiteral("TXGridY"), Settings.TXGridY);
      break;
    }
    case 1:
      // The check item shows or hides the grid in either view, never the model's lines as F5
      // does outside the texture view. The window stores the check mark when it closes.
      ApplyTextureGrid();
      return;
    case 2: {
      QColor Color = QColorOfWindows(Settings.TXGridColor);
      if (!PickColor(Services_.Window(), Color)) return;
      Settings.TXGridColor = WindowsOfQColor(Color);
      Storage.WriteStoredInteger(QStringLiteral("TXGridColor"), Settings.TXGridColor);
      break;
    }
    default:
      return;
  }
  ApplyTextureGrid();
  EnsureUserDataFolder();
  Storage.Save();
}

void TTextureSettingsController::Jpegquality1Click() {
  TShellSettings& Settings = Services_.Settings();
  int32_t Quality = Settings.JPEGQualityRange;
  if (!Services_.Host().InputQueryInteger("Jpeg Quality Range", "Input value:", Quality, 1, 100))
    return;
  Settings.JPEGQualityRange = ClampInt(Quality, 1, 100);
  TFormStorage& Storage = Services_.Storage();
  Storage.WriteStoredInteger(QStringLiteral("JPEGQualityRange"), Settings.JPEGQualityRange);
  EnsureUserDataFolder();
  Storage.Save();
}
