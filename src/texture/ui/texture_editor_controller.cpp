/*
 * Connects the texture editor TTxEdit to the main window. Mouse gestures and panel steps come in
 * here, get the document's current mesh, face group and layer added, and go on to TxEdit1; what
 * TxEdit1 wants shown or read goes back through TViewPort to the scene, the model page and the
 * "Rect" page. The constructor creates TxEdit1 and its hooks first, and undo, the texture menu and
 * the painting bar are installed by later calls. Changes of the document return through its
 * Changed signal and refresh the plane or the picture once the event loop runs again.
 */
#include "texture/ui/texture_editor_controller.h"

#include <QCursor>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/shell_settings.h"
#include "app/ui/main_scene.h"
#include "app/ui/model_page.h"
#include "app/ui/window_services.h"
#include "app/viewport_input.h"
#include "common/model_text.h"
#include "common/ui/color_pick.h"
#include "common/ui/input_dialogs.h"
#include "common/ui/tool_bar_buttons.h"
#include "engine/render/basic_shapes.h"
#include "engine/render/lines_points.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/command_runner.h"
#include "meshedit/picking_types.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/texture_undo.h"
#include "texture/brush_painting.h"
#include "texture/tx_edit.h"
#include "texture/tx_edit_views.h"
#include "texture/tx_image_host.h"
#include "texture/tx_rect.h"
#include "texture/ui/rect_page.h"
#include "texture/ui/texture_menu.h"

namespace {

// Qt names the diagonal cursors by their slash: SizeBDiagCursor is "/", which joins north-east and
// south-west, and SizeFDiagCursor is "\". Values without a case here get the plain arrow.
Qt::CursorShape TxViewCursorShape(TTxCursor C) {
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

// A labelled spin box of the painting bar.
QSpinBox* PaintingBarSpin(QWidget* Bar, QHBoxLayout* L, const char* Name, const char* Label,
                          const char* LabelName, int Start) {
  auto* Caption = new QLabel(QLatin1String(Label), Bar);
  // A caption needs an object name just where the bar later looks it up to hide it together with
  // its spin box.
  if (LabelName != nullptr) Caption->setObjectName(QLatin1String(LabelName));
  auto* S = new QSpinBox(Bar);
  S->setObjectName(QLatin1String(Name));
  // The range has to come before the value: a new QSpinBox stops at 99, so a start of 100, as
  // "transp" uses, would otherwise be cut to 99.
  S->setRange(1, 100);
  S->setValue(Start);
  L->addWidget(Caption);
  L->addWidget(S);
  return S;
}

}  // namespace

// The texture view as the main window shows it: the main viewer with the texture camera, the
// plane, grid and rectangle lines under TextureDC, the picker's picture and the "Rect" page.
class TTextureEditorController::TViewPort : public TTxViewPort {
 public:
  // Keeps a reference to the controller instead of its pages, because the port is created before
  // TabSheet12 is. The methods therefore look the pages up at the time of the call and cope with a
  // null one.
  TViewPort(TWindowServices& Services, TTextureEditorController& Controller)
      : S(Services), C(Controller) {}

