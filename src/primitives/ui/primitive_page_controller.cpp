// The primitive page's behaviour: the preview in the primitive box, "Create" through the command
// runner, the options menu, the box's mouse gestures and outline, the presets list, the scripted
// types, the text, the level-of-detail impostor and the cut.

#include "primitives/ui/primitive_page_controller.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "app/data_paths.h"
#include "app/editing_guards.h"
#include "app/main_loop.h"
#include "app/primitive_box_commands.h"
#include "app/ui/main_scene.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/viewport_manager.h"
#include "app/ui/viewport_objects.h"
#include "app/ui/window_services.h"
#include "app/viewport_input.h"
#include "common/core_routines.h"
#include "common/engine_mesh_conversion.h"
#include "common/files_folders.h"
#include "common/model_text.h"
#include "common/ui/color_pick.h"
#include "common/ui/rotation_edit_frame.h"
#include "engine/binary_stream.h"
#include "engine/render/camera.h"
#include "engine/render/lines_points.h"
#include "engine/render/scene_viewer.h"
#include "engine/vector_geometry.h"
#include "meshedit/command_runner.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/viewport_picking.h"
#include "model/change_mask.h"
#include "model/display_mesh_builder.h"
#include "model/document.h"
#include "primitives/geosphere_data.h"
#include "primitives/lod_impostor.h"
#include "primitives/primitive_box_placement.h"
#include "primitives/primitive_create.h"
#include "primitives/primitive_cut.h"
#include "primitives/primitive_params_table.h"
#include "primitives/script_bridge.h"
#include "primitives/script_primitive.h"
#include "primitives/ui/lod_impostor_view.h"
#include "primitives/ui/primitive_page.h"
#include "primitives/ui/primitive_presets_panel.h"
#include "primitives/vexmo_elements.h"
#include "text_outline/text_outline.h"
#include "texture/tx_edit.h"

namespace {

// The "Type" label over the type list answers a click and a middle press with no key held.
class TPrimTypeLabelClick final : public QObject {
 public:
  TPrimTypeLabelClick(QObject* Parent, std::function<void()> OnClick,
                      std::function<void()> OnMiddle)
      : QObject(Parent), FOnClick(std::move(OnClick)), FOnMiddle(std::move(OnMiddle)) {}
  // Left clicks act on release and middle clicks on press, so the two handlers cannot both run for
  // one event. The middle press requires that no modifier key is held; the left release does not
  // look at modifiers. The event then goes to the base filter, which returns false, so the label
  // still receives it.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const QEvent::Type Type = Event->type();
    if (Type == QEvent::MouseButtonRelease || Type == QEvent::MouseButtonPress) {
      const auto* Mouse = static_cast<QMouseEvent*>(Event);
      if (Type == QEvent::MouseButtonRelease && Mouse->button() == Qt::LeftButton) FOnClick();
      if (Type == QEvent::MouseButtonPress && Mouse->button() == Qt::MiddleButton &&
          Mouse->modifiers() == Qt::NoModifier)
        FOnMiddle();
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  std::function<void()> FOnClick;
  std::function<void()> FOnMiddle;
};

// The box of every vertex of the displays; false when they show nothing.
bool ImpostorDisplayedModelBox(const TDisplayCopies& Displays, TAffineVector& Min,
                               TAffineVector& Max) {
  // Until the first non-empty object is met, whatever the caller left in Min and Max is ignored.
  // With objects spanning -1 to 2 and then 0 to 5 on an axis, the first sets -1 and 2, and the
  // second widens the result to -1 and 5.
  bool Any = false;
  for (const TGLBaseMesh* Display : {Displays.Current, Displays.Lower, Displays.Upper}) {
    if (!Display) continue;
    for (int32_t i = 0; i < Display->MeshObjects.Count(); ++i) {
      const TMeshObject* Object = Display->MeshObjects[i];
      if (!Object || Object->Vertices.Empty()) continue;
      TAffineVector Lo, Hi;
      Object->Vertices.GetExtents(Lo, Hi);
      for (size_t a = 0; a < 3; ++a) {
        // One NaN or infinite bound rejects the whole box, not just this object. Min and Max may
        // already be partly written by then, so a caller may use them only when the result is
        // true.
        if (!std::isfinite(Lo[a]) || !std::isfinite(Hi[a])) return false;
        Min[a] = Any ? std::min(Min[a], Lo[a]) : Lo[a];
        Max[a] = Any ? std::max(Max[a], Hi[a]) : Hi[a];
      }
      Any = true;
    }
  }
  return Any;
}

// Scene objects that must not be photographed, hidden while they are kept and shown again as
// they were.
class TImpostorHiddenObjects {
 public:
  // Null is accepted, so callers can pass optional scene objects without testing them. The old
  // visibility is recorded before it is cleared; the object must stay alive until the destructor
  // has put it back.
  void Hide(TGLBaseSceneObject* Object) {
    if (!Object) return;
    FObjects.push_back({Object, Object->Visible});
    Object->Visible = false;
  }
  // Restoring runs backwards so that an object hidden twice ends up right. Its second record holds
  // false, because the first Hide had already cleared the flag; its first record holds the real
  // state and has to be written last.
  ~TImpostorHiddenObjects() {
    for (auto It = FObjects.rbegin(); It != FObjects.rend(); ++It) It->first->Visible = It->second;
  }

 private:
  std::vector<std::pair<TGLBaseSceneObject*, bool>> FObjects;
};

}  // namespace

// The primitive page as the presets list sees it: its type, placement and parameters.
class TPrimitivePageController::TPagePresetTarget final : public QObject, public TPresetTarget {
 public:
  TPagePresetTarget(TPrimitivePageController& Controller, QObject* Parent)
      : QObject(Parent), C(Controller) {}

  // Gives -1 when there is no page, nothing is selected or a script type is selected. Presets
  // therefore describe built-in types only, and ReadPreset relies on this range check before it
  // indexes the component table.
  int32_t PresetSourceType() const override {
    const int32_t Type = C.ComboBox7->currentIndex();
    return C.PrimitivePage && Type >= 0 && Type < PrimitiveTypeCount ? Type : -1;
  }

  // Leaves Preset untouched when the selection is not a built-in type. The type is stored by its
  // table name instead of its index; TypeOfTableName is the way back from that name to an index.
  void ReadPreset(TPrimOptions& Preset) const override {
    const int32_t Type = PresetSourceType();
    if (Type < 0) return;
    TPrimitivePage& Page = *C.PrimitivePage;
    Preset.Primitive = BuiltinViewComponents()[static_cast<std::size_t>(Type)].Name;
    Page.GetPrimitivePositionAndScale(Preset.Position, Preset.Scale, false);
    Preset.Rotation = Page.RotationDegrees();
    const TPrimParams Params = Page.ReadPrimParams();
    Preset.Checks = Params.Checks;
    Preset.Ints = Params.Ints;
    Preset.Floats = Params.Floats;
  }

