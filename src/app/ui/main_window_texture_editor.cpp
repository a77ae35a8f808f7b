// The texture page's controller and what the main window forwards to it.

#include <QCursor>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/model_page.h"
#include "meshedit/model_lists.h"
#include "engine/render/basic_shapes.h"
#include "engine/render/lines_points.h"
#include "engine/render/scene_viewer.h"
#include "texture/tx_edit.h"
#include "texture/ui/material_page.h"
#include "texture/ui/rect_page.h"

namespace {

Qt::CursorShape CursorShapeOf(TTxCursor C) {
  switch (C) {
    case TTxCursor::SizeNESW:
      return Qt::SizeBDiagCursor;
    case TTxCursor::SizeNWSE:
      return Qt::SizeFDiagCursor;
    case TTxCursor::SizeNS:
      return Qt::SizeVerCursor;
    case TTxCursor::SizeWE:
      return Qt::SizeHorCursor;
    case TTxCursor::SizeAll:
      return Qt::SizeAllCursor;
    default:
      return Qt::ArrowCursor;
  }
}

}  // namespace

// The texture view as the main window shows it: the main viewer with the texture camera, the
// plane, grid and rectangle lines under TextureDC, the picker's picture and the "Rect" page.
class TWindowTxViewPort : public TTxViewPort {
 public:
  explicit TWindowTxViewPort(TForm1& Window) : W(Window) {}

  TPoint ViewerSize() const override {
    if (!W.Scene3D) return {0, 0};
    return {W.Scene3D->Viewer->width(), W.Scene3D->Viewer->height()};
  }
  TAffineVector ScreenToPlane(float X, float Y) const override {
    if (!W.Scene3D) return {0, 0, 0};
    TGLSceneViewer& V = *W.Scene3D->Viewer;
    // The buffer counts device pixels, the mouse widget pixels.
    const float Sx =
        static_cast<float>(V.Buffer.Width()) / static_cast<float>(std::max(1, V.width()));
    const float Sy =
        static_cast<float>(V.Buffer.Height()) / static_cast<float>(std::max(1, V.height()));
    return V.Buffer.OrthoScreenToWorld(X * Sx, Y * Sy);
  }
  TTxCamera Camera() const override {
    if (!W.Scene3D) return {};
    return {W.Scene3D->GLCameraTx1->FocalLength, W.Scene3D->GLCameraTx1->NearPlaneBias};
  }
  TTxCursor Cursor() const override { return FCursor; }
  void SetCursor(TTxCursor C) override {
    FCursor = C;
    if (W.Scene3D) W.Scene3D->Viewer->setCursor(QCursor(CursorShapeOf(C)));
  }
  bool RamkaEnabled() const override {
    return W.TabSheet12 != nullptr && W.TabSheet12->CheckBox5->isChecked() && W.Scene3D &&
           W.Scene3D->TextureEditorMode && W.ActiveViewport() == 0;
  }
  void CheckRamkaVisible() override {
    if (W.TabSheet12 != nullptr) W.TabSheet12->CheckBox5->setChecked(true);
    if (W.Scene3D) W.Scene3D->LinesTxRamka1->Visible = true;
  }
  void ShowPlaneMaterial(const std::string& Name, float XScale) override {
    if (!W.Scene3D) return;
    TGLPlane& Plane = *W.Scene3D->GLPlaneTx;
    Plane.Material.MaterialLibrary = &W.Doc->GLMaterialLibrary;
    Plane.Material.LibMaterialName = Name;
    Plane.Scale[0] = XScale;
    Plane.StructureChanged();
    W.Scene3D->Viewer->update();
  }
  void ShowGrid(const TTextureGridLayout& G) override {
    if (!W.Scene3D) return;
    TGLXYZGrid& Grid = *W.Scene3D->GLXYZGridTx1;
    Grid.XSamplingScale = {G.XMin, G.XMax, G.XStep, 0};
    Grid.YSamplingScale = {G.YMin, G.YMax, G.YStep, 0};
    Grid.Position = G.Offset;
    Grid.StructureChanged();
  }
  void ShowRectLines(const std::array<TAffineVector, 5>& Nodes) override {
    if (!W.Scene3D) return;
    TGLLinesVis& Lines = *W.Scene3D->LinesTxRamka1;
    Lines.ClearNodes();
    for (const TAffineVector& P : Nodes) Lines.AddNode(P);
    Lines.StructureChanged();
    W.Scene3D->Viewer->update();
  }
  void ShowMaterialImage(const QImage& Picture) override {
    if (W.ModelPage != nullptr) W.ModelPage->ShowTexturePicture(Picture);
  }
  void ShowRectEdits(float Left, float Top, float Right, float Bottom) override {
    if (W.TabSheet12 != nullptr) W.TabSheet12->ShowBounds(Left, Top, Right, Bottom);
  }
  bool ReadRectEdits(float& Left, float& Top, float& Right, float& Bottom) const override {
    if (W.TabSheet12 == nullptr) return false;
    W.TabSheet12->ReadBounds(Left, Top, Right, Bottom);
    return true;
  }