  // The size is in widget pixels, the unit of the mouse positions; without a scene it is 0 by 0,
  // so a caller must not divide by it unchecked.
  TPoint ViewerSize() const override {
    const TMainScene* Scene = S.Scene();
    if (Scene == nullptr) return {0, 0};
    return {Scene->Viewer->width(), Scene->Viewer->height()};
  }
  TAffineVector ScreenToPlane(float X, float Y) const override {
    const TMainScene* Scene = S.Scene();
    if (Scene == nullptr) return {0, 0, 0};
    // For example, a buffer 1600 wide behind a widget 800 wide gives Sx = 2, so mouse X 100
    // becomes buffer X 200. The lower limit of 1 keeps a widget of zero size from causing a
    // division by zero.
    TGLSceneViewer& V = *Scene->Viewer;
    // The buffer counts device pixels, the mouse widget pixels.
    const float Sx =
        static_cast<float>(V.Buffer.Width()) / static_cast<float>(std::max(1, V.width()));
    const float Sy =
        static_cast<float>(V.Buffer.Height()) / static_cast<float>(std::max(1, V.height()));
    return V.Buffer.OrthoScreenToWorld(X * Sx, Y * Sy);
  }
  TTxCamera Camera() const override {
    const TMainScene* Scene = S.Scene();
    if (Scene == nullptr) return {};
    return {Scene->GLCameraTx1->FocalLength, Scene->GLCameraTx1->NearPlaneBias};
  }
  TTxCursor Cursor() const override { return FCursor; }
  void SetCursor(TTxCursor Cursor) override {
    // The wanted shape is stored even without a scene, so Cursor() returns the editor's own value
    // and nothing has to be translated back from Qt's shapes.
    FCursor = Cursor;
    if (TMainScene* Scene = S.Scene()) Scene->Viewer->setCursor(QCursor(TxViewCursorShape(Cursor)));
  }
  bool RamkaEnabled() const override {
    const TMainScene* Scene = S.Scene();
    // The check box itself is the state of the rectangle, with no separate flag beside it. A
    // ticked box is not enough, though: the scene must be in texture mode and viewport 0 must be
    // the active one.
    return C.TabSheet12 != nullptr && C.TabSheet12->CheckBox5->isChecked() && Scene != nullptr &&
           Scene->TextureEditorMode && S.Host().ActiveViewport() == 0;
  }
  void CheckRamkaVisible() override {
    // setChecked does not emit clicked, so the VisibleClicked handler that normally shows the
    // lines won't run; they are made visible directly below.
    if (C.TabSheet12 != nullptr) C.TabSheet12->CheckBox5->setChecked(true);
    if (TMainScene* Scene = S.Scene()) Scene->LinesTxRamka1->Visible = true;
  }
  void ShowPlaneMaterial(const std::string& Name, float XScale) override {
    TMainScene* Scene = S.Scene();
    if (Scene == nullptr) return;
    TGLPlane& Plane = *Scene->GLPlaneTx;
    // The plane refers to its material by library and name. Both are set together here, so the
    // name is looked up in the document's library.
    Plane.Material.MaterialLibrary = &S.Document().GLMaterialLibrary;
    Plane.Material.LibMaterialName = Name;
    // Only the first axis is scaled; the tiles below must get the same factor or the repeats would
    // no longer line up with the plane's picture.
    Plane.Scale[0] = XScale;
    Plane.StructureChanged();
    // The repeats show the same picture as wide; without a material there is nothing to repeat.
    TGLTextureTilesVis& Tiles = *Scene->TextureTiles;
    Tiles.Material.MaterialLibrary = Plane.Material.MaterialLibrary;
    Tiles.Material.LibMaterialName = Name;
    Tiles.Scale[0] = XScale;
    Tiles.Visible = !Name.empty();
    Tiles.StructureChanged();
    Scene->Viewer->update();
  }
  void ShowGrid(const TTextureGridLayout& G) override {
    TMainScene* Scene = S.Scene();
    if (Scene == nullptr) return;
    TGLXYZGrid& Grid = *Scene->GLXYZGridTx1;
    Grid.XSamplingScale = {G.XMin, G.XMax, G.XStep, 0};
    Grid.YSamplingScale = {G.YMin, G.YMax, G.YStep, 0};
    Grid.Position = G.Offset;
    Grid.StructureChanged();
  }
  void ShowRectLines(const std::array<TAffineVector, 5>& Nodes) override {
    TMainScene* Scene = S.Scene();
    if (Scene == nullptr) return;
    TGLLinesVis& Lines = *Scene->LinesTxRamka1;
    // AddNode appends, so the old nodes must go first; otherwise the previous outline would stay
    // and run on into the new one.
    Lines.ClearNodes();
    for (const TAffineVector& P : Nodes) Lines.AddNode(P);
    Lines.StructureChanged();
    Scene->Viewer->update();
  }
  void ShowMaterialImage(const QImage& Picture) override {
    if (C.ModelPage_ != nullptr) C.ModelPage_->ShowTexturePicture(Picture);
  }
  void ShowRectEdits(float Left, float Top, float Right, float Bottom) override {
    if (C.TabSheet12 != nullptr) C.TabSheet12->ShowBounds(Left, Top, Right, Bottom);
  }
  bool ReadRectEdits(float& Left, float& Top, float& Right, float& Bottom) const override {
    // False means there is no page to read and the four arguments are left as they were, so the
    // caller must check the result before using them.
    if (C.TabSheet12 == nullptr) return false;
    C.TabSheet12->ReadBounds(Left, Top, Right, Bottom);
    return true;
  }