  // The match is exact, and a name without a row gives -1. The row number doubles as the type
  // index, so the table must keep the order of the type list.
  int32_t TypeOfTableName(const std::string& Name) const override {
    const auto& Rows = BuiltinViewComponents();
    for (std::size_t Type = 0; Type < Rows.size(); ++Type)
      if (Rows[Type].Name == Name) return static_cast<int32_t>(Type);
    return -1;
  }

  // The type has to be selected first: the page keeps values per type and shows them on selection,
  // which would overwrite a preset written earlier. Placement, rotation and parameters follow,
  // then the box and the preview are brought up to date.
  void RunPreset(int32_t Type, const TPrimOptions& Preset) override {
    if (!C.PrimitivePage) return;
    TPrimitivePage& Page = *C.PrimitivePage;
    // The page's own list pointer stays null until AttachTypeList has run. Before that, only the
    // controller's list can be switched.
    if (Page.ComboBox7)
      Page.SelectType(Type);
    else
      C.ComboBox7->setCurrentIndex(Type);
    // Written without notification, since the rotation is still the old one here. ShowPrimitiveBox
    // below then moves the box with the whole placement in place.
    Page.SetPrimitiveEditorPositionScale(Preset.Position, Preset.Scale, false);
    TAffineVector Angles;
    // The rotation editor works in whole degrees, so a stored 44.6 is set as 45.
    for (std::size_t K = 0; K < 3; ++K) Angles[K] = std::round(Preset.Rotation[K]);
    Page.SetRotationDegrees(Angles);
    TPrimParams Params;
    Params.Checks = Preset.Checks;
    Params.Ints = Preset.Ints;
    Params.Floats = Preset.Floats;
    Page.WritePrimParams(Params);
    Page.SetDefaultFaceGroupName(Preset.Name);
    C.ShowPrimitiveBox();
    Page.RestartPreviewTimer();
  }

