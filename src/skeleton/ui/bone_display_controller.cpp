/*
 * Draws the skeleton over the model and connects it with the skeleton page, the tree of bones and
 * the mouse. The constructor creates the scene objects and connects the signals; from then on page
 * switches, tree selections and document changes lead to UpdateSkelBonesVisible, DrawSkeletonBones
 * or PlaceBoneAxisLines. The current bone and frame live in the document as CurBoneID and
 * CurFrame, and the tree's selection handler writes the former, so picking a bone in the view
 * works by selecting its node. Edits by dragging or by the rotation panel go through the command
 * runner and then redraw bones and axes.
 */
#include "skeleton/ui/bone_display_controller.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <chrono>
#include <functional>

#include "app/ui/drag_view.h"
#include "app/ui/main_scene.h"
#include "app/ui/viewport_objects.h"
#include "app/ui/window_services.h"
#include "app/viewport_input.h"
#include "common/geometry_3d.h"
#include "common/ui/rotation_edit_frame.h"
#include "common/ui/transform_entry_panel.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/vector_geometry.h"
#include "meshedit/command_runner.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "skeleton/bone_pose.h"
#include "skeleton/skel_list.h"
#include "skeleton/ui/bone_tree.h"
#include "skeleton/ui/skeleton_controller.h"
#include "skeleton/ui/skeleton_page.h"