 private:
  TWindowServices& S;
  TTextureEditorController& C;
  TTxCursor FCursor = TTxCursor::Default;
};

TTextureEditorController::TTextureEditorController(TWindowServices& Services, TModelPage* ModelPage,
                                                   std::unique_ptr<TTxEditViews> Views)
    : Services_(Services), ModelPage_(ModelPage) {
  // TxEdit1 must exist before the two install calls, since both dereference it.
  TxEdit1 = std::make_unique<TTxEdit>(Services_.Document(), Services_.Host());
  InstallTextureCoordHooks(std::move(Views));
  InstallTextureViewHooks();
}

// Defaulted here because TViewPort is defined in this file, and a unique_ptr can destroy its
// object only where the type is complete.
TTextureEditorController::~TTextureEditorController() = default;

void TTextureEditorController::InstallTextureCoordHooks(std::unique_ptr<TTxEditViews> Views) {
  TxEdit1->Views = std::move(Views);
  // The page gets a plain pointer; TxEdit1 stays owned by the controller.
  if (ModelPage_) ModelPage_->SetTextureEditor(TxEdit1.get());
}

std::string TTextureEditorController::PaintedMaterialName() const {
  return TxEdit1 ? TxEdit1->GetUndoMaterialName() : std::string();
}

void TTextureEditorController::InstallTextureViewHooks() {
  TTxEdit& E = *TxEdit1;
  TxViewPort_ = std::make_unique<TViewPort>(Services_, *this);
  // The view port is in place before anything below asks TxEdit1 to draw. The pointer is a
  // borrowed one, as TxViewPort_ keeps the ownership.
  E.ViewPort = TxViewPort_.get();
  E.TxView.GridX = Services_.Settings().TXGridX;
  E.TxView.GridY = Services_.Settings().TXGridY;
  // The null test keeps a second run from adding another "Rect" tab.
  if (ModelPage_ != nullptr && TabSheet12 == nullptr) {
    TabSheet12 = new TRectPage;
    ModelPage_->AddEditorTab(TabSheet12, QStringLiteral("Rect"));
    connect(TabSheet12, &TRectPage::BoundsEdited, this,
            [this] { Services_.Runner().Run([this] { TxEdit1->RamkaEditsChanged(); }); });
    connect(TabSheet12, &TRectPage::RepositClicked, this,
            [this] { Services_.Runner().Run([this] { TxEdit1->PlaceTxRamka(); }); });
    // Showing or hiding the lines changes just the view, so unlike the two connections above it
    // does not go through the command runner.
    connect(TabSheet12, &TRectPage::VisibleClicked, this, [this](bool Checked) {
      TMainScene* Scene = Services_.Scene();
      if (Scene == nullptr) return;
      Scene->LinesTxRamka1->Visible = Checked;
      Scene->Viewer->update();
    });
  }
  E.TxDrawRect(E.TxView.Ramka.Rect, false);
  // This connection is made only if the scene exists by now, so the scene has to be created before
  // the controller.
  if (TMainScene* Scene = Services_.Scene()) {
    // Entering the texture view shows the current face group's material.
    connect(Scene, &TMainScene::ViewModeChanged, this, [this](bool TextureView) {
      if (!TextureView || !TxEdit1) return;
      TxEdit1->SetMaterialToImageAndPlaneFromCurFG(true, true);
      Services_.RedrawTexturePoints();
    });
  }
  // Another mesh, face group, layer or material, or a new model (an undo step too): the plane
  // follows, once the lists show the model again (the guard reads them). With the texture view
  // hidden, the model page's picture of the texture follows alone.
  connect(&Services_.Document(), &TDocument::Changed, this, [this](TChanges C) {
    const TChanges Shown = TChanges(TChange::Meshes) | TChange::FaceGroups | TChange::Materials;
    // One of the three flags is enough to go on; a change that carries none of them, such as a
    // mere redraw of the points, ends here.
    if (!(C & Shown)) return;
    // A zero timer runs its function after control has returned to the event loop. By then the
    // mode may have changed, so the editor and the scene are checked inside the function and not
    // before it is queued. Passing this as the context drops the call if the controller is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
      if (!TxEdit1) return;
      const TMainScene* Scene = Services_.Scene();
      if (Scene != nullptr && Scene->TextureEditorMode)
        Services_.Runner().Run(
            [this] { TxEdit1->SetMaterialToImageAndPlaneFromCurFG(false, false); });
      else
        Services_.Runner().Run([this] { TxEdit1->ShowCurrentMaterialImage(); });
    });
  });
}