 private:
  TForm1& W;
  TTxCursor FCursor = TTxCursor::Default;
};

namespace {

// The texture-coordinate list and the single-coordinate edits of the model page, for the
// texture editor.
class TWindowTxEditViews : public TTxEditViews {
 public:
  explicit TWindowTxEditViews(TForm1& Window) : W(Window) {}
  int32_t TxListItemIndex() const override {
    return W.MeshLists ? W.MeshLists->TexturePoints.ItemIndex() : -1;
  }
  void SetTxListItemIndex(int32_t Row) override {
    if (W.MeshLists) W.MeshLists->TexturePoints.SetItemIndex(Row);
  }
  int32_t TxListCount() const override {
    return W.MeshLists ? W.MeshLists->TexturePoints.Count() : 0;
  }
  void SetTxListCount(int32_t Rows) override {
    if (W.MeshLists) W.MeshLists->TexturePoints.SetCount(Rows);
  }
  void UpdateTextureCoord() override { W.UpdateTextureCoord(); }
  void SetDataToOneTxEdit(int32_t Index) override { W.SetDataToOneTxEdit(Index); }
  bool MaterialViewShown() const override {
    return W.PageControl1 != nullptr && W.TabSheet2 != nullptr &&
           W.PageControl1->currentWidget() == W.TabSheet2;
  }
  int32_t MaterialListIndex() const override {
    return W.MaterialPage1 != nullptr ? W.MaterialPage1->MaterialItemIndex() : -1;
  }

 private:
  TForm1& W;
};

}  // namespace

void TForm1::CreateTextureEditor() {
  TxEdit1 = std::make_unique<TTxEdit>(*Doc, *this);
  InstallTextureCoordHooks();
  InstallTextureViewHooks();
  InstallMaterialPage();
  InstallTextureImageCommands();
  InstallTexturePainting();
}

void TForm1::InstallTextureCoordHooks() {
  TxEdit1->Views = std::make_unique<TWindowTxEditViews>(*this);
  if (ModelPage) ModelPage->SetTextureEditor(TxEdit1.get());
}

std::string TForm1::PaintedMaterialName() const {
  return TxEdit1 ? TxEdit1->GetUndoMaterialName() : std::string();
}

void TForm1::InstallTextureViewHooks() {
  TTxEdit& E = *TxEdit1;
  TxViewPort_ = std::make_unique<TWindowTxViewPort>(*this);
  E.ViewPort = TxViewPort_.get();
  E.TxView.GridX = Settings.TXGridX;
  E.TxView.GridY = Settings.TXGridY;
  if (ModelPage != nullptr && TabSheet12 == nullptr) {
    TabSheet12 = new TRectPage;
    ModelPage->AddEditorTab(TabSheet12, QStringLiteral("Rect"));
    connect(TabSheet12, &TRectPage::BoundsEdited, this,
            [this] { Runner->Run([this] { TxEdit1->RamkaEditsChanged(); }); });
    connect(TabSheet12, &TRectPage::RepositClicked, this,
            [this] { Runner->Run([this] { TxEdit1->PlaceTxRamka(); }); });
    connect(TabSheet12, &TRectPage::VisibleClicked, this, [this](bool Checked) {
      if (!Scene3D) return;
      Scene3D->LinesTxRamka1->Visible = Checked;
      Scene3D->Viewer->update();
    });
  }
  E.TxDrawRect(E.TxView.Ramka.Rect, false);
  if (Scene3D) {
    // Entering the texture view shows the current face group's material.
    connect(Scene3D.get(), &TMainScene::ViewModeChanged, this, [this](bool TextureView) {
      if (!TextureView || !TxEdit1) return;
      TxEdit1->SetMaterialToImageAndPlaneFromCurFG(true, true);
      UpdateTxPointsDraw();
    });
  }
  // Another mesh, face group, layer or material, or a new model (an undo step too): the plane
  // follows, once the lists show the model again (the guard reads them).
  connect(Doc.get(), &TDocument::Changed, this, [this](TChanges C) {
    const TChanges Shown = TChanges(TChange::Meshes) | TChange::FaceGroups | TChange::Materials;
    if (!(C & Shown)) return;
    QTimer::singleShot(0, this, [this] {
      if (TxEdit1 && Scene3D && Scene3D->TextureEditorMode)
        Runner->Run([this] { TxEdit1->SetMaterialToImageAndPlaneFromCurFG(false, false); });
    });
  });
}

