/*
 * Connects the colliders tab with the collider editor and the solids drawn in the main scene. The
 * constructor makes the editor and the page, routes the page's signals through the command runner
 * into the editor and, when there is a scene, adds the preview as the editor's sink.
 * SetCollidersVisible decides whether the tab works: it builds or frees the page's controls and
 * tells the editor which views to fill. CollidersMainUpdate then hands the editor a bone pose on
 * each tick, taken from the playing actor or computed for the current frame. Picking goes the
 * other way, from a clicked solid through the preview to the editor's selection.
 */
#include "skeleton/ui/colliders_controller.h"

#include <QCheckBox>
#include <QLayout>
#include <QRadioButton>
#include <QTabWidget>

#include "app/main_loop.h"
#include "app/shell_settings.h"
#include "app/ui/main_scene.h"
#include "app/ui/viewport_objects.h"
#include "app/ui/window_services.h"
#include "common/keyboard_helpers.h"
#include "common/ui/calc_edit.h"
#include "engine/actor.h"
#include "engine/vector_geometry.h"
#include "meshedit/command_runner.h"
#include "meshedit/viewport_picking.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "skeleton/coll_edit.h"
#include "skeleton/skel_list.h"
#include "skeleton/ui/collider_page.h"
#include "skeleton/ui/collider_preview.h"
#include "skeleton/ui/skeleton_controller.h"
#include "skeleton/ui/skeleton_page.h"

TCollidersController::TCollidersController(TWindowServices& Services, QWidget* SkeletonTab,
                                           QTabWidget* MainPages, QTabWidget* AnimationPages)
    : Services_(Services) {
  // The editor comes before the connections, because the handlers below use it without testing for
  // null.
  CollEdit1 = std::make_unique<TCollEdit>(Services_.Document(), Services_.Host());
  TSkeletonPage* SkeletonPage = Services_.SkeletonPage();
  // The skeleton tab gets two tabs of its own: the bones and animations, and the colliders.
  PageControl8 = new QTabWidget(SkeletonTab);
  PageControl8->setObjectName(QStringLiteral("PageControl8"));
  QLayout* Layout = SkeletonTab->layout();
  Layout->removeWidget(SkeletonPage);
  PageControl8->addTab(SkeletonPage, QStringLiteral("skeleton"));
  ColliderPage = new TColliderPage(PageControl8);
  PageControl8->addTab(ColliderPage, QStringLiteral("colliders"));
  Layout->addWidget(PageControl8);

  TColliderPage* P = ColliderPage;
  connect(P, &TColliderPage::ToolClicked, this, [this](const QString& Name) {
    Services_.Runner().Run([&] { ColliderToolClicked(Name); });
  });
  // Both check boxes lead to the same decision. False keeps controls that are already built, so a
  // click doesn't reset the page.
  for (const auto Signal : {&TColliderPage::EnabledClicked, &TColliderPage::VisibleClicked})
    connect(P, Signal, this,
            [this] { Services_.Runner().Run([this] { SetCollidersVisible(false); }); });
  connect(P, &TColliderPage::FieldChanged, this, [this](TColliderField Field) {
    Services_.Runner().Run([&] { CollEdit1->ApplyCollider(Field); });
  });
  connect(P, &TColliderPage::AxisClicked, this,
          [this] { Services_.Runner().Run([this] { CollEdit1->AxisClick(); }); });
  connect(P, &TColliderPage::ListsRowChanged, this,
          [this](int Row) { Services_.Runner().Run([&] { CollEdit1->ListsViewChange(Row); }); });
  connect(P, &TColliderPage::CollidersRowChanged, this, [this](int Row) {
    Services_.Runner().Run([&] { CollEdit1->CollidersViewChange(Row); });
  });
  // A wheel step is added to the number in the field: 12 with a step of 0.5 becomes 12.5. Text
  // that is no number beeps and counts as 0, so the field then holds the step alone. A step of 0
  // leaves even unreadable text as it is.
  connect(P, &TColliderPage::CalcEditWheel, this,
          [this](TRxCalcEdit* Edit, TShiftState Shift, int Delta) {
            Services_.Runner().Run([&] {
              const float Step = CollEdit1->CalcEditMouseWheel(Shift, Delta, WheelClockNow());
              if (Step == 0) return;
              long double Value = 0;
              if (!Edit->TryGetValue(Value)) {
                Value = 0;
                Services_.Host().Beep();
              }
              Edit->SetValue(Value + Step);
            });
          });
  // A row can lack a solid, and without a scene there is no preview at all, so the camera moves
  // only when SolidPosition has filled Position.
  connect(P, &TColliderPage::ColliderMiddlePressed, this, [this](int Row) {
    Services_.Runner().Run([&] {
      TAffineVector Position;
      if (ColliderPreview && Row < static_cast<int>(CollEdit1->Solids().size()) &&
          ColliderPreview->SolidPosition(Row, Position))
        FocusCameraOnCollider(Position);
    });
  });
  // A tab change at any of these three levels can cover or uncover the colliders, so each one runs
  // the whole decision again.
  for (QTabWidget* Tabs : {PageControl8, AnimationPages, MainPages})
    connect(Tabs, &QTabWidget::currentChanged, this,
            [this] { Services_.Runner().Run([this] { SetCollidersVisible(false); }); });
  connect(SkeletonPage, &TSkeletonPage::EnabledClicked, this,
          [this] { Services_.Runner().Run([this] { SetCollidersVisible(false); }); });

  // Without a scene the preview stays null while the page and the editor still work; PickCollider
  // and the middle click test for that.
  TMainScene* Scene3D = Services_.Scene();
  if (!Scene3D) return;
  auto* Root = Scene3D->GLScene1.Objects().AddNewChild<TGLDummyCube>();
  Root->Name = "DCColliders";
  auto* Lines = Scene3D->GLScene1.Objects().AddNewChild<TGLLines>();
  Lines->Name = "GLLinesColliderAxes";
  Lines->LineColor = {1, 1, 0, 1};
  ColliderPreview = std::make_unique<TColliderPreview>(*CollEdit1, *Root, *Lines);
  // The editor gets a plain pointer and ColliderPreview keeps the ownership, so the preview must
  // not be replaced without setting the sink again.
  CollEdit1->SetPreviewSink(ColliderPreview.get());
  // The editor starts from the states the check box and the scene have now; later changes of the
  // wire frame come through the signal.
  CollEdit1->SetVisible(P->CheckBox11->isChecked());
  CollEdit1->SetViewLines(Scene3D->WireFrame);
  connect(Scene3D, &TMainScene::WireFrameChanged, this,
          [this](bool WireFrame) { CollEdit1->SetViewLines(WireFrame); });
}