void TTextureEditorController::CreateTextureUndo() {
  UndoTx1 = std::make_unique<TUndoTx>(Services_.Document().GLMaterialLibrary);
  // The limit is given as a function and not as a number, so a changed setting is seen the next
  // time it is asked for, without creating the undo object again.
  UndoTx1->UndoTxMaxLength = [this] { return Services_.Settings().UndoTxMaxLength; };
  // TxEdit1 borrows the undo object, which UndoTx1 owns. Calling this method again destroys the
  // former object after the new one is built, and the new pointer is then handed over here.
  if (TxEdit1) TxEdit1->SetTextureUndo(UndoTx1.get());
}

void TTextureEditorController::ShowFaceGroupMaterialInTextureView() {
  if (TxEdit1) TxEdit1->SetMaterialToImageAndPlaneFromCurFG(true, true);
}

// Copies the axis locks of the mouse input into TxView, as TxEdit1 does not read that input
// itself. The move and scale methods call this before each step, so a lock switched during a drag
// counts from the next step on; the rotate methods don't use it. Without an editor or mouse input
// the former locks stay.
void TTextureEditorController::SyncTexDragLocks() {
  const TViewportInput* Input = Services_.MouseInput();
  if (!TxEdit1 || Input == nullptr) return;
  const TMouseConstraints& C = Input->Constraints;
  TxEdit1->TxView.Locks = {BlockMaskOf(C.BlockX, C.BlockY, C.BlockZ), C.BlockX, C.BlockY};
}

// ---- The texture view's mouse ----

void TTextureEditorController::TexRectEdgesAt(int32_t X, int32_t Y, int32_t& EdgeX,
                                              int32_t& EdgeY) {
  const TViewportInput* Input = Services_.MouseInput();
  if (!TxEdit1 || Input == nullptr) return;
  // TxViewEdgePress leaves its result in TxView, from where the two edges are copied out. When the
  // method returns early, EdgeX and EdgeY keep the caller's values, so they should be set
  // beforehand.
  TxEdit1->TxViewEdgePress(X, Y, Input->Gesture.DownButton == TMouseButton::mbMiddle);
  EdgeX = TxEdit1->TxView.RamkaEdgeX;
  EdgeY = TxEdit1->TxView.RamkaEdgeY;
}

void TTextureEditorController::DragTexRect(TShiftState /*Shift*/, int32_t X, int32_t Y) {
  if (!TxEdit1) return;
  // The drag comes before the new position is stored, so during the call TxView.Mouse still holds
  // the position of the previous move.
  TxEdit1->DragTxRamka(X, Y);
  TxEdit1->TxView.Mouse = {X, Y};
}

void TTextureEditorController::TexViewGestureEnd(TMouseButton /*Button*/, TShiftState /*Shift*/,
                                                 int32_t X, int32_t Y) {
  const TViewportInput* Input = Services_.MouseInput();
  if (!TxEdit1 || Input == nullptr) return;
  const TViewportGesture& G = Input->Gesture;
  // TxViewMouseUp takes no arguments, so the finished gesture has to be written into TxView
  // completely before it is called. The viewer size is the one recorded with the gesture, which
  // belongs to the same moment as its start point.
  TTxViewState& S = TxEdit1->TxView;
  S.RamkaMode = G.SelectionMiddle;
  S.SelectRemoveMode = G.Selection.Deselect;
  S.MouseDownPos = G.Selection.Start;
  S.ViewerSize = G.Selection.ViewerSize;
  S.MousePos = {X, Y};
  TxEdit1->TxViewMouseUp();
}

bool TTextureEditorController::MoveTexCoordsBy(float DX, float DY) {
  const TMainScene* Scene = Services_.Scene();
  if (!TxEdit1 || Scene == nullptr) return false;
  SyncTexDragLocks();
  const TGLCamera& Cam = *Scene->GLCameraTx1;
  const int32_t Side = std::max({Scene->Viewer->width(), Scene->Viewer->height(), 1});
  // Turns a pixel into a distance in the texture view, measured by the longer side of the viewer.
  // With NearPlaneBias 1, FocalLength 50 and a side of 1000 it is 1 * 100 / 1000 / 50 = 0.002 per
  // pixel, and doubling the focal length halves it. Side is at least 1, so an empty viewer can't
  // cause a division by zero.
  const float Factor = Cam.NearPlaneBias * 100 / static_cast<float>(Side) / Cam.FocalLength;
  // The movement is rounded to whole pixels, so a step of 0.3 becomes 0 and one of 2.7 becomes 3.
  const TPoint Delta{RoundToInt(DX), RoundToInt(DY)};
  const TDocument& Doc = Services_.Document();
  return TxEdit1->MoveTxCoords(Delta, Doc.MeshCur, Factor, Doc.FaceCur, Doc.TextureCur,
                               TxEdit1->TxView.MoveRotateFirstStep, -1);
}

