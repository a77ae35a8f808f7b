#pragma once

// Options > "Texture editor points": the texture view's grid (visibility, cell size, colour);
// File > "Save options" > "Jpeg quality range ...". The new values are stored at once.

#include <QObject>
#include <cstdint>

class QAction;
class QMenu;
class TTxEdit;
class TWindowServices;

class TTextureSettingsController final : public QObject {
 public:
  // Adds "Texture editor points" to Options1 (with extureGridVisible1, the View menu's grid
  // check item, in it) and "Jpeg quality range ..." to Saveoptions1.
  TTextureSettingsController(TWindowServices& Services, QMenu* Options1, QMenu* Saveoptions1,
                             QAction* extureGridVisible1);
  TTextureSettingsController(const TTextureSettingsController&) = delete;
  TTextureSettingsController& operator=(const TTextureSettingsController&) = delete;

  QMenu* extureeditor1 = nullptr;  // Options > "Texture editor points"
  QAction* extureGridScale1 = nullptr;
  QAction* extureGridColor1 = nullptr;
  QAction* Jpegquality1 = nullptr;

  // The texture editor, once the first show made it: the grid follows its shown texture.
  void SetTextureEditor(TTxEdit* Editor) { FTxEdit = Editor; }
  // The texture view's grid from the "TXGrid..." settings and the grid flag.
  void ApplyTextureGrid();
  // By the item: 0 the cell size dialog, 1 the visibility check item, 2 the colour.
  void extureGridScale1Click(int32_t Tag);
  void Jpegquality1Click();

 private:
  TWindowServices& Services_;
  QAction* extureGridVisible1 = nullptr;  // the View menu's, shared
  TTxEdit* FTxEdit = nullptr;
};