// Defined here because the unique_ptr members need the full types of the editor and the preview,
// which the header only declares.
TCollidersController::~TCollidersController() = default;

void TCollidersController::ColliderToolClicked(const QString& Name) {
  if (!CollEdit1) return;
  TCollEdit& C = *CollEdit1;
  using TCommand = void (TCollEdit::*)();
  // Pairs a button's object name with the editor command it runs. A new button needs its line
  // here, and a name that is not listed does nothing.
  static constexpr std::pair<const char*, TCommand> Commands[] = {
      {"ToolButton136", &TCollEdit::AddColliderList},
      {"ToolButton137", &TCollEdit::RenameColliderList},
      {"ToolButton138", &TCollEdit::DeleteColliderList},
      {"ToolButton139", &TCollEdit::MoveColliderListUp},
      {"ToolButton140", &TCollEdit::MoveColliderListDown},
      {"ToolButton142", &TCollEdit::AddCollider},
      {"ToolButton143", &TCollEdit::RenameCollider},
      {"ToolButton144", &TCollEdit::DeleteCollider},
      {"ToolButton145", &TCollEdit::MoveColliderUp},
      {"ToolButton146", &TCollEdit::MoveColliderDown}};
  // The two refresh commands take an argument, so they don't fit the table's signature and are
  // tested by name.
  if (Name == QLatin1String("ToolButton80")) C.RefreshLists(true);
  if (Name == QLatin1String("ToolButton141")) C.RefreshColliders(true);
  for (const auto& [Button, Command] : Commands)
    if (Name == QLatin1String(Button)) (C.*Command)();
}

// Brings the page, the editor and the preview to the state the check boxes and tabs ask for;
// calling it again without a change is allowed. With Rebuild, controls that exist are thrown away
// and built afresh, which matters only while the page is to be shown.
void TCollidersController::SetCollidersVisible(bool Rebuild) {
  if (!CollEdit1 || !ColliderPage) return;
  TCollEdit& C = *CollEdit1;
  // The setting is a percentage and the editor takes a fraction: 25 becomes 0.25.
  C.SetTransparency(static_cast<float>(Services_.Settings().CollidersTrancparency) / 100);
  const bool Show = Services_.Host().AnimationPageShown() &&
                    Services_.SkeletonPage()->CheckBox1->isChecked() &&
                    ColliderPage->CheckBox10->isChecked();
  if (Show) {
    C.SetBoneNamesKeepIndex(Services_.SkelList().BoneNamesText(false));
    // The editor lets go of the views before the controls are freed; otherwise it would keep
    // pointers to deleted rows.
    if (Rebuild && ColliderPage->ControlsBuilt()) {
      C.SetShown(false);
      C.SetViews(nullptr, nullptr, nullptr);
      ColliderPage->FreeControls();
    }
    // Reached with no controls on the first show, after a hide or after the rebuild above. The
    // views are attached before SetShown(true), so the editor has somewhere to put its rows.
    if (!ColliderPage->ControlsBuilt()) {
      ColliderPage->BuildControls();
      C.SetViews(ColliderPage->ListsRows(), ColliderPage->CollidersRows(), ColliderPage);
    }
    C.SetShown(true);
    C.SetVisible(ColliderPage->CheckBox11->isChecked());
  } else {
    // The same order as in the rebuild: first the editor is detached, then the controls go. The
    // solids are hidden too, whatever CheckBox11 says, and the next show reads that box again.
    C.SetShown(false);
    C.SetViews(nullptr, nullptr, nullptr);
    ColliderPage->FreeControls();
    C.SetVisible(false);
  }
  Services_.Host().RepaintActiveViewer();
}