void TTextureEditorController::ScaleTexCoordsByMouse(TPoint From, TPoint To, int32_t Zone) {
  if (!TxEdit1) return;
  SyncTexDragLocks();
  const TDocument& Doc = Services_.Document();
  // The order of the indices differs between the calls: scaling and rotating take layer, face
  // group, mesh, while MoveTxCoords takes mesh, factor, face group, layer. Since they are plain
  // numbers, a mix-up may well compile. Zone travels in the argument that carries the Scale of the
  // step panels.
  TxEdit1->ScaleTxCoords(From, To, TxEdit1->TxView.ScaleFirstStep, Doc.TextureCur, Doc.FaceCur,
                         Doc.MeshCur, static_cast<float>(Zone));
}

void TTextureEditorController::RotateTexCoordsByMouse(TPoint From, TPoint To, float Factor) {
  // TestEnter can refuse the step, in which case the coordinates are not touched and the
  // first-step flag in TxView stays as it is.
  if (!TxEdit1 || !Services_.Host().TestEnter(true, true)) return;
  const TDocument& Doc = Services_.Document();
  TxEdit1->RotateTxCoords(From, To, TxEdit1->TxView.MoveRotateFirstStep, Doc.TextureCur,
                          Doc.FaceCur, Doc.MeshCur, Factor);
}

// ---- The step panels' texture steps ----

bool TTextureEditorController::MoveTexturePoints(QPoint Delta, float Scale, int32_t Index,
                                                 bool& FirstStep) {
  if (!TxEdit1 || !Services_.Host().TestEnter(true, true)) return false;
  SyncTexDragLocks();
  const TDocument& Doc = Services_.Document();
  // FirstStep belongs to the calling panel, whereas the mouse methods pass the flags kept in
  // TxView; a panel's series of steps is thus tracked apart from a mouse drag. Index is passed on
  // too, where the mouse version gives -1.
  return TxEdit1->MoveTxCoords({Delta.x(), Delta.y()}, Doc.MeshCur, Scale, Doc.FaceCur,
                               Doc.TextureCur, FirstStep, Index);
}

bool TTextureEditorController::ScaleTexturePoints(QPoint Start, QPoint End, float Scale,
                                                  bool& FirstStep) {
  if (!TxEdit1 || !Services_.Host().TestEnter(true, true)) return false;
  SyncTexDragLocks();
  const TDocument& Doc = Services_.Document();
  // The points are the caller's and the flag is passed by reference, so the panel must keep the
  // same variable for all steps of one series.
  return TxEdit1->ScaleTxCoords({Start.x(), Start.y()}, {End.x(), End.y()}, FirstStep,
                                Doc.TextureCur, Doc.FaceCur, Doc.MeshCur, Scale);
}

bool TTextureEditorController::RotateTexturePoints(QPoint Start, QPoint End, float Scale,
                                                   bool& FirstStep) {
  if (!TxEdit1 || !Services_.Host().TestEnter(true, true)) return false;
  const TDocument& Doc = Services_.Document();
  // Works like the scaling step but without copying the axis locks first.
  return TxEdit1->RotateTxCoords({Start.x(), Start.y()}, {End.x(), End.y()}, FirstStep,
                                 Doc.TextureCur, Doc.FaceCur, Doc.MeshCur, Scale);
}

// ---- The texture image commands: the texture menu and what the commands ask ----

void TTextureEditorController::InstallTextureImageCommands(QWidget* TabSheet2,
                                                           TTxImageHost& ImageHost) {
  // The image host is set before the menu exists, so no menu command can reach TxEdit1 without it.
  // TxEdit1 is used unchecked here because the constructor has created it.
  TxEdit1->SetImageHost(ImageHost);
  TextureMenuPanel = new TTextureMenuPanel(TabSheet2);
  connect(TextureMenuPanel, &TTextureMenuPanel::TextureMenuClicked, this, [this](int32_t Tag) {
    Services_.Runner().Run([this, Tag] { TxEdit1->TextureMenuClick(Tag); });
  });
  // Choosing the font runs directly, while the menu commands above go through the command runner.
  connect(TextureMenuPanel, &TTextureMenuPanel::FontClicked, this,
          [this] { TxEdit1->ChooseTextFont(); });
  // The material page's own layout takes the panel; a page without one gets a column.
  if (QLayout* L = TabSheet2->layout()) {
    L->addWidget(TextureMenuPanel);
  } else {
    // Giving the sheet to the layout's constructor also makes this its layout. The stretch at the
    // end takes the spare height and keeps the panel at the top.
    auto* Column = new QVBoxLayout(TabSheet2);
    Column->setContentsMargins(2, 2, 2, 2);
    Column->addWidget(TextureMenuPanel);
    Column->addStretch();
  }
}