namespace {

// Finds a control by type and object name at any depth below Page. Null means no page or no such
// control, and callers use that to fall back to a default; a base type such as QAbstractButton
// also matches a check box or radio button.
template <class T>
T* BonePageControl(const QWidget* Page, const char* Name) {
  return Page ? Page->findChild<T*>(QLatin1String(Name)) : nullptr;
}

// The first node in display order whose data is Data.
QTreeWidgetItem* BoneNodeWithData(QTreeWidget* Tree, int32_t Data) {
  for (QTreeWidgetItemIterator It(Tree); *It; ++It)
    if ((*It)->data(0, Qt::UserRole).toInt() == Data) return *It;
  return nullptr;
}

// Runs Action on a middle-button press in the watched widget.
class TBoneTreeMiddlePress : public QObject {
 public:
  TBoneTreeMiddlePress(QObject* Parent, std::function<void(QPoint)> Action)
      : QObject(Parent), Action_(std::move(Action)) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::MouseButtonPress) {
      auto* Mouse = static_cast<QMouseEvent*>(Event);
      if (Mouse->button() == Qt::MiddleButton) {
        // The position is relative to the watched widget, here the tree's viewport, which is what
        // itemAt expects.
        Action_(Mouse->position().toPoint());
        // Returning true ends the event here, so the tree does not handle the press a second time.
        return true;
      }
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  std::function<void(QPoint)> Action_;
};

// The data of the tree's selected node; -1 for none.
int32_t SelectedBoneNodeData(const QTreeWidget* Tree) {
  const QList<QTreeWidgetItem*> Nodes = Tree->selectedItems();
  return Nodes.isEmpty() ? -1 : Nodes.first()->data(0, Qt::UserRole).toInt();
}

// A steady clock never runs backwards, so differences between two readings stay valid when the
// system time is changed.
int64_t BoneSteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Parts that depend on the skeleton page, the tab widgets or the scene are skipped when those are
// null. Without a scene it returns before creating the drawing objects, which is why the drawing
// methods test their pointers.
TBoneDisplayController::TBoneDisplayController(TWindowServices& Services, QTabWidget* MainPages,
                                               QTabWidget* AnimationPages)
    : Services_(Services) {
  TDocument& Doc = Services_.Document();
  BoneMouse = std::make_unique<TBoneMouseEdit>(Doc, Services_.Host(), Services_.SkelList());
  if (TSkeletonPage* SkeletonPage = Services_.SkeletonPage()) {
    // "Rotate all" turns the current bone in the selected frames.
    // The page's own panel when it has one, else one added under it.
    AllEditPanel14 = BonePageControl<TAllEditPanel1>(SkeletonPage, "AllEditPanel14");
    if (AllEditPanel14 == nullptr) {
      auto* Panel = new QWidget(SkeletonPage);
      Panel->setObjectName(QStringLiteral("RotateAllPanel"));
      auto* Row = new QHBoxLayout(Panel);
      Row->setContentsMargins(0, 0, 0, 0);
      Row->addWidget(new QLabel(QStringLiteral("Rotate all"), Panel));
      AllEditPanel14 = new TAllEditPanel1(Panel);
      AllEditPanel14->setObjectName(QStringLiteral("AllEditPanel14"));
      AllEditPanel14->setFixedSize(AllEditPanel14->size());
      AllEditPanel14->All1->setVisible(false);
      AllEditPanel14->SetEditEnabled(true);
      Row->addWidget(AllEditPanel14, 1);
      if (QLayout* L = SkeletonPage->layout()) L->addWidget(Panel);
    }
    connect(AllEditPanel14, &TAllEditPanel1::OnPendingMove, this, [this] {
      // A popup value that turns by nothing is dropped.
      if (VectorLength(AllEditPanel14->PendingMove()) < 0.00001f) return;
      Services_.Runner().Run([this] { RotateSkelAll(); });
    });

    // The bone display follows the skeleton switch and play.
    connect(SkeletonPage, &TSkeletonPage::EnabledClicked, this, [this] {
      UpdateSkelBonesVisible();
      DrawSkeletonBones();
    });
    connect(SkeletonPage, &TSkeletonPage::PlayClicked, this, [this] { UpdateSkelBonesVisible(); });
    QTreeWidget* Tree = SkeletonPage->TreeView1;
    connect(Tree, &QTreeWidget::itemSelectionChanged, this, [this, Tree] {
      const int32_t Data = SelectedBoneNodeData(Tree);
      // Node data is the bone's ID. An empty selection gives -1 and leaves CurBoneID at the last
      // bone.
      if (Data >= 0) Services_.Document().CurBoneID = Data;
      PlaceBoneAxisLines();
      Services_.Host().RepaintActiveViewer();
    });
    // A middle click on a node selects it and flies the camera to its bone.
    Tree->viewport()->installEventFilter(new TBoneTreeMiddlePress(this, [this, Tree](QPoint P) {
      QTreeWidgetItem* Node = Tree->itemAt(P);
      if (Node == nullptr) {
        ::Beep();
        return;
      }
      // This must come before the flight: the selection handler runs within this call and sets
      // CurBoneID, from which FlyCameraToCurrentBone takes its bone.
      Tree->setCurrentItem(Node);
      FlyCameraToCurrentBone();
    }));
  }
  // The mesh markers that make way for the bones follow the same switches: the window connects
  // them right after these.
  for (QTabWidget* Pages : {MainPages, AnimationPages}) {
    if (Pages == nullptr) continue;
    connect(Pages, &QTabWidget::currentChanged, this, [this] {
      UpdateSkelBonesVisible();
      DrawSkeletonBones();
      // Leaving or entering the skeleton page takes the meshes out of the pose or into it.
      Services_.Document().Mark(ShownPoseRequests);
    });
  }
  // The bone display follows every change of the bones and their poses (commands, undo, opens).
  connect(&Doc, &TDocument::Changed, this, [this](TChanges Changes) {
    // Other kinds of document change do not affect the bones, so they cause no redraw here.
    if (Changes & (TChanges(TChange::Skeleton) | TChange::Animation)) {
      DrawSkeletonBones();
      PlaceBoneAxisLines();
    }
  });

  TMainScene* Scene3D = Services_.Scene();
  if (!Scene3D) return;
  // The bones and axes are children of the actor cube and so move along with it; the drag sketch
  // made further down hangs under DCModel instead.
  TGLDummyCube& Actor = *Scene3D->DCMActor;
  SkelBoneLines = Actor.AddNewChild<TGLLinesInVis>();
  SkelBoneLines->Name = "SkelBoneLines";
  SkelBoneLines->LineWidth = 1;
  SkelBoneLines->NodesAspect = lnaInvisible;
  // In segment mode every two nodes form a separate line, so bones need not be joined into one
  // strip.
  SkelBoneLines->SplineMode = lsmSegments;
  SkelBoneLines->LineColor = {1, 1, 0, 1};
  SkelBoneLines->NoDepth = true;
  SkelJointPoints = Actor.AddNewChild<TGLPointsInVis>();
  SkelJointPoints->Name = "SkelJointPoints";
  SkelJointPoints->Size = 6;
  SkelJointPoints->NoDepth = true;
  BoneAxisLines = Actor.AddNewChild<TGLLinesInVis>();
  BoneAxisLines->Name = "BoneAxisLines";
  BoneAxisLines->LineWidth = 2;
  BoneAxisLines->NodesAspect = lnaInvisible;
  BoneAxisLines->SplineMode = lsmSegments;
  // Lets the three axes have different colors within one lines object; the colors come from the
  // nodes.
  BoneAxisLines->Options = loUseNodeColorForLines;
  BoneAxisLines->NoDepth = true;
  const TVector AxisColors[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  // Adds a pair of nodes per axis, from the unit tip to the origin. K = 1 gives (0,1,0) to (0,0,0)
  // in green.
  for (size_t K = 0; K < 3; ++K) {
    TAffineVector Tip{0, 0, 0};
    Tip[K] = 1;
    BoneAxisLines->AddNode(Tip, AxisColors[K]);
    BoneAxisLines->AddNode({0, 0, 0}, AxisColors[K]);
  }
  Scene3D->BoneAxisLines = BoneAxisLines;
  GLCube1 = Actor.AddNewChild<TGLCubeInVis>();
  GLCube1->Name = "GLCube1";
  GLCube1->Visible = false;
  // GLLines1 and GLPoints1 stay empty until DragBone fills them with a step's sketch.
  GLLines1 = Scene3D->DCModel->AddNewChild<TGLLinesInVis>();
  GLLines1->Name = "GLLines1";
  GLLines1->LineWidth = 1;
  GLLines1->NodesAspect = lnaInvisible;
  GLLines1->SplineMode = lsmSegments;
  GLPoints1 = Scene3D->DCModel->AddNewChild<TGLPointsInVis>();
  GLPoints1->Name = "GLPoints1";
  GLPoints1->Size = 6;
  GLPoints1->Visible = false;
  // Sets the starting visibility, as no signal has arrived yet. It has to follow the creation of
  // the three objects it switches.
  UpdateSkelBonesVisible();
}

TBoneDisplayController::~TBoneDisplayController() = default;

// True while the skeleton page is the current one and its CheckBox1 is on; without a page it is
// false.
bool TBoneDisplayController::isSkelAnimEditorEnabled() const {
  const TSkeletonPage* SkeletonPage = Services_.SkeletonPage();
  return SkeletonPage != nullptr && Services_.Host().CurrentPage() == TEditorPage::Skeleton &&
         SkeletonPage->CheckBox1->isChecked();
}

// The first test also guards the second: it is false without a skeleton page, so the page is not
// dereferenced then.
bool TBoneDisplayController::isSkelAnimEnabledAnimationEditor() const {
  return isSkelAnimEditorEnabled() && Services_.SkeletonPage()->RadioButton12->isChecked();
}

// Bones is cleared before the test, so a caller never keeps an old pose when the result is false.
bool TBoneDisplayController::SkeletonPose(TMatrixes& Bones) const {
  Bones.clear();
  if (!isSkelAnimEnabledAnimationEditor()) return false;
  const TSkeletonPage& Page = *Services_.SkeletonPage();
  return AnimationEditorPose(Services_.SkelList(), Page.SelectedAnimation(),
                             FirstSelectedIndex(Page.ListView4), Bones);
}

// Collects the page's bone, animation and frame into one value that the edit and camera methods
// share.
TBonePageState TBoneDisplayController::BonePageState() const {
  const TDocument& Doc = Services_.Document();
  const TSkeletonPage* SkeletonPage = Services_.SkeletonPage();
  TBonePageState S;
  S.BoneID = Doc.CurBoneID;
  S.GlobalFrame = Doc.CurFrame;
  S.Anim = Doc.CurAnim;
  int32_t Anim = -1;
  const int32_t Frame = Services_.SkelList().GlobalFrameToAnimFrame(Doc.CurFrame, Anim);
  // The current frame counts only if it lies in the current animation. If CurFrame maps to frame 5
  // of animation 2, FrameRow is 5 when CurAnim is 2 and -1 when it is 3. A frame list, if the page
  // has one, overrides this with its selected row.
  S.FrameRow = Anim == S.Anim ? Frame : -1;
  if (const auto* Frames = BonePageControl<QAbstractItemView>(SkeletonPage, "ListView4")) {
    S.FrameRow = FirstSelectedIndex(Frames);
  }
  S.BoneNodeSelected = SkeletonPage && !SkeletonPage->TreeView1->selectedItems().isEmpty();
  // Without this control BonesShown keeps the default of TBonePageState.
  if (const auto* Bones = BonePageControl<QAbstractButton>(SkeletonPage, "CheckBox8"))
    S.BonesShown = Bones->isChecked();
  return S;
}

// Needs the skeleton switch on, at least one bone, and a current frame and bone that are not
// negative. It does not ask which page is showing.
bool TBoneDisplayController::BoneEditAvailable() const {
  const TDocument& Doc = Services_.Document();
  const TSkeletonPage* SkeletonPage = Services_.SkeletonPage();
  return SkeletonPage != nullptr && SkeletonPage->CheckBox1->isChecked() &&
         !Doc.SkelBones.empty() && Doc.CurFrame >= 0 && Doc.CurBoneID >= 0;
}

void TBoneDisplayController::BoneDragPress() {
  if (BoneMouse) BoneMouse->Press();
}

// Applies one mouse step to the bone as a command, then updates the pose fields, the sketch, the
// axes and the bones. The lambda captures the parameters by reference, so it has to run before
// this method returns.
void TBoneDisplayController::DragBone(TViewportDrag Kind, TPoint From, TPoint To) {
  TMainScene* Scene3D = Services_.Scene();
  if (!BoneMouse || !Scene3D || !Scene3D->A4View) return;
  Services_.Runner().Run([&] {
    TDragView View = Services_.ActiveDragView();
    // The perspective view has no grid step of its own: the main grid it shows gives it.
    if (View.Viewport == 0) View.GridStep = Scene3D->A4View->MainGridStep;
    TBoneDragOptions O;
    // Without mouse constraints the options keep their defaults.
    if (const TMouseConstraints* C = Services_.MouseConstraints()) {
      O.Locked = {C->BlockX, C->BlockY, C->BlockZ};
      O.KeepGrid = C->KeepGrid;
      O.RotateAxis = C->RotateAxis;
    }
    const TBonePageState Page = BonePageState();
    TBoneDragStep Step;
    // Any kind other than Move and Rotate ends in the two-bone move, so a new drag kind needs its
    // own case.
    switch (Kind) {
      case TViewportDrag::Move:
        Step = BoneMouse->MoveBone(View, From, To, Page, O);
        break;
      case TViewportDrag::Rotate:
        Step = BoneMouse->RotateBone(View, From, To, Page, O);
        break;
      default:
        Step = BoneMouse->MoveTwoBones(View, From, To, Page, O);
        break;
    }
    // A step that changed nothing leaves fields, sketch and view as they were.
    if (!Step.Changed) return;
    // The pose frames show what the drag wrote, so that the next numeric edit starts from it.
    if (TSkeletonPage* SkeletonPage = Services_.SkeletonPage()) {
      if (Step.HasPosition) SkeletonPage->AFVEdit3->SetVector(Step.Position, false);
      if (Step.HasAngles) {
        TMatrix R;
        // The step reports three angles while the rotation frame is set from a matrix, so the
        // angles are converted first.
        RotationMatrixXYZ(R, Step.Angles[0], Step.Angles[1], Step.Angles[2]);
        Services_.SkeletonPage()->RotFr1->SetFromObject(R, false);
      }
    }
    // The sketch is rebuilt from nothing, so lines and points of the previous step do not pile up.
    if (Step.HasSketch && GLLines1 && GLPoints1) {
      GLLines1->ClearNodes();
      for (const TAffineVector& N : Step.SketchLines) GLLines1->AddNode(N);
      GLLines1->Visible = true;
      GLLines1->StructureChanged();
      GLPoints1->Positions.Clear();
      GLPoints1->Colors.Clear();
      // Points and colors are paired by index, so SketchColors must be at least as long as
      // SketchPoints.
      for (size_t I = 0; I < Step.SketchPoints.size(); ++I) {
        GLPoints1->Positions.Add(Step.SketchPoints[I]);
        GLPoints1->Colors.Add(Step.SketchColors[I]);
      }
      GLPoints1->Visible = true;
      GLPoints1->StructureChanged();
    }
    SetSkelLines(Step.BoneMatrix);
    // The size passed follows the camera distance: at distance 50 it is 200. PlaceBoneAxisLines
    // uses the same factor, so the axes do not jump between a drag and a selection.
    Scene3D->DrawGridAxis(4 * Scene3D->GLCamera1->DistanceToTarget());
    DrawSkeletonBones();
    Services_.Host().RepaintActiveViewer();
  });
}

// Asks the host whether the animation page is shown, unlike isSkelAnimEditorEnabled, which
// requires the skeleton page to be the current one.
bool TBoneDisplayController::SkeletonPickEnabled() const {
  const TSkeletonPage* SkeletonPage = Services_.SkeletonPage();
  return Services_.Host().AnimationPageShown() && SkeletonPage != nullptr &&
         SkeletonPage->CheckBox1->isChecked();
}

// Finds the bone nearest to the ray in the pose of the current frame and selects its tree node. It
// gives up when there are no bones, the tree selection can't be ensured, or the current frame
// belongs to no animation.
void TBoneDisplayController::PickBone(const TAffineVector& Start, const TAffineVector& Vector,
                                      bool Select) {
  TSkeletonPage* SkeletonPage = Services_.SkeletonPage();
  TSkelListA& SkelList1 = Services_.SkelList();
  if (SkeletonPage == nullptr || SkelList1.Bones.empty()) return;
  QTreeWidget* Tree = SkeletonPage->TreeView1;
  if (!EnsureTreeSelection(Tree, true)) return;
  int32_t Anim = -1;
  const int32_t Frame = SkelList1.GlobalFrameToAnimFrame(Services_.Document().CurFrame, Anim);
  if (Anim < 0 || Frame < 0) return;
  const int32_t Winner = NearestBoneToRay(SkelList1, Anim, Frame, Start, Vector);
  // With Select false the found bone is dropped and the tree's current node is left alone.
  if (Winner < 0 || !Select) return;
  // Winner is a position in Bones, while the nodes store IDs, so it is translated before the
  // search.
  QTreeWidgetItem* Node = BoneNodeWithData(Tree, SkelList1.Bones[static_cast<size_t>(Winner)].ID);
  // Selecting the node is enough: the handler set up in the constructor then updates CurBoneID,
  // moves the axes and repaints.
  if (Node != nullptr && !Node->isSelected()) Tree->setCurrentItem(Node);
}

// Reads the matrix by rows: row 3 is the position, row 2 the direction and row 1 the up vector.
void TBoneDisplayController::SetSkelLines(const TMatrix& M) {
  if (BoneAxisLines == nullptr) return;
  // The axes take the bone's place and turn; their size stays the one DrawGridAxis gave.
  BoneAxisLines->Position = AffineVectorMake(M[3]);
  // Normalizing removes any scale in the bone matrix, so that only its turn reaches the axes.
  BoneAxisLines->Direction = VectorNormalize(AffineVectorMake(M[2]));
  BoneAxisLines->Up = VectorNormalize(AffineVectorMake(M[1]));
  BoneAxisLines->StructureChanged();
}

// Moves the axes to the current bone in the current frame. On false they stay where they were:
// there is no scene or page, the skeleton switch is off, or the bone has no matrix in that frame.
bool TBoneDisplayController::PlaceBoneAxisLines() {
  TMainScene* Scene3D = Services_.Scene();
  const TSkeletonPage* SkeletonPage = Services_.SkeletonPage();
  if (!Scene3D || !SkeletonPage || !SkeletonPage->CheckBox1->isChecked()) return false;
  const TDocument& Doc = Services_.Document();
  TSkelListA& SkelList1 = Services_.SkelList();
  int32_t Anim = -1;
  const int32_t Frame = SkelList1.GlobalFrameToAnimFrame(Doc.CurFrame, Anim);
  TMatrix M;
  if (!SkelList1.TryGetBoneMatrix(Anim, Frame, M, Doc.CurBoneID)) return false;
  SetSkelLines(M);
  Scene3D->DrawGridAxis(4 * Scene3D->GLCamera1->DistanceToTarget());
  return true;
}

void TBoneDisplayController::UpdateSkelBonesVisible() {
  // One test covers all three objects, because the constructor creates the bone lines and joint
  // points before the axes.
  if (BoneAxisLines == nullptr) return;
  const auto* Bones = BonePageControl<QAbstractButton>(Services_.SkeletonPage(), "CheckBox8");
  // A page without CheckBox8 counts as showing bones. During playback all three objects are
  // hidden.
  const bool Visible = (Bones == nullptr || Bones->isChecked()) && isSkelAnimEditorEnabled() &&
                       !Services_.Host().AnimationPlays();
  BoneAxisLines->Visible = Visible;
  SkelBoneLines->Visible = Visible;
  SkelJointPoints->Visible = Visible;
}

// Refills the bone lines and joint points for the frame to be shown. Clearing comes first, so when
// the display is switched off both end up empty instead of keeping an old pose.
void TBoneDisplayController::DrawSkeletonBones() {
  if (SkelBoneLines == nullptr || SkelJointPoints == nullptr) return;
  SkelBoneLines->ClearNodes();
  SkelBoneLines->LineColor = {1, 1, 0, 1};
  SkelJointPoints->Positions.Clear();
  SkelJointPoints->Colors.Clear();
  const TSkeletonPage* SkeletonPage = Services_.SkeletonPage();
  const auto* Bones = BonePageControl<QAbstractButton>(SkeletonPage, "CheckBox8");
  if (isSkelAnimEditorEnabled() && (Bones == nullptr || Bones->isChecked())) {
    TSkelListA& SkelList1 = Services_.SkelList();
    // "animate" poses the bones in the chosen frame; "create" shows the reference frame.
    const auto* Animate = BonePageControl<QAbstractButton>(SkeletonPage, "RadioButton12");
    // Animation 0, frame 0 is the reference frame and stays chosen unless animate mode is on.
    int32_t Anim = 0, Frame = 0;
    if (Animate ? Animate->isChecked() : Services_.SkeletonAnimateMode()) {
      Anim = std::max(0, SkeletonPage->SelectedAnimation());
      const auto* Frames = BonePageControl<QAbstractItemView>(SkeletonPage, "ListView4");
      int32_t CurAnim = -1;
      const int32_t CurFrame =
          SkelList1.GlobalFrameToAnimFrame(Services_.Document().CurFrame, CurAnim);
      // A frame list decides by its selected row. Without one, the current frame is used if it
      // lies in Anim: with Anim 2, a CurFrame that maps to frame 7 of animation 2 gives 7, and one
      // in animation 1 gives 0. max turns a negative row into 0.
      Frame = std::max(0, Frames ? FirstSelectedIndex(Frames) : CurAnim == Anim ? CurFrame : 0);
    }
    std::vector<TAffineVector> Nodes, Joints;
    // An animation or frame outside the list leaves Nodes and Joints empty, so nothing is drawn
    // and no frame is read out of range.
    if (static_cast<size_t>(Anim) < SkelList1.Anims.size() &&
        static_cast<size_t>(Frame) < SkelList1.Anims[static_cast<size_t>(Anim)].Frames.size()) {
      BuildBoneDisplay(SkelList1, Anim, Frame, Nodes, Joints);
    }
    for (const TAffineVector& N : Nodes) SkelBoneLines->AddNode(N);
    for (const TAffineVector& J : Joints) {
      SkelJointPoints->Positions.Add(J);
      SkelJointPoints->Colors.Add({1, 1, 0, 1});
    }
  }
  // Announced in every case, also after a mere clearing, so that the objects drop what they showed
  // before.
  SkelBoneLines->StructureChanged();
  SkelJointPoints->StructureChanged();
}

// Turns the current bone by the panel's pending move in the selected frames, then redraws. When
// the command reports false, the display is left alone.
void TBoneDisplayController::RotateSkelAll() {
  TSkeletonPage* SkeletonPage = Services_.SkeletonPage();
  if (!SkeletonPage || !AllEditPanel14) return;
  const TBonePageState Page = BonePageState();
  std::vector<int32_t> Frames;
  // If the list exists but has no selected row, Frames stays empty; the current frame is used only
  // when the page has no list.
  if (const auto* List = BonePageControl<QAbstractItemView>(SkeletonPage, "ListView4")) {
    const QModelIndexList Rows =
        List->selectionModel() ? List->selectionModel()->selectedRows() : QModelIndexList{};
    for (const QModelIndex& R : Rows) Frames.push_back(R.row());
  } else if (Page.FrameRow >= 0) {
    // Without a frame list the current frame is the selected one.
    Frames.push_back(Page.FrameRow);
  }
  if (!RotateSkelAll_.Run(Services_.Document(), Services_.Host(), Services_.SkelList(), Page,
                          Frames, AllEditPanel14->PendingMove(), BoneSteadyMs()))
    return;
  // The page shows the turned pose (SetBoneToEdit): the next arrow or typed value starts from
  // it instead of writing the pose before the turn back.
  if (!Services_.Host().PlaceBoneAxes()) PlaceBoneAxisLines();
  // The bones are redrawn after the command so that they show the turned pose.
  DrawSkeletonBones();
  Services_.Host().RepaintActiveViewer();
}

// Moves camera and target by the same offset, so viewing direction and distance stay as they are.
// It does nothing without a scene, bones, a matrix for the bone in the chosen frame, or known
// camera positions.
void TBoneDisplayController::FlyCameraToCurrentBone() {
  TSkelListA& SkelList1 = Services_.SkelList();
  if (!Services_.Scene() || SkelList1.Bones.empty()) return;
  const TBonePageState Page = BonePageState();
  TMatrix M;
  if (!SkelList1.TryGetBoneMatrix(Page.Anim, Page.FrameRow, M,
                                  SkelList1.IndexOfBoneID(Page.BoneID)))
    return;
  // Row 3 of the bone matrix is the bone's position, which becomes the new target.
  const TAffineVector P = AffineVectorMake(M[3]);
  TAffineVector Camera, Target;
  TEditorHost& Host = Services_.Host();
  if (!Host.CameraPositions(Camera, Target)) return;
  // With the camera at (0,0,100), the target at (0,0,0) and the bone at (10,20,0), the offset is
  // (10,20,0) and the camera flies to (10,20,100).
  Host.FlyCameraTo(P, VectorAdd(Camera, VectorSubtract(P, Target)));
}