 private:
  TPrimitivePageController& C;
};

// Creates the type list ahead of the page, filled in type order so that an item's index is its
// type. CreatePrimitivePage later hands this same list to the page, and ListScriptTypes puts the
// scripts into it.
TPrimitivePageController::TPrimitivePageController(TWindowServices& Services, QTabWidget* Pages,
                                                   QWidget* Sheet)
    : Services_(Services), Pages_(Pages), Sheet_(Sheet) {
  ComboBox7 = new QComboBox(Sheet);
  ComboBox7->setObjectName(QStringLiteral("ComboBox7"));
  for (int32_t Type = 0; Type < PrimitiveTypeCount; ++Type)
    ComboBox7->addItem(QString::fromUtf8(PrimitiveTypeName(Type).data(),
                                         static_cast<qsizetype>(PrimitiveTypeName(Type).size())));
  auto* PrimitiveLayout = new QVBoxLayout(Sheet);
  PrimitiveLayout->setContentsMargins(2, 2, 2, 2);
  PrimitiveLayout->addWidget(ComboBox7);
  // This stretch is a spacer item, the mark CreatePrimitivePage searches for when it inserts the
  // page into a layout. Widgets added later belong above it, or they would be pushed to the
  // bottom.
  PrimitiveLayout->addStretch();
}

TPrimitivePageController::~TPrimitivePageController() = default;

// ---- The script bridge ----

void TPrimitivePageController::AttachScriptBridge(TDWSPrim* Bridge) {
  // Only the pointer is kept here; the page receives it in CreatePrimitivePage. The bridge
  // therefore has to be attached before the page is created for the page to run scripts.
  DWSPrim = Bridge;
}

void TPrimitivePageController::DetachScriptBridge() {
  // The page outlives the bridge: it runs no script once the bridge is gone.
  if (PrimitivePage) PrimitivePage->AttachScriptBridge(nullptr);
  DWSPrim = nullptr;
}

// ---- The primitive generator and the page ----

void TPrimitivePageController::CreatePrimitiveGenerator() {
  // Until this has run, PrimElements is null and the preview, "Create", the impostor and the cut
  // all return without doing anything. The generator gets the document's undo object and the host,
  // so its RecordUndo flag decides whether a build leaves an undo step.
  TDocument& Doc = Services_.Document();
  PrimElements = std::make_unique<TVexmoElements>();
  PrimElements->Undo = &Doc.Undo;
  PrimElements->Host = &Services_.Host();
  // The geosphere's spheres ship in the program data folder.
  ElementsGeom().FileName = GeosphereDataFile().toStdString();
}

// Expects the script bridge and the presets panel to be there already: the bridge is passed on to
// the page, and PrimitivePresetsFirstShow does nothing without the panel. All page signals are
// connected here or in SetupLodCut, which needs the page to exist.
void TPrimitivePageController::CreatePrimitivePage() {
  // The primitive page's box under the primitive list.
  // The page's controls sit in its scroll area's contents.
  auto* Contents = Sheet_->findChild<QWidget*>(QStringLiteral("TabSheet3Contents"));
  QWidget* Holder = Contents ? Contents : Sheet_;
  PrimitivePage = new TPrimitivePage(Holder);
  if (auto* Layout = qobject_cast<QVBoxLayout*>(Holder->layout())) {
    // Looks for the first spacer in the layout and puts the page in front of it. Without a spacer,
    // At ends at the item count and the page is appended.
    int At = 0;
    while (At < Layout->count() && Layout->itemAt(At)->spacerItem() == nullptr) ++At;
    Layout->insertWidget(At, PrimitivePage);
  }
  connect(PrimitivePage, &TPrimitivePage::BoxChanged, this, [this] { ShowPrimitiveBox(); });

  TPrimitivePage& Page = *PrimitivePage;
  ClearPrimScratchMesh(PrimScratchMesh);
  TMainScene* Scene = Services_.Scene();
  if (Scene && Scene->DCPrimitive) {
    // The preview mesh is a child of the box object, so the box's position, scale and turn apply
    // to it by themselves. That is why the preview builds the shape without a placement, and why
    // moving the box needs no rebuild.
    GLFreeFormPrev = Scene->DCPrimitive->AddNewChild<TGLFreeFormInVis>();
    GLFreeFormPrev->Name = "GLFreeFormPrev";
    GLFreeFormPrev->MaterialLibrary = &Services_.Document().GLMaterialLibrary;
    connect(Scene, &TMainScene::PrimitiveBoxDragged, this,
            [this](const TAffineVector& P) { PrimitivePage->SetPrimitiveEditorPosition(P, true); });
  }
  Page.AttachScriptBridge(DWSPrim);
  Page.AttachTypeList(ComboBox7);
  connect(&Page, &TPrimitivePage::ScriptEditorRequested, this,
          [this] { Viewselectedscript1Click(); });
  connect(&Page, &TPrimitivePage::PreviewRequested, this, [this] { TimerPrevTimer(); });
  connect(&Page, &TPrimitivePage::CreateRequested, this, [this] { Button28Click(); });
  connect(&Page, &TPrimitivePage::PreviewSwitched, this, [this] { Preview1Click(); });
  connect(&Page, &TPrimitivePage::FaceGroupNameRequested, this, [this] { SetPrimFGName1Click(); });
  connect(&Page, &TPrimitivePage::GeosphereBuildRequested, this, [this] { Button2Click(); });
  connect(&Page, &TPrimitivePage::StatusRequested, this,
          [this](const QString& Text) { Services_.SetStatusText(3, Text); });
  SetupLodCut();
  PrimitivePresetsFirstShow();
  // ShowPrimitiveBox tests which page is active, so this one connection both hides the box when
  // the user leaves the page and shows it again on return.
  connect(Pages_, &QTabWidget::currentChanged, this, [this] { ShowPrimitiveBox(); });
}

// Reads the scripts folder once and then returns early. To have the folder read again, clear
// PrimitiveScriptsAdded before the shown page is refreshed, as Label9Click and faceasscript1Click
// do.
void TPrimitivePageController::ListScriptTypes() {
  if (PrimitiveScriptsAdded) return;
  // The user's scripts folder holds the shipped scripts besides the user's own.
  const QStringList Names = PrimitiveScriptNames(
      DWSPrim ? QString::fromStdString(DWSPrim->ScriptsFolder) : PrimitiveScriptsFolder());
  PrimitiveScriptsAdded = true;
  // Clearing and refilling a combo box changes its current index on the way, to -1 and then to 0.
  // With signals on, each of these would be taken for a choice by the user and would switch the
  // page's editors.
  const QSignalBlocker Block(ComboBox7);
  QStringList Items;
  for (int I = 0; I < ComboBox7->count(); ++I) Items << ComboBox7->itemText(I);
  // The merge returns the new items together with the index to select, because positions can shift
  // when scripts are added or removed. The old index must not be reused on the new list.
  const TPrimitiveListUpdate Update =
      MergePrimitiveScriptNames(Items, ComboBox7->currentIndex(), Names);
  ComboBox7->clear();
  ComboBox7->addItems(Update.Items);
  ComboBox7->setCurrentIndex(Update.ItemIndex);
}

void TPrimitivePageController::PrimDataChange() {
  if (PrimitivePage) PrimitivePage->PrimDataChange();
}

bool TPrimitivePageController::PrimitivePageActive() const {
  return Pages_ && Pages_->currentWidget() == Sheet_;
}

// Empties the scratch mesh as well as the mesh in the scene, and the scratch part happens even
// when there is no preview object. The create and cut commands call this first because they are
// handed the same scratch mesh.
void TPrimitivePageController::ClearPreviewData() {
  ClearPrimScratchMesh(PrimScratchMesh);
  if (!GLFreeFormPrev) return;
  GLFreeFormPrev->MeshObjects.Clear();
  GLFreeFormPrev->StructureChanged();
  Services_.Loop().RenewActivity();
}

void TPrimitivePageController::CreatePreviewFF() {
  if (!GLFreeFormPrev) return;
  TDocument& Doc = Services_.Document();
  TMeshA& Scratch = PrimScratchMesh;
  if (!Scratch.FaceG.empty()) {
    TFaceA& Group = Scratch.FaceG[0];
    Group.Visible = true;
    // MeshCur is checked against the mesh array before TestEnter is asked, and Mesh stays null
    // unless both agree. The preview then uses "material1".
    const bool HasGroup = Doc.MeshCur >= 0 &&
                          static_cast<size_t>(Doc.MeshCur) < Doc.MeshA1.size() &&
                          Services_.Host().TestEnter(true, true);
    const TMeshA* Mesh = HasGroup ? &Doc.MeshA1[static_cast<size_t>(Doc.MeshCur)] : nullptr;
    // FaceCur needs no separate test for negative values: cast to size_t, -1 becomes a huge
    // number, fails the comparison and leads to "material1". With a valid group, the preview shows
    // the material of the group the user is working in.
    Group.Material = Mesh && static_cast<size_t>(Doc.FaceCur) < Mesh->FaceG.size()
                         ? Mesh->FaceG[static_cast<size_t>(Doc.FaceCur)].Material
                         : std::string("material1");
  }
  Scratch.Visible = true;
  GLFreeFormPrev->MeshObjects.Clear();
  BuildRenderMesh(Scratch, *GLFreeFormPrev, -1, {}, false, false, -1, -1, 0);
  GLFreeFormPrev->StructureChanged();
  Services_.Loop().RenewActivity();
}

// Builds the preview for the selected type once the user has stopped changing values. Script types
// go to PreviewScriptPrimitive; the text, the impostor and an empty selection only clear the old
// preview; the other built-in types are built into the scratch mesh and shown by CreatePreviewFF.
void TPrimitivePageController::TimerPrevTimer() {
  if (!PrimitivePage || !PrimElements) return;
  QTimer* TimerPrev = PrimitivePage->TimerPrev;
  // Stopping first makes one change give one preview. The timer starts again only below, while a
  // script is running, or when something else asks for a preview.
  TimerPrev->stop();
  // Nothing is built while another page is in front. The preview is not lost: ShowPrimitiveBox
  // restarts the timer when the box becomes visible again.
  if (!PrimitivePageActive()) return;
  // The timer fired while a script runs (the run lets the window repaint): the preview, which
  // rebuilds the scratch mesh the script is filling, waits for it to end.
  if (DWSPrim && DWSPrim->Running()) {
    TimerPrev->start();
    return;
  }
  const int Type = PrimitivePage->CurrentType();
  TCommandRunner& Runner = Services_.Runner();
  if (Type >= PrimitiveTypeCount) {
    Runner.RunTick([&] { PreviewScriptPrimitive(); });
    return;
  }
  if (Type < 0 || Type == static_cast<int>(TPrimType::Text) ||
      Type == static_cast<int>(TPrimType::LOD)) {
    ClearPreviewData();
    return;
  }
  Runner.RunTick([&] {
    ClearPreviewData();
    // The preview goes into the scratch mesh, not the document, so it must not leave an undo step.
    // The previous setting is put back on both ways out; if an exception left it false, later real
    // builds would go unrecorded.
    const bool Kept = PrimElements->RecordUndo;
    PrimElements->RecordUndo = false;
    bool Built = false;
    try {
      Built = PrimElements->BuildPrimitive(
          Type, PrimScratchMesh, 0, PrimitivePage->ReadPrimParams(), true, Services_.CameraUpZ());
    } catch (...) {
      PrimElements->RecordUndo = Kept;
      ClearPreviewData();
      throw;
    }
    PrimElements->RecordUndo = Kept;
    // When nothing was built, the scene keeps the empty preview left by ClearPreviewData, not the
    // shape of the previous settings.
    if (Built) CreatePreviewFF();
  });
}

// Scripts and the impostor branch off to their own routines; the remaining types are made from one
// request. The page's values are copied into that request before the command starts, so the
// command does not read the editors while it runs.
void TPrimitivePageController::Button28Click() {
  TMsEdit* MsEd1 = Services_.MeshEditor();
  if (!PrimitivePage || !PrimElements || !MsEd1) return;
  const int Type = PrimitivePage->CurrentType();
  if (Type < 0) return;
  if (Type >= PrimitiveTypeCount) {
    CreateScriptPrimitiveClick();
    return;
  }
  TCommandRunner& Runner = Services_.Runner();
  if (Type == static_cast<int>(TPrimType::LOD)) {
    ClearPreviewData();
    // The impostor takes its up axis from the second parameter check, inverted, whereas the other
    // types take theirs from the camera setting.
    const bool UpAxis = !PrimitivePage->ReadPrimParams().Checks[1];
    Runner.Run([&] { CreateLOD(UpAxis); });
    return;
  }
  TPrimCreateRequest R;
  R.Type = Type;
  PrimitivePage->GetPrimitivePositionAndScale(R.Placement.Position, R.Placement.Scale, false);
  R.Placement.Rotation = PrimitivePage->RotationMatrix();
  R.Params = PrimitivePage->ReadPrimParams();
  R.NewFaceGroup = PrimitivePage->CrNewFG1->isChecked();
  R.SelectPoints = PrimitivePage->SelPrimPnt1->isChecked();
  R.SelectTriangles = PrimitivePage->SelAddTri1->isChecked();
  R.YUp = Services_.CameraUpZ();
  R.FaceGroupName = PrimitivePage->DefaultFaceGroupName();
  ClearPreviewData();
  // The text builder exists only for the text type; for the others the command gets a null
  // pointer. It is declared outside the lambda because the command uses it by address and it must
  // live until Run returns.
  std::optional<TSpaceTextBuilder> Text;
  if (Type == static_cast<int>(TPrimType::Text))
    Text.emplace(ToModel(PrimitivePage->Edit2->text()), R.Params.Ints[0],
                 PrimitivePage->Edit2->font());
  Runner.Run([&] {
    CreateBuiltinPrimitive(R, *MsEd1, *PrimElements, PrimScratchMesh, Text ? &*Text : nullptr);
  });
  // The preview comes back with the next tick of its timer.
  PrimitivePage->RestartPreviewTimer();
}

// ShowPrimitiveBox applies the menu switch, and the test afterwards asks whether the box really
// became visible. It can stay hidden with the switch on, for instance while the texture view is
// shown, and then no preview is started.
void TPrimitivePageController::Preview1Click() {
  if (!PrimitivePageActive()) return;
  ShowPrimitiveBox();
  if (PrimitiveBoxShown()) PrimitivePage->RestartPreviewTimer();
}

void TPrimitivePageController::SetPrimFGName1Click() {
  if (!PrimitivePage) return;
  std::string Name = PrimitivePage->DefaultFaceGroupName();
  if (!Services_.Host().InputQuery("Input default name", "Enter new default name for facegroup",
                                   Name))
    return;
  PrimitivePage->SetDefaultFaceGroupName(Name);
}

// Handles only scaling and turning. Moving the box arrives by another way, through the scene's
// PrimitiveBoxDragged signal, and other kinds of drag are ignored here.
void TPrimitivePageController::DragPrimitive(TViewportDrag Kind, TPoint From, TPoint To) {
  if (Kind == TViewportDrag::Scale)
    EdScalePrimitive(From, To);
  else if (Kind == TViewportDrag::Rotate)
    EdRotatePrimitive(From, To);
}

// Turns the primitive by the horizontal part of the mouse move; the Y coordinates are not used.
// Viewport 0, or a scene without the four views, is treated as the perspective view with its own
// choice of axis, while the other viewports turn about the axis they look along.
void TPrimitivePageController::EdRotatePrimitive(TPoint LastPoint, TPoint NewPoint) {
  TMainScene* Scene3D = Services_.Scene();
  if (!PrimitivePage || !Scene3D) return;
  TA4View* Views = Scene3D->A4View.get();
  const int32_t V = Views ? Views->ActiveViewport : 0;
  float Angle = 0;
  TAffineVector Axis{0, 0, 1};
  if (V <= 0 || !Views) {
    TGLCamera& Camera = *Scene3D->GLCamera1;
    if (!PrimitiveRotateAngle(true, LastPoint.X, NewPoint.X, Camera.DistanceToTarget(), 0, 0, 0, 0,
                              Angle))
      return;
    const TMouseConstraints* Constraints = Services_.MouseConstraints();
    const int32_t Chosen = Constraints ? Constraints->RotateAxis : 0;
    // A choice of 0 to 2 picks a coordinate axis, so 1 gives (0, 1, 0). With no constraints object
    // the choice is 0, the X axis. A value outside that range turns about the line of sight, taken
    // from the target towards the camera.
    if (Chosen >= 0 && Chosen <= 2) {
      Axis = {0, 0, 0};
      Axis[static_cast<size_t>(Chosen)] = 1;
    } else if (const TGLBaseSceneObject* Target = Camera.TargetObject()) {
      Axis = VectorNormalize(VectorSubtract(Camera.AbsolutePosition(), Target->AbsolutePosition()));
    } else {
      // Without a target the reversed view direction stands in. It also points towards the viewer,
      // so the sense of the turn stays the same in both cases.
      Axis = VectorNegate(Camera.AbsoluteDirection());
    }
  } else {
    const size_t I = static_cast<size_t>(V);
    TGLCamera* Camera = Views->Cameras[I];
    TGLSceneViewer* Viewer = Views->Viewers[I];
    if (!Camera || !Viewer) return;
    if (!PrimitiveRotateAngle(false, LastPoint.X, NewPoint.X, 0, Camera->NearPlaneBias,
                              Viewer->width(), Viewer->height(), Camera->FocalLength, Angle))
      return;
    Axis = {0, 0, 0};
    Axis[static_cast<size_t>(std::clamp(Views->ViewAxis[I], 0, 2))] = 1;
  }
  // The new turn is multiplied onto the page's present rotation, so the small steps of one drag
  // add up. Because the angle covers only the move from LastPoint to NewPoint, the caller has to
  // advance LastPoint with every step.
  const TMatrix Turned =
      MatrixMultiply(PrimitivePage->RotationMatrix(), CreateRotationMatrix(Axis, Angle));
  PrimitivePage->RotateFrame11->SetFromObject(Turned, true);
}

// Each step computes a new scale from the last one, shows it on the box and in the editors, and
// then has the page store it. The position is read only so that it can be written back unchanged
// with the scale.
void TPrimitivePageController::EdScalePrimitive(TPoint LastPoint, TPoint NewPoint) {
  TMainScene* Scene3D = Services_.Scene();
  if (!PrimitivePage || !Scene3D) return;
  TA4View* Views = Scene3D->A4View.get();
  const int32_t V = Views ? Views->ActiveViewport : 0;
  TPrimScaleGesture G;
  G.Perspective = V <= 0 || !Views;
  if (!G.Perspective) {
    const size_t I = static_cast<size_t>(V);
    G.Plane = std::clamp(Views->ViewAxis[I], 0, 2);
    // Flag tells which of the two axes in the view is the vertical one. Looking along X, up Y
    // gives 1 and up Z gives 0; looking along Y, up X gives 0 and up Z gives 1; looking along Z,
    // up X gives 0 and up Y gives 1.
    const int32_t Up = Views->UpAxis[I];
    // The axis that runs up the view takes the vertical move.
    G.Flag = G.Plane == 0 ? (Up == 1 ? 1 : 0) : (Up == 0 ? 0 : 1);
  }
  if (const TMouseConstraints* C = Services_.MouseConstraints())
    G.Locked = {C->BlockX, C->BlockY, C->BlockZ};
  TAffineVector Position, Scale;
  PrimitivePage->GetPrimitivePositionAndScale(Position, Scale, false);
  // The first step of a drag starts from the page's scale, and later steps build on the previous
  // result. PrimScaleDragStarted has to be false again when a new drag begins; otherwise that drag
  // would continue from the old result and drop a scale typed in between.
  if (!PrimScaleDragStarted) {
    PrimScaleDragLast = Scale;
    PrimScaleDragStarted = true;
  }
  TAffineVector Result;
  if (!PrimitiveScaleByMouse(G, LastPoint.X, LastPoint.Y, NewPoint.X, NewPoint.Y, PrimScaleDragLast,
                             Result))
    return;
  Scene3D->DCPrimitive->Scale = Result;
  // The editors are written silently because the two calls at the end do the follow-up work once:
  // the box is redrawn, then the values are stored and the preview timer restarted.
  PrimitivePage->SetPrimitiveEditorPositionScale(Position, Result, false);
  PrimScaleDragLast = Result;
  ShowPrimitiveBox();
  PrimitivePage->PrimDataChange();
}

void TPrimitivePageController::Viewselectedscript1Click() {
  if (PrimitivePage == nullptr || !PrimitivePage->ScriptSelected()) {
    Services_.Dialogs().ShowMessage(Services_.Window(), QStringLiteral("No scripts selected."));
    return;
  }
  // The receiver gets the text of the selected list item, which for a script type names its file
  // in the scripts folder.
  emit ScriptEditorRequested(ComboBox7->currentText());
}

// ---- The primitive box ----

bool TPrimitivePageController::PrimitiveBoxShown() const {
  const TMainScene* Scene3D = Services_.Scene();
  return Scene3D && Scene3D->DCPrimitive && Scene3D->DCPrimitive->Visible;
}

void TPrimitivePageController::SetPrimitiveBoxDash(uint16_t Pattern) {
  TMainScene* Scene3D = Services_.Scene();
  if (!Scene3D || !Scene3D->PrimitiveBoxLines) return;
  Scene3D->PrimitiveBoxLines->LinePattern = Pattern;
  Scene3D->PrimitiveBoxLines->StructureChanged();
}

// Carries the page's placement over to the scene, in that direction only, and decides whether the
// box is visible. It can be called as often as wanted and is the step to run after a placement was
// written without notification.
void TPrimitivePageController::ShowPrimitiveBox() {
  TMainScene* Scene3D = Services_.Scene();
  if (!Scene3D || !Scene3D->DCPrimitive || !PrimitivePage) return;
  TGLDummyCube& Holder = *Scene3D->DCPrimitive;
  const TPrimitiveBox Box = PrimitivePage->Box();
  // The placement is applied even when the box stays hidden. The script bridge gets the box's
  // absolute matrix further down, so position, scale and rotation must all be set before that
  // matrix is read.
  Holder.Position = Box.Position;
  Holder.Scale = Box.Scale;
  PrimitivePage->RotateFrame11->GetRotation(Holder);
  // The box needs all three: this page in front, "Preview" switched on and no texture view
  // covering the model.
  const bool Shown = PrimitivePageActive() && PrimitivePage->Preview1->isChecked() &&
                     !Services_.Host().TextureViewShown();
  // Runs only on the change from hidden to visible. The preview may be out of date by then, since
  // the timer builds nothing while the page is in the background. Calls during a drag find the box
  // visible and skip this.
  if (Shown && !Holder.Visible) {
    DrawPrimitiveBoxLines(*Scene3D->PrimitiveBoxLines);
    PrimitivePage->RestartPreviewTimer();
  }
  Holder.Visible = Shown;
  // Scripts read where the box stands.
  if (DWSPrim) DWSPrim->PreviewMatrix = Holder.AbsoluteMatrix();
  Holder.StructureChanged();
  Services_.Loop().RenewActivity();
}

// Box goes in with the page's values and comes back moved, and the bits in Changed tell SetBox
// which parts to take over. When PlacePrimitiveBox refuses, the page and the scene stay as they
// were.
bool TPrimitivePageController::PlacePrimitiveBoxAt(int32_t Tag) {
  if (!PrimitivePage) return false;
  TPrimitiveBox Box = PrimitivePage->Box();
  uint8_t Changed = 0;
  if (!PlacePrimitiveBox(Tag, Services_.Document(), Services_.Host(), Box, Changed)) return false;
  PrimitivePage->SetBox(Box, Changed);
  TMainScene* Scene3D = Services_.Scene();
  // The fit's edges are drawn only when the placement reports them through this bit. The old nodes
  // are cleared first, otherwise edges of an earlier fit would be joined to the new ones.
  if ((Changed & static_cast<uint8_t>(TBoxChange::FitEdges)) && Scene3D && Scene3D->GLLines3) {
    TGLLinesInVis& Lines = *Scene3D->GLLines3;
    Lines.ClearNodes();
    for (const TAffineVector& P : Box.FitEdges) Lines.AddNode(P);
    Lines.Visible = true;
  }
  ShowPrimitiveBox();
  return true;
}

// ---- Presets, face group as script ----

void TPrimitivePageController::CreatePrimitivePresets() {
  // Has to run after the constructor, which makes the type list, and before CreatePrimitivePage,
  // which moves the panel and adds the two actions to its menu. The window owns the preset target
  // and both actions.
  QWidget* Window = Services_.Window();
  auto* Target = new TPagePresetTarget(*this, Window);
  PrimitivePresets = new TPrimitivePresetsPanel(*Target, Services_.Host(), Sheet_);
  // A first place directly under the type list. PrimitivePresetsFirstShow moves the panel into the
  // page once there is one.
  if (auto* Layout = qobject_cast<QVBoxLayout*>(Sheet_->layout()))
    Layout->insertWidget(Layout->indexOf(ComboBox7) + 1, PrimitivePresets);
  // A file that cannot be read is only reported in the status bar; the panel stays in use with
  // whatever it holds.
  const std::string Error = PrimitivePresets->LoadFromFile(
      CompanionFilePath(QLatin1String(kPresetsFileName.data(), kPresetsFileName.size()))
          .toStdString());
  if (!Error.empty())
    Services_.SetStatusText(
        3, QStringLiteral("Presets not read from \"primitives.bin\": ") + FromModel(Error));

  faceasscript1 = new QAction(QStringLiteral("Show face as script ..."), Window);
  faceasscript1->setObjectName(QStringLiteral("faceasscript1"));
  // The data value is the Tag that faceasscript1Click receives: 1 shows the script, 2 saves it.
  // One handler serves both items.
  faceasscript1->setData(1);
  Savefaceasscript1 = new QAction(QStringLiteral("Save face as script ..."), Window);
  Savefaceasscript1->setObjectName(QStringLiteral("Savefaceasscript1"));
  Savefaceasscript1->setData(2);
  for (QAction* Item : {faceasscript1, Savefaceasscript1}) {
    connect(Item, &QAction::triggered, this, [this, Item] {
      Services_.Runner().Run([this, Item] { faceasscript1Click(Item->data().toInt()); });
    });
  }
}

void TPrimitivePageController::PrimitivePresetsFirstShow() {
  if (!PrimitivePage || !PrimitivePresets) return;
  // The list sits at the page's foot above the script messages, which take the rest of the
  // page; the face-group items go in its options menu.
  if (auto* Layout = qobject_cast<QVBoxLayout*>(PrimitivePage->layout()))
    Layout->insertWidget(Layout->indexOf(PrimitivePage->Memo1), PrimitivePresets);
  // Adding actions to a menu does not hand over ownership: both still belong to the window and are
  // only listed here.
  PrimitivePage->PopupMenu4->addActions({faceasscript1, Savefaceasscript1});
}

// Writes nothing unless the list was changed. The data folder is created first, as it may not
// exist before the first save, and a failed write goes to the log without interrupting the user.
void TPrimitivePageController::SavePrimitivePresetsFile() {
  if (!PrimitivePresets || !PrimitivePresets->Changed()) return;
  EnsureUserDataFolder();
  const std::string Error = PrimitivePresets->SaveIfChanged(
      CompanionFilePath(QLatin1String(kPresetsFileName.data(), kPresetsFileName.size()))
          .toStdString());
  if (!Error.empty()) Services_.Host().AddToLog("primitives.bin not written: " + Error);
}

// The script text is made before the tag is looked at, so showing and saving use the same source.
// If the face group cannot be turned into a script, neither a report nor a file dialog appears.
void TPrimitivePageController::faceasscript1Click(int Tag) {
  std::string Text;
  TMsEdit* MsEd1 = Services_.MeshEditor();
  if (!MsEd1 || !MsEd1->FaceGroupToScriptSource(Text)) return;
  if (Tag == 1) {
    Services_.Host().ShowTextReport(
        "Script", "Script size: " + std::to_string(Text.size()) + " bytes.", Text, 48);
    return;
  }
  if (Tag != 2) return;
  // The shipped scripts are read-only: new ones go to the user's scripts folder.
  const QString Folder =
      DWSPrim ? FromModel(DWSPrim->ScriptsFolder) : UserDataFolder() + "/scripts/primitive/";
  QDir().mkpath(Folder);
  const std::string ModelFileName = Services_.ModelFileName();
  // The proposed name follows the model's. Only the last extension is replaced, so a model called
  // "house.v2.dat" suggests "house.v2.pas".
  const QString Name = ModelFileName.empty()
                           ? QStringLiteral("prim.pas")
                           : QFileInfo(FromModel(ModelFileName)).completeBaseName() + ".pas";
  QString Selected;
  QString Chosen = Services_.Dialogs().AskSaveFileName(
      Services_.Window(), QDir(Folder).filePath(Name),
      QStringLiteral("Pascal files (*.pas);;All files (*)"), Selected);
  if (Chosen.isEmpty()) return;
  // A name typed without an extension gets one: "roof" becomes "roof.pas", while "roof.txt" is
  // kept as typed.
  if (QFileInfo(Chosen).suffix().isEmpty()) Chosen += QStringLiteral(".pas");
  SaveBytesSafely(Chosen.toStdString(), reinterpret_cast<const uint8_t*>(Text.data()),
                  static_cast<int64_t>(Text.size()));
  // Clearing the flag before the refresh lets ListScriptTypes read the folder again, so that a
  // script saved there can appear in the type list.
  PrimitiveScriptsAdded = false;
  Services_.RefreshShownPage();
}

// ---- Scripted types ----

void TPrimitivePageController::CreateScriptTypeLabel() {
  // The label is found by its object name, so a second call adds neither another label nor another
  // event filter.
  if (ComboBox7->parentWidget()->findChild<QLabel*>(QStringLiteral("Label9"))) return;
  auto* Label9 = new QLabel(QStringLiteral("Type"), ComboBox7->parentWidget());
  Label9->setObjectName(QStringLiteral("Label9"));
  // The filter is a child of the label and is destroyed with it. Its callbacks reach back into
  // this controller.
  Label9->installEventFilter(new TPrimTypeLabelClick(
      Label9, [this] { Label9Click(); }, [this] { Label9MouseDown(); }));
  if (auto* Layout = qobject_cast<QVBoxLayout*>(ComboBox7->parentWidget()->layout()))
    Layout->insertWidget(Layout->indexOf(ComboBox7), Label9);
}

// Rereads the scripts folder and shows the current type afresh. The explicit ComboBox7Change is
// needed because ListScriptTypes fills the list with its signals blocked, so the page hears
// nothing of it.
void TPrimitivePageController::Label9Click() {
  if (!PrimitivePage || ComboBox7->count() == 0) return;
  PrimitiveScriptsAdded = false;
  Services_.RefreshShownPage();
  PrimitivePage->ComboBox7Change();
}

void TPrimitivePageController::Label9MouseDown() {
  // The camera looks at the primitive box from where it stands now.
  TEditorHost& Host = Services_.Host();
  if (Host.TextureViewShown() || !PrimitivePage) return;
  TAffineVector Box, Scale, Camera, Target;
  PrimitivePage->GetPrimitivePositionAndScale(Box, Scale, false);
  if (!Host.CameraPositions(Camera, Target)) return;
  // The camera moves by the same offset as its target, which keeps the viewing direction and
  // distance. With the camera at (0, 0, 10), the target at the origin and the box at (5, 0, 0),
  // the camera flies to (5, 0, 10).
  Host.FlyCameraTo(Box, VectorAdd(Camera, VectorSubtract(Box, Target)));
}

// Selects the script just edited and runs it at once with the full budget. Files outside the
// scripts folder, names missing from the list and a script that is still running end the call
// without a run.
void TPrimitivePageController::RunEditedScript(const std::string& File) {
  if (!DWSPrim || !PrimitivePage) return;
  const std::string& Folder = DWSPrim->ScriptsFolder;
  // A file outside the scripts folder is no type of the list.
  if (File.size() <= Folder.size() || File.compare(0, Folder.size(), Folder) != 0) return;
  // The scripts must be in the list before the search below. A refresh is asked for only when they
  // have not been added yet.
  if (!PrimitiveScriptsAdded) Services_.RefreshShownPage();
  const int Found =
      ComboBox7->findText(QString::fromStdString(File.substr(Folder.size())), Qt::MatchFixedString);
  // This also covers a failed search, since -1 is below the count of built-in types. A name that
  // matches a built-in type is not taken for a script.
  if (Found < BuiltInPrimitiveCount || DWSPrim->Running()) return;
  // The user asked for this run: it has the long budget, and it runs now rather than after the
  // preview timer's short one.
  PrimitivePage->SelectType(Found, TScriptRunKind::Full);
  if (!PrimitivePageActive()) return;
  PrimitivePage->TimerPrev->stop();
  // Cancel on the controls' run stops "Save and run" as a whole.
  if (DWSPrim->StopRequested()) return;
  Services_.Runner().RunTick([&] { PreviewScriptPrimitive(true); });
  PrimitivePage->KeepShownResult();
}

// Runs the selected script into the scratch mesh and shows the result under the primitive box.
// FullBudget is set for a run the user asked for; the timer's previews use the short budget.
void TPrimitivePageController::PreviewScriptPrimitive(bool FullBudget) {
  // The Running test prevents a nested start: a script lets the window repaint, so events can
  // arrive here in the middle of a run, and clearing the preview would empty the mesh it is
  // filling.
  if (!PrimitivePage || !DWSPrim || DWSPrim->Running()) return;
  ClearPreviewData();
  // The script sets these flags during its run. They are reset each time, or a switch set by an
  // earlier script would still act on this one.
  DWSPrim->PrimIgnorePosition = DWSPrim->PrimIgnoreScale = DWSPrim->PrimIgnoreRotation = false;
  std::string Msg;
  if (!PrimitivePage->RunScriptPrimitive(
          Msg, FullBudget ? TScriptRunKind::Full : TScriptRunKind::Preview)) {
    // What a failed run built stays out of the preview.
    ClearPreviewData();
    return;
  }
  TMainScene* Scene3D = Services_.Scene();
  if ((DWSPrim->PrimIgnorePosition || DWSPrim->PrimIgnoreScale || DWSPrim->PrimIgnoreRotation) &&
      Scene3D && Scene3D->DCPrimitive) {
    // The preview hangs under the box: the steps the script switched off are taken back.
    TPrimitiveBox Box = PrimitivePage->Box();
    TPrimPlacement Placement{Box.Position, Box.Scale, Box.Rotation};
    Placement = ScriptPlacement(Placement, *DWSPrim);
    const TMatrix Back = MatrixInvert(Scene3D->DCPrimitive->AbsoluteMatrix());
    // Each point is placed as the script wants it, then moved by the inverse of the box's matrix,
    // which the scene applies again when drawing. With an unturned box of scale 1 at (10, 0, 0)
    // and the position ignored, the point (1, 0, 0) is stored as (-9, 0, 0) and drawn at (1, 0,
    // 0).
    for (TPointA& P : PrimScratchMesh.Points)
      P.SetPosition(VectorTransform(PlacePrimitivePoint(P.Position(), Placement), Back));
  }
  CreatePreviewFF();
}

// The scripted counterpart of the request in Button28Click. The placement and options are copied
// first, then the control values are read into the bridge, where the script finds them.
void TPrimitivePageController::CreateScriptPrimitiveClick() {
  TMsEdit* MsEd1 = Services_.MeshEditor();
  if (!PrimitivePage || !DWSPrim || !MsEd1 || DWSPrim->Running()) return;
  TScriptCreateRequest R;
  R.ScriptName = PrimitivePage->ScriptName();
  PrimitivePage->GetPrimitivePositionAndScale(R.Placement.Position, R.Placement.Scale, false);
  R.Placement.Rotation = PrimitivePage->RotationMatrix();
  R.NewFaceGroup = PrimitivePage->CrNewFG1->isChecked();
  R.SelectPoints = PrimitivePage->SelPrimPnt1->isChecked();
  R.SelectTriangles = PrimitivePage->SelAddTri1->isChecked();
  R.FaceGroupName = PrimitivePage->DefaultFaceGroupName();
  ClearPreviewData();
  PrimitivePage->Panel().ReadScriptControls(DWSPrim->Controls);
  std::string Msg;
  // Failure has two forms. With a message, the script itself failed and the message is shown;
  // without one, a guard refused the command, and showing an empty message would only wipe the
  // memo.
  bool Failed = false;
  Services_.Runner().Run([&] {
    if (CreateScriptPrimitive(R, *MsEd1, *DWSPrim, Msg)) return;
    // A guard refused when the script left no message.
    Failed = !Msg.empty();
  });
  if (Failed) PrimitivePage->ShowScriptMessage(Msg);
  // The user stopped the script: its preview does not start it again.
  if (DWSPrim->StopRequested()) return;
  // This must come before the timer restart. The automatic preview runs the same script again, and
  // without the mark its report would replace the outcome the user is reading.
  PrimitivePage->KeepShownResult();
  PrimitivePage->RestartPreviewTimer();
}

// ---- Text, level-of-detail impostor and the cut ----

void TPrimitivePageController::SetupLodCut() {
  connect(PrimitivePage, &TPrimitivePage::CutRequested, this, [this] { Button7Click(); });
  connect(PrimitivePage, &TPrimitivePage::LODColorRequested, this,
          [this] { SelectcolorforLOD1Click(); });
}

void TPrimitivePageController::SelectcolorforLOD1Click() {
  if (!PrimitivePage) return;
  // Works on a copy, so cancelling the colour dialog leaves the page's colour as it was.
  QColor Colour = PrimitivePage->LODColor();
  if (PickColor(Services_.Window(), Colour)) PrimitivePage->SetLODColor(Colour);
}

// Photographs the displayed model, builds the impostor's faces in the target face group and gives
// them the picture as a texture. The checks and the photographs come first, so a refusal up to
// that point leaves the model unchanged. It returns false whenever no impostor was made.
bool TPrimitivePageController::CreateLOD(bool UpAxis) {
  TMsEdit* MsEd1 = Services_.MeshEditor();
  TMainScene* Scene3D = Services_.Scene();
  TDisplayCopies* DisplayCopies = Services_.DisplayCopies();
  if (!PrimitivePage || !PrimElements || !MsEd1 || !Scene3D || !Scene3D->GLCamera1 ||
      !Scene3D->Viewer || !DisplayCopies)
    return false;
  TEditorHost& Host = Services_.Host();
  TDocument& Doc = Services_.Document();
  const bool NewFaceGroup = PrimitivePage->CrNewFG1->isChecked();
  if (!PrimitiveTargetMeshGuards(*MsEd1)) return false;
  // A selected face group is required only when the impostor goes into an existing one. With the
  // new group option, PrimitiveTargetFaceGroup makes the group later.
  if (!NewFaceGroup && !MsEd1->Guard(true, true)) {
    Host.Beep();
    Services_.SetStatusText(3, QStringLiteral("Error ! Face group is not selected."));
    return false;
  }
  const TPrimParams Params = PrimitivePage->ReadPrimParams();
  // The side is worked out from the first integer parameter and the present viewer's width, or 64
  // when there is no viewer yet. The viewer is kept between calls and replaced only when the side
  // differs.
  const int32_t Side = ImpostorSnapshotSide(Params.Ints[0], LODViewer ? LODViewer->Width() : 64);
  if (!LODViewer || LODViewer->Width() != Side)
    LODViewer = std::make_unique<TGLMemoryViewer>(Side, Side);
  if (!LODViewer->Valid()) {
    // An unusable viewer is dropped, so the next attempt creates a new one and does not find the
    // broken one with a matching width.
    LODViewer.reset();
    Host.ShowMessage(
        "WGL_ARB_pbuffer not supported...\n\nGet newer graphics hardware or try updating your "
        "drivers!");
    return false;
  }
  TGLSceneBuffer& Buffer = LODViewer->Buffer;
  Buffer.CopySettings(Scene3D->Viewer->Buffer);
  const QColor Back = PrimitivePage->LODColor();
  // Set after CopySettings, which would otherwise put the main view's background back over the
  // chosen colour.
  Buffer.BackgroundColor = {static_cast<float>(Back.redF()), static_cast<float>(Back.greenF()),
                            static_cast<float>(Back.blueF()), 1};
  Buffer.Lighting = Scene3D->Viewer->Buffer.Lighting;

  TAffineVector Min{}, Max{};
  bool Flat = !ImpostorDisplayedModelBox(*DisplayCopies, Min, Max);
  // The model needs some extent on every axis. One whose X runs from 2 to 2 counts as flat and is
  // refused with a beep, because its side views would have no width.
  for (size_t a = 0; a < 3 && !Flat; ++a) Flat = !(Min[a] < Max[a]);
  if (Flat) {
    Host.Beep();
    return false;
  }

  TImpostorPicture Picture;
  bool Taken = false;
  {
    // The braces end the hiding right after the photographs. The helpers get their old visibility
    // back on success, on failure and on an exception, before anything else below runs.
    TImpostorHiddenObjects Hidden;
    for (TGLBaseSceneObject* Helper : Services_.ScreenHelperObjects()) Hidden.Hide(Helper);
    Hidden.Hide(Scene3D->GLXYZGrid1);
    Hidden.Hide(Scene3D->DCGrids);
    Hidden.Hide(Scene3D->DCPrimitive);
    Hidden.Hide(Scene3D->GLLines3);
    Taken =
        PhotographImpostor(*LODViewer, *Scene3D->GLCamera1, Min, Max, true, UpAxis, Back, Picture);
  }
  Services_.Loop().RenewActivity();
  if (!Taken) {
    Host.Beep();
    return false;
  }

  // The photographs changed nothing; from here on the model changes, under one undo point: the
  // new face group's when there is one.
  if (!PrimitiveTargetFaceGroup(*MsEd1, NewFaceGroup, PrimitivePage->DefaultFaceGroupName(),
                                true) ||
      !MsEd1->Guard(true, true))
    return false;
  const bool KeptRecordUndo = PrimElements->RecordUndo;
  if (NewFaceGroup) PrimElements->RecordUndo = false;
  // Mesh and the counts are taken only now because making the target face group can change the
  // current group and the arrays. A reference or count taken earlier could belong to the wrong
  // group.
  TMeshA& Mesh = Doc.MeshA1[static_cast<size_t>(Doc.MeshCur)];
  const size_t P0 = Mesh.Points.size();
  const size_t T0 = Mesh.FaceG[static_cast<size_t>(Doc.FaceCur)].FgTrig.size();
  PrimElements->SetTarget(Mesh, Doc.FaceCur);
  PrimElements->BuildImpostorGeometry(Min, Max, Picture.Layout.Entries, Params.Checks[0], UpAxis);
  PrimElements->RecordUndo = KeptRecordUndo;
  Host.Beep();

  // The impostor's geometry stands without this part: if there is no texture editor or the
  // material cannot be added, the face group keeps the material it has. The name is made unique so
  // that no existing material is overwritten.
  if (TTxEdit* TxEdit1 = Services_.TextureEditor()) {
    const std::string Name = UniqueMaterialName(&Doc.GLMaterialLibrary, "material");
    const int32_t Index = TxEdit1->AddNamedMaterial(Name);
    if (Index >= 0 && Index < Doc.GLMaterialLibrary.Count()) {
      TGLLibMaterial& Material = Doc.GLMaterialLibrary.Items(Index);
      Material.Texture.Image = Picture.Image.convertToFormat(QImage::Format_ARGB32);
      Material.Texture.TextureMode = tmModulate;
      Material.Texture.SetEnabled(true);
      Mesh.FaceG[static_cast<size_t>(Doc.FaceCur)].Material = Name;
    }
    TxEdit1->UpdateMaterials();
  }
  // What was added is the growth since P0 and T0. A mesh that went from 100 to 116 points reports
  // 16, and FinishPrimitiveCopy gets these counts in place of a list of elements.
  TPrimCopyCounts Added;
  Added.Points = static_cast<int32_t>(Mesh.Points.size() - P0);
  Added.Triangles =
      static_cast<int32_t>(Mesh.FaceG[static_cast<size_t>(Doc.FaceCur)].FgTrig.size() - T0);
  FinishPrimitiveCopy(*MsEd1, Added);
  MsEd1->UpdateGroups();
  Doc.Mark(TChanges(TChange::Materials) | TChange::FaceGroups);
  return true;
}

void TPrimitivePageController::Button7Click() {
  TMsEdit* MsEd1 = Services_.MeshEditor();
  if (!PrimitivePage || !PrimElements || !MsEd1) return;
  TPrimCutRequest R;
  R.Type = PrimitivePage->CurrentType();
  // Only built-in types have a parameter block to read. For a script or an empty selection,
  // R.Params keeps its defaults and CutWithPrimitive gets the type as it is.
  if (R.Type >= 0 && R.Type < PrimitiveTypeCount) R.Params = PrimitivePage->ReadPrimParams();
  R.YUp = Services_.CameraUpZ();
  // Clamped before the cast, so a list with nothing selected, index -1, gives the first mode and
  // not a value outside the enumeration.
  R.Settings.Mode =
      static_cast<TPrimCutMode>(std::clamp(PrimitivePage->ComboBox2->currentIndex(), 0, 2));
  PrimitivePage->GetPrimitivePositionAndScale(R.Settings.Placement.Position,
                                              R.Settings.Placement.Scale, false);
  R.Settings.Placement.Rotation = PrimitivePage->RotationMatrix();
  // The cut is handed the scratch mesh that the preview fills, so the preview is removed first.
  // The timer restart at the end brings it back.
  ClearPreviewData();
  Services_.Runner().Run([&] { CutWithPrimitive(R, *MsEd1, *PrimElements, PrimScratchMesh); });
  PrimitivePage->RestartPreviewTimer();
}

void TPrimitivePageController::Button2Click() {
  const TCurrentDirScope ProgramFolder(QFile::encodeName(ProgramDataFolder()).toStdString());
  BuildAndSaveGeosphere(Services_.Host());
}