int32_t TTextureEditorController::TextureMaterialIndex() const {
  // The material selected in the material page's list; without one, the material shown on the
  // texture view's plane, else the current face group's material of the edited layer.
  const TDocument& Doc = Services_.Document();
  const TGLMaterialLibrary& Lib = Doc.GLMaterialLibrary;
  // The material chosen in the material page's list comes first.
  if (TxEdit1 && TxEdit1->SelectedMaterial() != nullptr)
    return Lib.IndexOfName(TxEdit1->SelectedMaterial()->Name);
  const TMainScene* Scene = Services_.Scene();
  if (Scene != nullptr && Scene->GLPlaneTx) {
    const std::string& Shown = Scene->GLPlaneTx->Material.LibMaterialName;
    // The plane may still carry the name of a material that has left the library; its index is
    // then negative and the search goes on with the face group. A selected material, by contrast,
    // is returned at once, whatever its index.
    if (!Shown.empty() && Lib.IndexOfName(Shown) >= 0) return Lib.IndexOfName(Shown);
  }
  const int32_t M = Doc.MeshCur, F = Doc.FaceCur;
  // The current mesh and face group can be negative when nothing is chosen, so both are tested
  // before they are used as positions; the result is then -1.
  if (M < 0 || static_cast<size_t>(M) >= Doc.MeshA1.size()) return -1;
  const TMeshA& Mesh = Doc.MeshA1[static_cast<size_t>(M)];
  if (F < 0 || static_cast<size_t>(F) >= Mesh.FaceG.size()) return -1;
  const TFaceA& Group = Mesh.FaceG[static_cast<size_t>(F)];
  // Layer 0 uses Material, and any other value of TextureCur uses Material2.
  return Lib.IndexOfName(Doc.TextureCur == 0 ? Group.Material : Group.Material2);
}

TRect TTextureEditorController::TextureRectPixels(int32_t W, int32_t H) const {
  // The selection rectangle of the texture view, in the picture's pixels.
  if (!TxEdit1) return {0, 0, W, H};
  const TPixelRect P = RamkaPixelRect(TxEdit1->TxView.Ramka.Rect, W, H);
  // The size is turned into end coordinates: Left 10 and Width 20 give a right edge of 30, the
  // first column after the rectangle. Without an editor the whole picture is returned.
  return {P.Left, P.Top, P.Left + P.Width, P.Top + P.Height};
}

void TTextureEditorController::TextureImageChanged(bool CoordsChanged) {
  // The textures are uploaded again (the picture is another) and the texture view redrawn.
  TChanges C =
      TChanges(TChange::Materials) | TChange::RedrawTexPoints | TChange::RedrawTexTriangles;
  // The coordinates are marked only if the command changed them too, for instance not when just
  // pixels were painted. The Materials flag set above is also one of those the handler in
  // InstallTextureViewHooks waits for, so the plane or the model page's picture follows by itself.
  if (CoordsChanged) C |= TChanges(TChange::TexturePoints) | TChange::RepaintTexCoordList;
  Services_.Document().Mark(C);
  // The material page's preview shows the new picture too.
  if (TxEdit1 && TxEdit1->SelectedMaterial() != nullptr)
    TxEdit1->DrawMaterSelectedTexture(TxEdit1->SelectedMaterial()->Name);
}

bool TTextureEditorController::AskTwoIntegers(const std::string& Caption, const std::string& Label1,
                                              const std::string& Label2, int32_t& Value1,
                                              int32_t& Value2, int32_t Min1, int32_t Max1,
                                              int32_t Min2, int32_t Max2) {
  // FromModel converts the editor's strings for Qt, here and in the other Ask methods. The results
  // come back through the value references, and the return value tells the caller whether to go
  // on.
  return ::InputQueryTwoIntegers(FromModel(Caption), FromModel(Label1), FromModel(Label2), Value1,
                                 Value2, Min1, Max1, Min2, Max2, 1, true);
}