void TForm1::ShowFaceGroupMaterialInTextureView() {
  if (TxEdit1) TxEdit1->SetMaterialToImageAndPlaneFromCurFG(true, true);
}

void TForm1::SyncTexDragLocks() {
  if (!TxEdit1 || !ViewportInput) return;
  const TMouseConstraints& C = ViewportInput->Constraints;
  TxEdit1->TxView.Locks = {BlockMaskOf(C.BlockX, C.BlockY, C.BlockZ), C.BlockX, C.BlockY};
}

// ---- The texture view's mouse ----

void TForm1::TexRectEdgesAt(int32_t X, int32_t Y, int32_t& EdgeX, int32_t& EdgeY) {
  if (!TxEdit1 || !ViewportInput) return;
  TxEdit1->TxViewEdgePress(X, Y, ViewportInput->Gesture.DownButton == TMouseButton::mbMiddle);
  EdgeX = TxEdit1->TxView.RamkaEdgeX;
  EdgeY = TxEdit1->TxView.RamkaEdgeY;
}

void TForm1::DragTexRect(TShiftState /*Shift*/, int32_t X, int32_t Y) {
  if (!TxEdit1) return;
  TxEdit1->DragTxRamka(X, Y);
  TxEdit1->TxView.Mouse = {X, Y};
}

void TForm1::TexViewGestureEnd(TMouseButton /*Button*/, TShiftState /*Shift*/, int32_t X,
                               int32_t Y) {
  if (!TxEdit1 || !ViewportInput) return;
  const TViewportGesture& G = ViewportInput->Gesture;
  TTxViewState& S = TxEdit1->TxView;
  S.RamkaMode = G.SelectionMiddle;
  S.SelectRemoveMode = G.Selection.Deselect;
  S.MouseDownPos = G.Selection.Start;
  S.ViewerSize = G.Selection.ViewerSize;
  S.MousePos = {X, Y};
  TxEdit1->TxViewMouseUp();
}

bool TForm1::MoveTexCoordsBy(float DX, float DY) {
  if (!TxEdit1 || !Scene3D) return false;
  SyncTexDragLocks();
  const TGLCamera& Cam = *Scene3D->GLCameraTx1;
  const int32_t Side = std::max({Scene3D->Viewer->width(), Scene3D->Viewer->height(), 1});
  const float Factor = Cam.NearPlaneBias * 100 / static_cast<float>(Side) / Cam.FocalLength;
  const TPoint Delta{RoundToInt(DX), RoundToInt(DY)};
  return TxEdit1->MoveTxCoords(Delta, Doc->MeshCur, Factor, Doc->FaceCur, Doc->TextureCur,
                               TxEdit1->TxView.MoveRotateFirstStep, -1);
}

void TForm1::ScaleTexCoordsByMouse(TPoint From, TPoint To, int32_t Zone) {
  if (!TxEdit1) return;
  SyncTexDragLocks();
  TxEdit1->ScaleTxCoords(From, To, TxEdit1->TxView.ScaleFirstStep, Doc->TextureCur, Doc->FaceCur,
                         Doc->MeshCur, static_cast<float>(Zone));
}

void TForm1::RotateTexCoordsByMouse(TPoint From, TPoint To, float Factor) {
  if (!TxEdit1 || !TestEnter(true, true)) return;
  TxEdit1->RotateTxCoords(From, To, TxEdit1->TxView.MoveRotateFirstStep, Doc->TextureCur,
                          Doc->FaceCur, Doc->MeshCur, Factor);
}

// ---- The step panels' texture steps ----

bool TForm1::MoveTexturePoints(QPoint Delta, float Scale, int32_t Index, bool& FirstStep) {
  if (!TxEdit1 || !TestEnter(true, true)) return false;
  SyncTexDragLocks();
  return TxEdit1->MoveTxCoords({Delta.x(), Delta.y()}, Doc->MeshCur, Scale, Doc->FaceCur,
                               Doc->TextureCur, FirstStep, Index);
}

bool TForm1::ScaleTexturePoints(QPoint Start, QPoint End, float Scale, bool& FirstStep) {
  if (!TxEdit1 || !TestEnter(true, true)) return false;
  SyncTexDragLocks();
  return TxEdit1->ScaleTxCoords({Start.x(), Start.y()}, {End.x(), End.y()}, FirstStep,
                                Doc->TextureCur, Doc->FaceCur, Doc->MeshCur, Scale);
}

bool TForm1::RotateTexturePoints(QPoint Start, QPoint End, float Scale, bool& FirstStep) {
  if (!TxEdit1 || !TestEnter(true, true)) return false;
  return TxEdit1->RotateTxCoords({Start.x(), Start.y()}, {End.x(), End.y()}, FirstStep,
                                 Doc->TextureCur, Doc->FaceCur, Doc->MeshCur, Scale);
}
