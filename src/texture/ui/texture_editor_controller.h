#pragma once

// The texture page's controller: the texture editor and its undo list, the texture view (the
// main viewer with the texture camera, its plane, grid and rectangle, the "Rect" tab of the
// model page and the view's mouse), the texture menu under the material page and texture
// painting (the painting bar Panel35 over the viewer and the colour button ToolButton134).
// The window is the editor's host and image host and forwards their texture methods here.

#include <QObject>
#include <QPoint>
#include <cstdint>
#include <memory>
#include <string>

#include "common/bitmap_helpers.h"
#include "common/core_routines.h"
#include "common/keyboard_helpers.h"

class QFont;
class QToolBar;
class QWidget;
class TModelPage;
class TRectPage;
class TTextureMenuPanel;
class TTxEdit;
class TTxEditViews;
class TTxImageHost;
class TTxViewPort;
class TUndoTx;
class TWindowServices;
enum class TMouseButton : uint8_t;

class TTextureEditorController final : public QObject {
 public:
  // Makes the texture editor on the window's document with the window as its host, the model
  // page's texture coordinate list and edits as its Views, and wires the texture view and the
  // "Rect" tab (on ModelPage; may be null).
  TTextureEditorController(TWindowServices& Services, TModelPage* ModelPage,
                           std::unique_ptr<TTxEditViews> Views);
  ~TTextureEditorController() override;
  TTextureEditorController(const TTextureEditorController&) = delete;
  TTextureEditorController& operator=(const TTextureEditorController&) = delete;

  // The texture undo list; made with the model's history (CreateTextureUndo).
  std::unique_ptr<TUndoTx> UndoTx1;
  std::unique_ptr<TTxEdit> TxEdit1;
  TRectPage* TabSheet12 = nullptr;  // "Rect"

  // The texture undo list, kept as long as the "UndoTxMaxLength" setting says.
  void CreateTextureUndo();
  // The texture menu at the foot of the material sheet TabSheet2 (after the material page); the
  // image commands ask ImageHost for what they need.
  void InstallTextureImageCommands(QWidget* TabSheet2, TTxImageHost& ImageHost);
  // The painting bar Panel35 over the viewers' panel Panel30 and the colour button ToolButton134
  // on the material page's tool bar (may be null). False when there is no bar to make.
  bool InstallTexturePainting(QWidget* Panel30, QToolBar* ToolBar5Texture);

  // ---- What the window's host methods forward ----
  std::string PaintedMaterialName() const;
  void ShowFaceGroupMaterialInTextureView();
  // The texture view's mouse.
  void TexRectEdgesAt(int32_t X, int32_t Y, int32_t& EdgeX, int32_t& EdgeY);
  void DragTexRect(TShiftState Shift, int32_t X, int32_t Y);
  void TexViewGestureEnd(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  bool MoveTexCoordsBy(float DX, float DY);
  void ScaleTexCoordsByMouse(TPoint From, TPoint To, int32_t Zone);
  void RotateTexCoordsByMouse(TPoint From, TPoint To, float Factor);
  // The step panels' texture steps.
  bool MoveTexturePoints(QPoint Delta, float Scale, int32_t Index, bool& FirstStep);
  bool ScaleTexturePoints(QPoint Start, QPoint End, float Scale, bool& FirstStep);
  bool RotateTexturePoints(QPoint Start, QPoint End, float Scale, bool& FirstStep);
  // The image commands' material, rectangle and refresh.
  int32_t TextureMaterialIndex() const;
  TRect TextureRectPixels(int32_t W, int32_t H) const;
  void TextureImageChanged(bool CoordsChanged);
  // The image commands' dialogs.
  bool AskTwoIntegers(const std::string& Caption, const std::string& Label1,
                      const std::string& Label2, int32_t& Value1, int32_t& Value2, int32_t Min1,
                      int32_t Max1, int32_t Min2, int32_t Max2);
  bool AskThreeIntegers(const std::string& Caption, const std::string& Prompt, int32_t& Value1,
                        int32_t& Value2, int32_t& Value3, int32_t Min, int32_t Max);
  bool AskIntegerAndCheck(const std::string& Caption, const std::string& Prompt,
                          const std::string& CheckCaption, int32_t& Value, bool& Checked,
                          int32_t Min, int32_t Max);
  bool AskFontText(const std::string& Caption, const std::string& Prompt, const QFont& Font,
                   std::string& Text);
  bool AskTwoCombosTwoIntegers(const std::string& Caption, const std::string& List1,
                               const std::string& List2, const std::string& Field1,
                               const std::string& Field2, const std::string& Items1,
                               const std::string& Items2, int32_t& Index1, int32_t& Index2,
                               int32_t& Value1, int32_t& Value2, int32_t Min, int32_t Max);
  bool ChooseFont(QFont& Font, TColorRef Color);
  // Painting.
  bool PickDrawColor(TColorRef& Color);
  void DrawColorsChanged(int32_t Part);
  void PaintOnTexturePress(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void PaintOnTextureMove(TShiftState Shift, int32_t X, int32_t Y);

 private:
  // The texture editor's coordinate list, edits and the "Texture coord" page's buttons.
  void InstallTextureCoordHooks(std::unique_ptr<TTxEditViews> Views);
  // The texture view's scene objects, "Rect" page and mouse for the texture editor.
  void InstallTextureViewHooks();
  // The "Mouse" page's locks for the texture drags.
  void SyncTexDragLocks();
  // The painting bar's values into the texture editor.
  void ReadPaintingBar();

  TWindowServices& Services_;
  TModelPage* ModelPage_ = nullptr;
  // The texture view as the window shows it (texture_editor_controller.cpp).
  class TViewPort;
  std::unique_ptr<TTxViewPort> TxViewPort_;
  TTextureMenuPanel* TextureMenuPanel = nullptr;
};