bool TTextureEditorController::AskThreeIntegers(const std::string& Caption,
                                                const std::string& Prompt, int32_t& Value1,
                                                int32_t& Value2, int32_t& Value3, int32_t Min,
                                                int32_t Max) {
  // The three values share one pair of limits, so Min and Max are repeated for each field, and
  // each field steps by 1.
  return ::InputQueryThreeIntegers(FromModel(Caption), FromModel(Prompt), Value1, Value2, Value3,
                                   Min, Max, Min, Max, Min, Max, 1, 1, 1, true);
}

bool TTextureEditorController::AskIntegerAndCheck(const std::string& Caption,
                                                  const std::string& Prompt,
                                                  const std::string& CheckCaption, int32_t& Value,
                                                  bool& Checked, int32_t Min, int32_t Max) {
  return ::InputQueryIntegerAndCheck(FromModel(Caption), FromModel(Prompt), FromModel(CheckCaption),
                                     Value, Checked, Min, Max, 1, true);
}

bool TTextureEditorController::AskFontText(const std::string& Caption, const std::string& Prompt,
                                           const QFont& Font, std::string& Text) {
  return ::InputQueryFontText(FromModel(Caption), FromModel(Prompt), Font, Text);
}

bool TTextureEditorController::AskTwoCombosTwoIntegers(
    const std::string& Caption, const std::string& List1, const std::string& List2,
    const std::string& Field1, const std::string& Field2, const std::string& Items1,
    const std::string& Items2, int32_t& Index1, int32_t& Index2, int32_t& Value1, int32_t& Value2,
    int32_t Min, int32_t Max) {
  // The captions are converted, but Items1 and Items2 are handed over as model strings. Both
  // number fields get the same limits.
  return ::InputQueryTwoCombosTwoIntegers(
      FromModel(Caption), FromModel(List1), FromModel(List2), FromModel(Field1), FromModel(Field2),
      Items1, Items2, Index1, Index2, Value1, Value2, Min, Max, Min, Max, 1, 1, true);
}

bool TTextureEditorController::ChooseFont(QFont& Font, TColorRef /*Color*/) {
  bool Ok = false;
  const QFont Chosen =
      QFontDialog::getFont(&Ok, Font, Services_.Window(), QStringLiteral("Select font ..."));
  // Font is replaced only after the dialog was accepted, so a cancelled choice leaves the caller's
  // font alone. The colour argument is not used.
  if (Ok) Font = Chosen;
  return Ok;
}

// ---- Texture painting: the painting bar Panel35 over the viewer, the texture view's presses
// and moves in insert mode, the colour button of the material page and the colour picker ----

bool TTextureEditorController::InstallTexturePainting(QWidget* Panel30, QToolBar* ToolBar5Texture) {
  // The bar is recognised by its object name in the window, so a second call returns false and
  // adds nothing. Panel30 has to lie inside that window, because the later lookups start from
  // there as well.
  if (Panel30 == nullptr ||
      Services_.Window()->findChild<QWidget*>(QStringLiteral("Panel35")) != nullptr)
    return false;
  // The bar lies over the top of the viewer while it shows.
  auto* Bar = new QFrame(Panel30);
  Bar->setObjectName(QStringLiteral("Panel35"));
  Bar->setFrameShape(QFrame::StyledPanel);
  // Without a filled background, the viewer beneath could show through between the controls.
  Bar->setAutoFillBackground(true);
  auto* L = new QHBoxLayout(Bar);
  L->setContentsMargins(4, 2, 4, 2);
  PaintingBarSpin(Bar, L, "UpDown1", "size", nullptr, 20);
  // Radio buttons with the same parent exclude each other in Qt, so Pen and Brush need no button
  // group.
  auto* Pen = new QRadioButton(QStringLiteral("Pen"), Bar);
  Pen->setObjectName(QStringLiteral("RadioButton15"));
  Pen->setChecked(true);
  auto* Brush = new QRadioButton(QStringLiteral("Brush"), Bar);
  Brush->setObjectName(QStringLiteral("RadioButton16"));
  L->addWidget(Pen);
  L->addWidget(Brush);
  PaintingBarSpin(Bar, L, "UpDown6", "transp", "Label27", 100);
  PaintingBarSpin(Bar, L, "UpDown4", "step", "Label26", 2);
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
  // The pointers are captured by value because the function goes on being called after this method
  // has returned. It finds the controls by name, so these names must match the ones given above.
  const auto ShowBrushControls = [Bar, Brush] {
    const bool On = Brush->isChecked();
    for (const char* Name : {"UpDown6", "Label27", "UpDown4", "Label26", "RxCalcEdit1", "Label25"})
      if (auto* W = Bar->findChild<QWidget*>(QLatin1String(Name))) W->setVisible(On);
    // The bar lies over the viewer outside any layout: it takes the width its controls need.
    Bar->adjustSize();
  };
  // Watching Brush is enough: choosing Pen unticks it, which emits toggled as well.
  connect(Brush, &QRadioButton::toggled, Bar, ShowBrushControls);
  // Connecting runs nothing, so this first call brings the bar into line with Pen, hiding the four
  // brush-only fields' labels and boxes that are listed by name.
  ShowBrushControls();
  Bar->adjustSize();
  Bar->move(0, 0);
  Bar->hide();

  if (ToolBar5Texture != nullptr) {
    auto* B = new QToolButton(ToolBar5Texture);
    B->setObjectName(QStringLiteral("ToolButton134"));
    B->setToolTip(
        QStringLiteral("Select color ... (Shift: second material, Ctrl: exchange colors)"));
    AddToolBarButton(ToolBar5Texture, B);
    connect(B, &QToolButton::clicked, this, [this] {
      Services_.Runner().Run([this] {
        // The clicked signal carries no modifier keys, so they are asked from the host when the
        // command runs.
        const TEditorHost& Host = Services_.Host();
        TxEdit1->PickDrawColors(static_cast<TShiftState>((Host.ShiftDown() ? ssShift : 0) |
                                                         (Host.CtrlDown() ? ssCtrl : 0)));
      });
    });
    // The new button has no icon yet; part 0 draws both colours.
    DrawColorsChanged(0);
  }
  return true;
}