void TCollidersController::CollidersAfterOpen() {
  if (!CollEdit1 || !ColliderPage) return;
  // The box is only ever switched on here. A model without colliders leaves it as the user had it.
  if (!Services_.Document().CollidersList.empty()) ColliderPage->CheckBox10->setChecked(true);
  // The lists are the opened model's now: the page and the preview start again from them.
  SetCollidersVisible(true);
}

void TCollidersController::ColliderBonesChanged() {
  if (CollEdit1) CollEdit1->SetBoneNames(Services_.SkelList().BoneNamesText(false));
}

// Changed is set to true or left alone, never cleared, so what other updates reported in the same
// tick survives.
void TCollidersController::CollidersMainUpdate(bool& Changed) {
  if (!CollEdit1 || !ColliderPage || !ColliderPage->CheckBox10->isChecked() ||
      !Services_.Host().AnimationPageShown())
    return;
  TGLActorInVis* GLActor1 = Services_.SkeletalActor();
  // While an animation plays the actor's own skeleton holds the pose; otherwise the pose is worked
  // out from the skeleton list.
  if (Services_.Host().AnimationPlays() && GLActor1 != nullptr) {
    CollEdit1->UpdatePreviewFromActor(GLActor1->Skeleton);
  } else {
    const TDocument& Doc = Services_.Document();
    TSkelListA& SkelList1 = Services_.SkelList();
    // Outside the animate mode, or with the skeleton switched off, the solids stand on frame 0 of
    // animation 0.
    int32_t Anim = 0, Frame = 0;
    if (Services_.SkeletonPage()->CheckBox1->isChecked() && Services_.SkeletonAnimateMode()) {
      // The call also sets Anim, so Anim is clamped after it. A negative result, such as -1 for
      // either, falls back to 0 and never reaches the matrices as an index.
      Frame = std::max(0, SkelList1.GlobalFrameToAnimFrame(Doc.CurFrame, Anim));
      Anim = std::max(0, Anim);
    }
    // Fills the BoneMatrices that the next call reads, so the two must stay in this order.
    CalcBoneMatrices(SkelList1, Anim, Frame, true);
    CollEdit1->UpdatePreviewFromSkeleton(SkelList1.BoneMatrices, Doc.SkelBones);
  }
  // The placement counts as activity: the frames keep coming while the colliders show.
  Services_.Loop().RenewActivity();
  if (!CollEdit1->Solids().empty()) Changed = true;
}

// Hit is meaningful only when the result is true: the ray may strike a solid and the editor may
// still refuse the selection. A holder of -1 stops before the editor is asked.
bool TCollidersController::PickCollider(const TPickedObject& Object, const TPickRay& Ray,
                                        TAffineVector& Hit) {
  if (!CollEdit1 || !ColliderPreview) return false;
  const int32_t Holder = ColliderPreview->PickHolder(Object.Object, Ray.Start, Ray.Vector, Hit);
  return Holder >= 0 && CollEdit1->SelectPickedHolder(Holder);
}

// Moves the camera by the same offset as its target, so direction and distance stay. With the
// camera at (0,0,10), the target at (0,0,0) and Point at (5,0,0), the camera ends at (5,0,10)
// looking at (5,0,0).
void TCollidersController::FocusCameraOnCollider(const TAffineVector& Point) {
  TEditorHost& Host = Services_.Host();
  TAffineVector Camera, Target;
  if (!Host.CameraPositions(Camera, Target)) return;
  Host.FlyCameraTo(Point, VectorAdd(Camera, VectorSubtract(Point, Target)));
}

bool TCollidersController::RenameFocusedItem() {
  if (ColliderPage == nullptr || !CollEdit1 ||
      !(ColliderPage->ListsViewFocused() || ColliderPage->CollidersViewFocused()))
    return false;
  // Which view has the focus is settled before the command runs, since running it may move the
  // focus. The result says that the key was used, not that a name changed.
  const bool Lists = ColliderPage->ListsViewFocused();
  Services_.Runner().Run([&] {
    if (Lists)
      CollEdit1->RenameColliderList();
    else
      CollEdit1->RenameCollider();
  });
  return true;
}