// Copies the bar's controls into PaintSettings. It runs before each press and move, so a value
// changed during a stroke counts from the next move on. A control that can't be found leaves its
// setting as it was, and without a bar all former settings stay.
void TTextureEditorController::ReadPaintingBar() {
  auto* Bar = Services_.Window()->findChild<QWidget*>(QStringLiteral("Panel35"));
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

void TTextureEditorController::PaintOnTexturePress(TMouseButton /*Button*/, TShiftState Shift,
                                                   int32_t X, int32_t Y) {
  if (!TxEdit1) return;
  // The settings must be read before the press is passed on, since the stroke's first dab already
  // depends on them.
  ReadPaintingBar();
  TxEdit1->DrawOnTextureMouseDown(Shift, X, Y);
}

void TTextureEditorController::PaintOnTextureMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (!TxEdit1) return;
  ReadPaintingBar();
  TxEdit1->DrawOnTextureMouseMove(Shift, X, Y);
}

bool TTextureEditorController::PickDrawColor(TColorRef& Color) {
  // The colour has red in its lowest byte, then green, then blue: 0xFF8000 means red 0, green 128
  // and blue 255. QColor takes the three apart, and the same shifts put them together again below.
  // On cancel, Color is not changed.
  QColor C(static_cast<int>(Color & 0xFF), static_cast<int>((Color >> 8) & 0xFF),
           static_cast<int>((Color >> 16) & 0xFF));
  if (!::PickColor(Services_.Window(), C)) return false;
  Color = static_cast<TColorRef>(C.red()) | (static_cast<TColorRef>(C.green()) << 8) |
          (static_cast<TColorRef>(C.blue()) << 16);
  return true;
}

// Redraws the colour button's icon. Part 1 draws the primary colour alone, 2 the secondary alone
// and 0 both.
void TTextureEditorController::DrawColorsChanged(int32_t Part) {
  auto* B = Services_.Window()->findChild<QToolButton*>(QStringLiteral("ToolButton134"));
  if (B == nullptr || !TxEdit1) return;
  // The present icon is read back so that the colour which is not redrawn stays in the picture.
  QImage Glyph = B->icon().isNull() ? QImage() : B->icon().pixmap(24, 24).toImage();
  if (Glyph.isNull() || Part == 0) {
    Glyph = QImage(24, 24, QImage::Format_ARGB32);
    Glyph.fill(Qt::transparent);
    // A blank picture holds neither colour yet, so both must be drawn even if only one was asked
    // for.
    Part = 0;
  }
  if (Part != 2) DrawColorGlyph(Glyph, TxEdit1->PrimaryColor, 1);
  if (Part != 1) DrawColorGlyph(Glyph, TxEdit1->SecondaryColor, 2);
  B->setIcon(QIcon(QPixmap::fromImage(Glyph)));
}
